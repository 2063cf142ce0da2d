/*
 * Runs one board's programming session in a fixed order: the log row is begun, the board is read
 * and saved when a backup folder is given, the image is transferred, the board is read back when
 * asked, and the row is finished. Each stage gets the presenter's observer wrapped in an
 * EsnKeeper, so an ESN reported mid-stage reaches the result and the log at once. A failing stage
 * stops the run through End, which tells the presenter and finishes the row.
 */
#include "session/session.h"

#include "programminglog/programminglog.h"
#include "session/boardfiles.h"

#include <functional>
#include <optional>

namespace {

// Shows what the stage's observer shows, and keeps the ESN the moment the
// radio gives it.
class EsnKeeper final : public IProgrammingObserver {
  public:
    // Forwards every observer call to the presenter's observer; only Esn also hands the text to
    // keep_, before showing it.
    EsnKeeper(IProgrammingObserver& shown, std::function<void(std::string_view)> keep)
        : shown_(shown), keep_(std::move(keep)) {}
    void Operation(std::string_view text) override { shown_.Operation(text); }
    void Esn(std::string_view esn) override {
        keep_(esn);
        shown_.Esn(esn);
    }
    void Counter(std::string_view text) override { shown_.Counter(text); }
    void Progress(int position, int range) override { shown_.Progress(position, range); }

  private:
    IProgrammingObserver& shown_;
    std::function<void(std::string_view)> keep_;
};

class Session {
  public:
    Session(const SessionRequest& request, IRadio& radio, ISessionPresenter& presenter,
            const ProgrammingOptions& options, ProgrammingLog* log)
        : request_(request), radio_(radio), presenter_(presenter), options_(options), log_(log) {
        // Stays kVerifyNotAsked unless VerifyBoard runs, so a row finished after a failure, or
        // without a read-back, records that no verification was made.
        result_.Verify = kVerifyNotAsked;
    }

    SessionResult Run() {
        if (log_ != nullptr)
            row_ = log_->Begin(DescribeRunStart(request_.Tool, request_.Port, request_.File,
                                                request_.Document, request_.Image));
        if (!request_.BackupFolder.empty() && !Backup())
            return result_;
        if (!Transfer())
            return result_;
        if (request_.Verify)
            VerifyBoard();
        // Recorded after VerifyBoard so the row carries the read-back verdict; Code and Message
        // are the transfer's own here.
        Record(result_.Code, result_.Message);
        return result_;
    }

  private:
    // A stage's progress, through the keeper of the ESN.
    template <typename Work> auto InStage(SessionStage stage, Work work) {
        // Stage is set before the work so that End, called after the work returns, reports the
        // stage that failed.
        result_.Stage = stage;
        EsnKeeper keeper(presenter_.StageBegins(stage),
                         [this](std::string_view esn) { KeepEsn(std::string(esn)); });
        return work(keeper);
    }

    void KeepEsn(const std::string& esn) {
        // An empty or repeated ESN is ignored, so the same ESN arriving from the observer and
        // again from the stage's result is noted in the log once.
        if (esn.empty() || esn == result_.Esn)
            return;
        result_.Esn = esn;
        if (log_ != nullptr && row_)
            log_->NoteEsn(*row_, esn);
    }

    bool Backup() {
        const BoardReadResult read = InStage(SessionStage::Backup, [this](auto& observer) {
            return ReadBoardImage(request_.Port, radio_, observer, options_);
        });
        KeepEsn(read.Esn);
        if (read.Outcome != ReadOutcome::Read) {
            result_.Outcome = read.Outcome == ReadOutcome::Cancelled
                                  ? SessionOutcome::Cancelled
                                  : SessionOutcome::BackupReadFailed;
            result_.Code = read.Code;
            result_.Message = read.Message;
            // The log row gets kOutsideTheLink, while result_.Code keeps the read's own code for
            // the shell.
            return End(kOutsideTheLink, "backup read failed, nothing was written");
        }
        // An error creating the folder is not checked here; the write's result below decides the
        // outcome.
        std::error_code ignored;
        std::filesystem::create_directories(request_.BackupFolder, ignored);
        // Named by the board's ESN and the time, and always a new file: a
        // shared folder may hold anything under the next name.
        result_.BackupWrite =
            WriteNewFile(request_.BackupFolder / BackupFileName(request_.Port, result_.Esn),
                         read.Image, result_.Backup);
        if (result_.BackupWrite != WriteResult::Ok) {
            result_.Outcome = SessionOutcome::BackupNotWritten;
            return End(kOutsideTheLink,
                       "the backup was not written; nothing was written to the board");
        }
        presenter_.StageEnded(SessionStage::Backup, result_);
        return true;
    }

    bool Transfer() {
        const ProgrammingResult transfer = InStage(SessionStage::Transfer, [this](auto& observer) {
            return TransferImage(request_.Image, request_.Port, radio_, observer, options_);
        });
        KeepEsn(transfer.Esn);
        result_.Code = transfer.Code;
        result_.Message = transfer.Message;
        result_.WriteBegun = transfer.WriteBegun;
        // InvalidDocument and RadioError leave the switch and both end as RadioError with the
        // transfer's code; Cancelled ends with kOutsideTheLink instead.
        switch (transfer.Outcome) {
        case RunOutcome::Programmed:
            presenter_.StageEnded(SessionStage::Transfer, result_);
            return true;
        case RunOutcome::Cancelled:
            result_.Outcome = SessionOutcome::Cancelled;
            return End(kOutsideTheLink, transfer.Message);
        case RunOutcome::InvalidDocument:
        case RunOutcome::RadioError:
            break;
        }
        result_.Outcome = SessionOutcome::RadioError;
        return End(transfer.Code, transfer.Message);
    }

    void VerifyBoard() {
        const BoardReadResult read = InStage(SessionStage::Verify, [this](auto& observer) {
            return ReadBoardImage(request_.Port, radio_, observer, options_);
        });
        result_.VerifyRead = read;
        // A failed read-back or a differing image only sets Verify; Outcome stays Programmed,
        // since every block was written.
        if (read.Outcome != ReadOutcome::Read)
            result_.Verify = kVerifyFailed;
        else
            result_.Verify = read.Image == request_.Image ? kVerifyPassed : kVerifyDiffers;
        presenter_.StageEnded(SessionStage::Verify, result_);
    }

    // The session ends at the current stage: the stage is told, the log row
    // completed.
    bool End(int code, const std::string& text) {
        // Tells the presenter the result as it stands, then finishes the row with the given code
        // and text, not result_.Code.
        presenter_.StageEnded(result_.Stage, result_);
        Record(code, text);
        return false;
    }

    void Record(int code, const std::string& text) {
        // Without a log or a begun row nothing is written, so a session still runs when no log is
        // given.
        if (log_ != nullptr && row_)
            log_->Finish(*row_, {result_.Esn, code, text, result_.Verify});
    }

    const SessionRequest& request_;
    IRadio& radio_;
    ISessionPresenter& presenter_;
    const ProgrammingOptions& options_;
    ProgrammingLog* log_;
    std::optional<std::int64_t> row_;
    SessionResult result_;
};

} // namespace

SessionResult RunProgrammingSession(const SessionRequest& request, IRadio& radio,
                                    ISessionPresenter& presenter, const ProgrammingOptions& options,
                                    ProgrammingLog* log) {
    return Session(request, radio, presenter, options, log).Run();
}
