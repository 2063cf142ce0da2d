/*
 * Keeps undo and redo stacks of whole document copies, each copy tagged with an id, so the saved
 * state is recognisable after undoing or redoing.
 */
#include "document/edithistory.h"

#include <utility>

namespace {

// An id that no state has: a document never saved.
constexpr std::uint64_t kNeverSaved = ~std::uint64_t{0};

} // namespace

void EditHistory::Clear(bool saved) {
    undo_.clear();
    redo_.clear();
    current_ = next_++;
    saved_ = saved ? current_ : kNeverSaved;
}

void EditHistory::Record(const TBoardData& before) {
    undo_.push_back({before, current_});
    redo_.clear();
    // Each change gets a new id, even one that repeats an earlier document.
    current_ = next_++;
}

void EditHistory::Move(std::vector<State>& from, std::vector<State>& to, TBoardData& document) {
    if (from.empty())
        return;
    // Stores the current document with its id before it is replaced, so moving back restores the
    // id as well.
    to.push_back({document, current_});
    document = from.back().Document;
    current_ = from.back().Id;
    from.pop_back();
}

void EditHistory::Undo(TBoardData& document) {
    Move(undo_, redo_, document);
}

void EditHistory::Redo(TBoardData& document) {
    Move(redo_, undo_, document);
}
