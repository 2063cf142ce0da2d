// View > RF Sites: the RF sites of the document and the channels of each.
#pragma once

#include "dialogs/centerdlg.h"

#include <optional>
#include <string>

class QLineEdit;
class QListWidget;
class QListWidgetItem;
class TBoardData;
class TRfChannel;
class TRfSite;

class TSitesDlg final : public TCenterDlg {
    Q_OBJECT
  public:
    // `voidSpecs` is the setting that the channel editor's frequency check
    // consults.
    TSitesDlg(QWidget* parent, TBoardData& document, int voidSpecs);

  public slots:
    void NewSite();
    void DeleteSite();
    void AddChannel();
    void RemoveChannel();
    void EditChannel();
    // The context menus and keys beyond the buttons: channels copied
    // (Ctrl+C) and pasted into the shown site (Ctrl+V); a site renamed or
    // duplicated with its channels.
    void CopyChannel();
    void CopyAllChannels();
    void PasteChannels();
    void RenameSite();
    void DuplicateSite();

  protected:
    void SetupWindow() override;

  private:
    TRfSite* SelectedSite() const;
    TRfChannel* SelectedChannel() const;
    void ShowChannels(int siteLine);
    QListWidgetItem* ChannelLine(TRfChannel& channel);
    // Asks for a site's name in the New Site dialog (with `name` to start
    // from); nothing when the user cancels.
    std::optional<std::string> AskSiteName(const QString& caption, const QString& name);
    // Puts a site's line into the sorted list and shows the site.
    void ShowSite(TRfSite* site);

    TBoardData& document_;
    int voidSpecs_;
    QListWidget* sites_;
    QListWidget* channels_;
};

// Asks for the name of a new site (at least one character, at most what a
// site holds).
class TSiteNameDlg final : public TCenterDlg {
    Q_OBJECT
  public:
    // `caption` is "New Site" unless a site is renamed or duplicated.
    TSiteNameDlg(QWidget* parent, QString& name, const QString& caption = tr("New Site"));

  protected:
    void SetupWindow() override;
    bool CanClose() override;

  private:
    QString& name_;
    QLineEdit* edit_;
};
