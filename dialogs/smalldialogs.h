// The small dialogs of the main window: serial port, about box, password
// entry and new password.
#pragma once

#include "dialogs/centerdlg.h"

#include "ports/ports.h"

#include <QString>

#include <array>

class QCheckBox;
class QComboBox;
class QLineEdit;
class TBoardData;

// Options > Serial Port: chooses COM1..COM4, and the device each of them
// leads to (a serial port found on this machine, a typed path, or "sim"),
// kept in the user's port map; a TARVO_COMn variable shows and wins.
class TPortDlg final : public TCenterDlg {
    Q_OBJECT
  public:
    TPortDlg(QWidget* parent, int& port);

  protected:
    void SetupWindow() override;
    bool CanClose() override;

  private:
    // The map value the device box of COMn (0-based) holds.
    std::string DeviceValue(int index) const;

    int& port_;
    QComboBox* ports_;
    std::array<QComboBox*, ports::kCount> devices_{};
    ports::Map map_;
};

// Help > User Guide: the technician's guide shipped with the program (its
// Markdown), shown without a browser or a network.
class TGuideDlg final : public QDialog {
    Q_OBJECT
  public:
    TGuideDlg(QWidget* parent, const QString& markdown);
};

// View > Check Document...: each value the board will not keep as the
// document holds it, with what the board holds instead.
class TBoardCheckDlg final : public TCenterDlg {
    Q_OBJECT
  public:
    TBoardCheckDlg(QWidget* parent, const QStringList& changes);
};

// Help > Report a Problem...: what the report holds, and whether the open
// document goes with it (not unless the user ticks it).
class TReportDlg final : public TCenterDlg {
    Q_OBJECT
  public:
    TReportDlg(QWidget* parent, bool& includeDocument);

  protected:
    bool CanClose() override;

  private:
    bool& includeDocument_;
    QCheckBox* document_;
};

// Help > About.
class TAboutDlg final : public TCenterDlg {
    Q_OBJECT
  public:
    explicit TAboutDlg(QWidget* parent);
    // The box's text: title, "Version 1.0", then this build's version.
    static QString Text();
};

// Asks for the document's password; OK copies the entry into `entry`.
class TAccessDlg final : public TCenterDlg {
    Q_OBJECT
  public:
    TAccessDlg(QWidget* parent, QString& entry);

  protected:
    void SetupWindow() override;
    bool CanClose() override;

  private:
    QString& entry_;
    QLineEdit* password_;
};

// View > Password: sets a new password (two empty entries remove it).
class TPwdDlg final : public TCenterDlg {
    Q_OBJECT
  public:
    TPwdDlg(QWidget* parent, TBoardData& document);

  protected:
    void SetupWindow() override;
    bool CanClose() override;

  private:
    TBoardData& document_;
    QLineEdit* newPassword_;
    QLineEdit* verifyPassword_;
};
