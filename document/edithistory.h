// The steps of editing a document, for Undo and Redo: each step keeps a
// deep copy of the document as it was on the other side of it. The
// document as last saved is remembered, so that undoing back to it leaves
// the document unchanged.
#pragma once

#include "document/records.h"

#include <cstdint>
#include <vector>

class EditHistory {
  public:
    // A new history: the document as it is is the one saved (`saved`), or
    // one never saved (a board read into a new document).
    void Clear(bool saved = true);
    // A step was made; `before` is the document as it was before it.
    void Record(const TBoardData& before);
    bool CanUndo() const { return !undo_.empty(); }
    bool CanRedo() const { return !redo_.empty(); }
    // Puts `document` back as it was before the last step, or after it again.
    void Undo(TBoardData& document);
    void Redo(TBoardData& document);
    // The document as it is now is the one saved.
    void Saved() { saved_ = current_; }
    // Whether the document differs from the one saved.
    bool Changed() const { return current_ != saved_; }

  private:
    struct State {
        TBoardData Document;
        std::uint64_t Id;
    };
    // Moves the document to the state on top of `from`, keeping the present
    // one on `to`.
    void Move(std::vector<State>& from, std::vector<State>& to, TBoardData& document);

    std::vector<State> undo_;
    std::vector<State> redo_;
    std::uint64_t current_ = 0;
    std::uint64_t saved_ = 0;
    std::uint64_t next_ = 1;
};
