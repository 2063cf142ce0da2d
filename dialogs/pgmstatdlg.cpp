/*
 * Shows the progress of a programming run or a board read in a non-modal status dialog that also
 * serves as the IProgrammingObserver the run reports to. Each observer call updates one label or
 * the progress bar, then processes pending non-input events so the dialog repaints while the
 * caller blocks. ProgramWithStatusDialogs runs a session through a presenter that opens a new
 * dialog for each stage and closes it when the stage ends. ReadWithStatusDialog wraps a single
 * board read the same way. Both then beep and report the outcome in a message box. The wait cursor
 * is set when a dialog opens and restored when it closes, so the two calls stay paired.
 */
#include "dialogs/pgmstatdlg.h"

#include "dialogs/dialoghelpers.h"
#include "dialogs/uiservices.h"
#include "resources/stringtable.h"

#include <QApplication>
#include <QFormLayout>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

#include <functional>
#include <memory>

TPgmStatDlg::TPgmStatDlg(QWidget* parent, const QString& heading) : TCenterDlg(parent) {
    setWindowTitle(QString());
    // Placeholder texts; SetupWindow clears all three labels.
    esn_ = new QLabel(QStringLiteral("XXXXXXXXXX"), this);
    esn_->setObjectName(QStringLiteral("esn"));
    operation_ = new QLabel(QStringLiteral("operation"), this);
    operation_->setObjectName(QStringLiteral("operation"));
    counter_ = new QLabel(QStringLiteral("0000 of 0000"), this);
    counter_->setObjectName(QStringLiteral("counter"));
    progress_ = new QProgressBar(this);
    progress_->setObjectName(QStringLiteral("progress"));
    // Initial range is the image size; each Progress call replaces it with the range that call
    // gives.
    progress_->setRange(0, static_cast<int>(kImageSize));
    progress_->setValue(0);
    auto* form = new QFormLayout;
    form->addRow(tr("Radio ESN:"), esn_);
    form->addRow(tr("Operation:"), operation_);
    form->addRow(tr("Counter:"), counter_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(heading, this));
    layout->addLayout(form);
    layout->addWidget(progress_);
    setMinimumWidth(320);
}

void TPgmStatDlg::SetupWindow() {
    esn_->clear();
    operation_->clear();
    counter_->clear();
}

void TPgmStatDlg::Repaint() {
    // Paint and timer events are processed, but clicks and key presses stay queued, so the user
    // cannot act on the window while the run is going.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TPgmStatDlg::Operation(std::string_view text) {
    operation_->setText(ProgramText(text));
    Repaint();
}

void TPgmStatDlg::Esn(std::string_view esn) {
    esn_->setText(ShownText(esn));
    Repaint();
}

void TPgmStatDlg::Counter(std::string_view text) {
    counter_->setText(ProgramText(text));
    Repaint();
}

// The range is set before the value because QProgressBar ignores a value outside the current
// range. For example, position 50 with range 100 would be lost if the old range did not contain
// 50.
void TPgmStatDlg::Progress(int position, int range) {
    progress_->setRange(0, range);
    progress_->setValue(position);
    Repaint();
}

namespace {

// Shows the dialog without a modal loop, with the wait cursor, while `run`
// blocks.
void ShowWhileRunning(TPgmStatDlg& status, const std::function<void()>& run) {
    // show() returns at once instead of entering exec()'s event loop, so run() executes right away
    // on this thread.
    status.setModal(false);
    status.show();
    // Paired with restoreOverrideCursor after run() returns.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    run();
    QApplication::restoreOverrideCursor();
    status.close();
}

} // namespace

namespace {

// Each stage in its own status dialog, shown without a modal loop and with
// the wait cursor while the stage blocks.
class StatusDialogPresenter final : public ISessionPresenter {
  public:
    explicit StatusDialogPresenter(QWidget* owner) : owner_(owner) {}
    // Closes any dialog still open, so a stage that never got its StageEnded still has its cursor
    // restored.
    ~StatusDialogPresenter() override { Close(); }

    IProgrammingObserver& StageBegins(SessionStage stage) override {
        Close();
        // The previous stage's dialog has been closed first. The returned observer stays valid
        // until the next StageBegins, StageEnded or the presenter's destruction. The Transfer
        // stage gets the programming heading and every other stage the reading heading.
        status_ = std::make_unique<TPgmStatDlg>(
            owner_, stage == SessionStage::Transfer ? TPgmStatDlg::tr("Programming in progress")
                                                    : QObject::tr("Reading the option board"));
        status_->setModal(false);
        status_->show();
        QApplication::setOverrideCursor(Qt::WaitCursor);
        return *status_;
    }

    void StageEnded(SessionStage, const SessionResult&) override { Close(); }

  private:
    // Does nothing when no dialog is open, so StageEnded followed by the destructor restores the
    // cursor only once.
    void Close() {
        if (!status_)
            return;
        QApplication::restoreOverrideCursor();
        status_->close();
        status_.reset();
    }

    QWidget* owner_;
    std::unique_ptr<TPgmStatDlg> status_;
};

} // namespace

SessionResult ProgramWithStatusDialogs(QWidget* owner, const SessionRequest& request, IRadio& radio,
                                       const ProgrammingOptions& options, ProgrammingLog* log) {
    SessionResult result;
    {
        // The presenter's scope ends before any message is shown, so the status dialog and the
        // wait cursor are gone first.
        StatusDialogPresenter presenter(owner);
        result = RunProgrammingSession(request, radio, presenter, options, log);
    }
    // The two backup outcomes show their own warning and return. Cancelled, RadioError and
    // Programmed fall through to the shared beep and message below.
    switch (result.Outcome) {
    case SessionOutcome::BackupNotWritten:
        Warn(owner,
             QObject::tr("The backup of the board could not be written; nothing was written to "
                         "the board."),
             StringText(strings::kFileError),
             QStringLiteral("%1: %2").arg(ShownPath(result.Backup),
                                          ProgramText(DescribeWriteResult(result.BackupWrite))));
        return result;
    case SessionOutcome::BackupReadFailed:
        Ui().Beep();
        Warn(owner, ProgramText(result.Message));
        return result;
    case SessionOutcome::Cancelled:
    case SessionOutcome::RadioError:
    case SessionOutcome::Programmed:
        break;
    }
    Ui().Beep();
    const QString message = ProgramText(result.Message);
    // Only Programmed gets a plain message under kProgramTitle; Cancelled and RadioError are shown
    // as warnings.
    if (result.Outcome == SessionOutcome::Programmed)
        Ui().Message(owner, message, kProgramTitle, IUiServices::Icon::None);
    else
        Warn(owner, message);
    return result;
}

std::optional<TOptionImage> ReadWithStatusDialog(QWidget* owner, int port, IRadio& radio,
                                                 const ProgrammingOptions& options,
                                                 std::string* esn) {
    BoardReadResult result;
    {
        // The dialog is destroyed at the end of this block, before the warning below is shown.
        TPgmStatDlg status(owner, QObject::tr("Reading the option board"));
        ShowWhileRunning(status, [&] { result = ReadBoardImage(port, radio, status, options); });
    }
    // The ESN is passed back whether or not the read succeeded.
    if (esn != nullptr)
        *esn = result.Esn;
    if (result.Outcome == ReadOutcome::Read)
        return result.Image;
    Ui().Beep();
    Warn(owner, ProgramText(result.Message));
    return std::nullopt;
}
