// The programming status dialog: shows the radio's ESN, the operation, the
// counter and the progress while the programming run, or a read of the
// board, proceeds.
#pragma once

#include "dialogs/centerdlg.h"
#include "programming/run.h"
#include "session/session.h"

#include <functional>
#include <optional>

class QLabel;
class QProgressBar;

class TPgmStatDlg final : public TCenterDlg, public IProgrammingObserver {
    Q_OBJECT
  public:
    // `heading` is the fixed text above the fields.
    explicit TPgmStatDlg(QWidget* parent, const QString& heading = tr("Programming in progress"));

    void Operation(std::string_view text) override;
    void Esn(std::string_view esn) override;
    void Counter(std::string_view text) override;
    void Progress(int position, int range) override;

  protected:
    void SetupWindow() override;

  private:
    // Lets the dialog repaint while the run blocks; user input waits.
    static void Repaint();

    QLabel* esn_;
    QLabel* operation_;
    QLabel* counter_;
    QProgressBar* progress_;
};

// Radio > Program and Radio > Write Image File...: the programming session
// with a status dialog for each stage (the backup's read, the transfer),
// ending with one message: the run's result, or why nothing was written.
// `options` lets tests skip the final pause.
SessionResult ProgramWithStatusDialogs(QWidget* owner, const SessionRequest& request, IRadio& radio,
                                       const ProgrammingOptions& options, ProgrammingLog* log);

// Reads the whole board with the status dialog; a failure is reported with
// its numbered error and gives nothing. `esn` receives the radio's ESN.
std::optional<TOptionImage> ReadWithStatusDialog(QWidget* owner, int port, IRadio& radio,
                                                 const ProgrammingOptions& options = {},
                                                 std::string* esn = nullptr);
