// A programming session: what "program this board" means from end to end,
// the same for the window and every zeltool run (one board, a fleet's
// boards, a batch). The board is backed up first when a folder is given
// (nothing is written unless the backup was saved), the run is recorded in
// the programming log before anything is written, the image is transferred,
// the log row is completed, and the board is read back and compared when
// asked. The shells only show its stages and present its one result.
#pragma once

#include "document/records.h"
#include "platform/safefile.h"
#include "programming/image.h"
#include "programming/run.h"

#include <filesystem>
#include <string>

class ProgrammingLog;

enum class SessionStage {
    Backup,   // the board read before anything is written, and saved
    Transfer, // the image written
    Verify,   // the board read back and compared with the image
};

struct SessionRequest {
    std::string Tool = "zeltool"; // "zel" or "zeltool", for the log
    int Port = 1;
    TOptionImage Image{};
    // The document the image was built from; null for an image file (a
    // backup) written as it is.
    const TBoardData* Document = nullptr;
    // The document or image file, for the log; empty for one never saved.
    std::filesystem::path File;
    // Where the board's memory is saved first; empty for no backup.
    std::filesystem::path BackupFolder;
    bool Verify = false;
};

enum class SessionOutcome {
    Programmed,       // every block written (see Verify for the read-back)
    BackupReadFailed, // the board could not be read for its backup: nothing written
    BackupNotWritten, // the backup could not be saved: nothing written
    Cancelled,        // stopped: before anything was written, or between blocks
    RadioError,       // the transfer failed; WriteBegun says whether the board was touched
};

struct SessionResult {
    SessionOutcome Outcome = SessionOutcome::Programmed;
    SessionStage Stage = SessionStage::Transfer; // where the session ended
    // The library's result of the read or transfer that ended the session
    // (0 when it succeeded), and the text the user was shown of it.
    int Code = 0;
    std::string Message;
    std::string Esn;                           // the radio's ESN, once it was read
    bool WriteBegun = false;                   // a block reached the board
    std::filesystem::path Backup;              // the backup file, saved or tried
    WriteResult BackupWrite = WriteResult::Ok; // why it could not be saved
    // The read-back: one of the log's kVerify... texts, and the read itself.
    std::string Verify;
    BoardReadResult VerifyRead;
};

// How a shell shows a session: each stage's progress, and what is known
// when it ends.
class ISessionPresenter {
  public:
    virtual ~ISessionPresenter() = default;
    // The observer that shows this stage's progress.
    virtual IProgrammingObserver& StageBegins(SessionStage stage) = 0;
    virtual void StageEnded(SessionStage stage, const SessionResult& soFar) = 0;
};

// Runs the session; `log` (when given) gets one row, begun before the
// backup and completed however the session ends.
SessionResult RunProgrammingSession(const SessionRequest& request, IRadio& radio,
                                    ISessionPresenter& presenter, const ProgrammingOptions& options,
                                    ProgrammingLog* log);
