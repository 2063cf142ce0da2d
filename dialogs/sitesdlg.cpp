/*
 * Edits the document's RF sites and each site's channels in place. The sites list is kept sorted
 * by name; each line carries a pointer to its record in the user-role data, and selecting a site
 * refills the channel list from that record. Buttons and context-menu actions add, rename,
 * duplicate and delete sites, and add, edit, remove, copy and paste channels, updating document_
 * and the lists together as each action runs. Copied channels are kept in a process-wide store, so
 * they can be pasted after the dialog has been closed and opened again. Channels are edited
 * through TEditChDlg, and site names through TSiteNameDlg.
 */
#include "dialogs/sitesdlg.h"

#include "dialogs/dialoghelpers.h"
#include "dialogs/editchdlg.h"
#include "dialogs/uiservices.h"
#include "document/limits.h"
#include "document/records.h"
#include "radiolink/tarvodll.h"
#include "resources/stringtable.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include <vector>

namespace {

// Returns the record pointer stored in the line's user-role data; a null item gives null.
template <typename T> T* ItemRecord(const QListWidgetItem* item) {
    return item != nullptr ? RecordFrom<T>(item->data(Qt::UserRole)) : nullptr;
}

// The line holds a plain pointer to the record, not a copy. It stays meaningful only while the
// record remains in the document, which is why deletes remove the line together with the record.
QListWidgetItem* RecordLine(const QString& text, void* record) {
    auto* line = new QListWidgetItem(text);
    line->setData(Qt::UserRole, RecordData(record));
    return line;
}

// Channels copied in any RF Sites dialog of this run, for pasting into a site.
std::vector<TRfChannel>& CopiedChannels() {
    // A function-local static, so copies outlive every dialog. They are held by value, so later
    // edits to the source channels do not change them.
    static std::vector<TRfChannel> copied;
    return copied;
}

// An action of a list's context menu, with its key while the list has focus.
QAction* ListAction(QListWidget* list, const QString& text, const char* name,
                    const QKeySequence& keys = {}) {
    auto* action = new QAction(text, list);
    action->setObjectName(QString::fromLatin1(name));
    action->setShortcut(keys);
    // WidgetShortcut: the Copy and Paste keys fire only while that list has focus.
    action->setShortcutContext(Qt::WidgetShortcut);
    list->addAction(action);
    return action;
}

QPushButton* Button(QWidget* parent, const QString& text, const char* name) {
    auto* button = Named(new QPushButton(text, parent), name);
    // Not auto-default, so a focused list button does not take the Enter key.
    button->setAutoDefault(false);
    return button;
}

} // namespace

TSitesDlg::TSitesDlg(QWidget* parent, TBoardData& document, int voidSpecs)
    : TCenterDlg(parent), document_(document), voidSpecs_(voidSpecs) {
    setWindowTitle(tr("RF Sites"));
    auto* siteBox = new QGroupBox(tr("&Sites"), this);
    sites_ = Named(new QListWidget(siteBox), "sites");
    sites_->setAccessibleName(tr("Sites"));
    // The longest name fits without a scroll bar.
    sites_->setMinimumWidth(sites_->fontMetrics().horizontalAdvance(
                                QString(static_cast<int>(limits::kSiteName), QLatin1Char('W'))) +
                            2 * sites_->frameWidth() +
                            sites_->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 8);
    auto* newSite = Button(siteBox, tr("&New "), "newSite");
    auto* deleteSite = Button(siteBox, tr("&Delete"), "deleteSite");
    auto* siteButtons = new QHBoxLayout;
    siteButtons->addWidget(newSite);
    siteButtons->addWidget(deleteSite);
    auto* siteLayout = new QVBoxLayout(siteBox);
    siteLayout->addWidget(sites_);
    siteLayout->addLayout(siteButtons);

    auto* channelBox = new QGroupBox(tr("&Channels"), this);
    channels_ = Named(new QListWidget(channelBox), "channels");
    channels_->setAccessibleName(tr("Channels"));
    auto* add = Button(channelBox, tr("&Add"), "addChannel");
    auto* remove = Button(channelBox, tr("&Remove"), "removeChannel");
    auto* edit = Button(channelBox, tr("&Edit"), "editChannel");
    auto* channelButtons = new QHBoxLayout;
    channelButtons->addWidget(add);
    channelButtons->addWidget(remove);
    channelButtons->addWidget(edit);
    auto* channelLayout = new QVBoxLayout(channelBox);
    channelLayout->addWidget(channels_);
    channelLayout->addLayout(channelButtons);

    auto* lists = new QHBoxLayout;
    lists->addWidget(siteBox, 1);
    lists->addWidget(channelBox, 2);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(lists);
    layout->addWidget(OkCancelButtons(this));

    // Each change of the current site row refills the channel list. Code that changes rows without
    // wanting a refill blocks these signals.
    connect(sites_, &QListWidget::currentRowChanged, this, &TSitesDlg::ShowChannels);
    connect(newSite, &QPushButton::clicked, this, &TSitesDlg::NewSite);
    connect(deleteSite, &QPushButton::clicked, this, &TSitesDlg::DeleteSite);
    connect(add, &QPushButton::clicked, this, &TSitesDlg::AddChannel);
    connect(remove, &QPushButton::clicked, this, &TSitesDlg::RemoveChannel);
    connect(edit, &QPushButton::clicked, this, &TSitesDlg::EditChannel);
    connect(channels_, &QListWidget::itemDoubleClicked, this, &TSitesDlg::EditChannel);

    channels_->setContextMenuPolicy(Qt::ActionsContextMenu);
    connect(ListAction(channels_, tr("&Copy"), "copyChannel", QKeySequence::Copy),
            &QAction::triggered, this, &TSitesDlg::CopyChannel);
    connect(ListAction(channels_, tr("Copy &All Channels"), "copyAllChannels"), &QAction::triggered,
            this, &TSitesDlg::CopyAllChannels);
    connect(ListAction(channels_, tr("&Paste"), "pasteChannels", QKeySequence::Paste),
            &QAction::triggered, this, &TSitesDlg::PasteChannels);
    sites_->setContextMenuPolicy(Qt::ActionsContextMenu);
    connect(ListAction(sites_, tr("&Rename..."), "renameSite"), &QAction::triggered, this,
            &TSitesDlg::RenameSite);
    connect(ListAction(sites_, tr("D&uplicate..."), "duplicateSite"), &QAction::triggered, this,
            &TSitesDlg::DuplicateSite);
}

void TSitesDlg::SetupWindow() {
    // With signals blocked, inserting lines does not run ShowChannels for each one; it is called
    // once below.
    const QSignalBlocker blocker(sites_);
    for (const auto& site : document_.Sites)
        InsertSorted(*sites_, RecordLine(ShownText(site->Name.View()), site.get()));
    // The first row after sorting is selected, or nothing when the document has no sites.
    if (sites_->count() > 0) {
        sites_->setCurrentRow(0);
        ShowChannels(0);
    } else {
        sites_->setCurrentRow(-1);
        channels_->setCurrentRow(-1);
    }
    // The library is initialised for the product being edited; the result
    // does not stop the dialog.
    TarvoDllInit(document_.Product.ProductName.c_str(), document_.Product.ModelNumber.c_str(),
                 limits::kPacketSize, limits::kPacketSize);
}

TRfSite* TSitesDlg::SelectedSite() const {
    return ItemRecord<TRfSite>(sites_->currentItem());
}

TRfChannel* TSitesDlg::SelectedChannel() const {
    return ItemRecord<TRfChannel>(channels_->currentItem());
}

QListWidgetItem* TSitesDlg::ChannelLine(TRfChannel& channel) {
    // The channel's display text is cut to 255 characters for its line.
    return RecordLine(ShownText(channel.GetDisplayText().substr(0, 255)), &channel);
}

void TSitesDlg::ShowChannels(int siteLine) {
    channels_->clear();
    // -1 means no site is selected, which leaves the channel list empty.
    if (siteLine < 0)
        return;
    TRfSite* site = ItemRecord<TRfSite>(sites_->item(siteLine));
    for (const auto& channel : site->Channels)
        channels_->addItem(ChannelLine(*channel));
    // No channel is left selected, so a following Add starts from a default channel.
    channels_->setCurrentRow(-1);
}

void TSitesDlg::NewSite() {
    // At the site limit the dialog beeps before asking for a name.
    if (document_.Sites.Count() >= limits::kMaxSites) {
        Ui().Beep();
        return;
    }
    const auto name = AskSiteName(tr("New Site"), QString());
    if (!name)
        return;
    auto site = std::make_unique<TRfSite>();
    site->SetName(*name);
    // The pointer is taken before Append receives the unique_ptr.
    TRfSite* added = site.get();
    document_.Sites.Append(site);
    ShowSite(added);
}

std::optional<std::string> TSitesDlg::AskSiteName(const QString& caption, const QString& name) {
    QString chosen = name;
    TSiteNameDlg dialog(this, chosen, caption);
    if (Ui().Exec(dialog) != QDialog::Accepted)
        return std::nullopt;
    // The chosen name is cut to kSiteName characters before conversion.
    return StoredText(chosen.left(limits::kSiteName));
}

void TSitesDlg::ShowSite(TRfSite* site) {
    auto* line = RecordLine(ShownText(site->Name.View()), site);
    // InsertSorted chooses the row by name, so the row is looked up afterwards to show the site's
    // channels.
    InsertSorted(*sites_, line);
    sites_->setCurrentItem(line);
    ShowChannels(sites_->row(line));
}

void TSitesDlg::RenameSite() {
    TRfSite* site = SelectedSite();
    if (site == nullptr) {
        Ui().Beep();
        return;
    }
    const auto name = AskSiteName(tr("Rename Site"), ShownText(site->Name.View()));
    if (!name)
        return;
    site->SetName(*name);
    {
        // Signals are blocked so that removing the current line does not refill the channels from
        // a neighbouring site. ShowSite then re-inserts the line where its new name sorts.
        const QSignalBlocker blocker(sites_);
        delete sites_->takeItem(sites_->currentRow());
    }
    ShowSite(site);
}

void TSitesDlg::DuplicateSite() {
    TRfSite* site = SelectedSite();
    if (site == nullptr || document_.Sites.Count() >= limits::kMaxSites) {
        Ui().Beep();
        return;
    }
    const auto name = AskSiteName(tr("Duplicate Site"), ShownText(site->Name.View()));
    if (!name)
        return;
    auto copy = std::make_unique<TRfSite>();
    copy->SetName(*name);
    for (const auto& channel : site->Channels) {
        // Every channel is copied by value, so the duplicate and the original can be edited
        // independently.
        auto copied = std::make_unique<TRfChannel>(*channel);
        copy->Channels.Append(copied);
    }
    TRfSite* added = copy.get();
    document_.Sites.Append(copy);
    ShowSite(added);
}

void TSitesDlg::CopyChannel() {
    const TRfChannel* channel = SelectedChannel();
    if (channel == nullptr) {
        Ui().Beep();
        return;
    }
    // Replaces the whole store with this one channel.
    CopiedChannels() = {*channel};
}

void TSitesDlg::CopyAllChannels() {
    const TRfSite* site = SelectedSite();
    if (site == nullptr || site->Channels.Count() == 0) {
        Ui().Beep();
        return;
    }
    CopiedChannels().clear();
    for (const auto& channel : site->Channels)
        CopiedChannels().push_back(*channel);
}

void TSitesDlg::PasteChannels() {
    TRfSite* site = SelectedSite();
    if (site == nullptr || CopiedChannels().empty()) {
        Ui().Beep();
        return;
    }
    // As many as the site holds; the rest is refused as Add refuses.
    for (const TRfChannel& channel : CopiedChannels()) {
        // The limit is checked before each channel, so a paste can stop partway, after some
        // channels have been added.
        if (site->Channels.Count() >= limits::kMaxChannelsPerSite) {
            Ui().Beep();
            break;
        }
        auto pasted = std::make_unique<TRfChannel>(channel);
        TRfChannel& added = *pasted;
        site->Channels.Append(pasted);
        channels_->addItem(ChannelLine(added));
    }
    // Selects the last line.
    channels_->setCurrentRow(channels_->count() - 1);
}

void TSitesDlg::DeleteSite() {
    TRfSite* site = SelectedSite();
    if (site == nullptr || document_.Sites.Count() == 0) {
        Ui().Beep();
        return;
    }
    if (SiteInUse(document_, site)) {
        Warn(this, StringText(strings::kSiteInUse));
        return;
    }
    const int line = sites_->currentRow();
    {
        // The line and the record are removed while signals are blocked. The selection moves to
        // the same row, or to the new last row, or to -1 when no sites are left. ShowChannels then
        // runs once.
        const QSignalBlocker blocker(sites_);
        delete sites_->takeItem(line);
        document_.Sites.RemoveAt(document_.Sites.Find(site));
        sites_->setCurrentRow(std::min(line, sites_->count() - 1));
    }
    ShowChannels(sites_->currentRow());
}

void TSitesDlg::AddChannel() {
    TRfSite* site = SelectedSite();
    if (site == nullptr || site->Channels.Count() >= limits::kMaxChannelsPerSite) {
        Ui().Beep();
        return;
    }
    auto channel = std::make_unique<TRfChannel>();
    // A new channel starts as a copy of the selected channel when one is selected.
    if (const TRfChannel* selected = SelectedChannel())
        *channel = *selected;
    TEditChDlg dialog(this, StringText(strings::kNewChannel), *channel, voidSpecs_);
    // On cancel the unique_ptr discards the new channel, and the site is left unchanged.
    if (Ui().Exec(dialog) != QDialog::Accepted)
        return;
    TRfChannel& added = *channel;
    site->Channels.Append(channel);
    auto* line = ChannelLine(added);
    channels_->addItem(line);
    channels_->setCurrentItem(line);
}

void TSitesDlg::RemoveChannel() {
    TRfSite* site = SelectedSite();
    TRfChannel* channel = SelectedChannel();
    if (site == nullptr || channel == nullptr || site->Channels.Count() == 0) {
        Ui().Beep();
        return;
    }
    const int line = channels_->currentRow();
    delete channels_->takeItem(line);
    site->Channels.RemoveAt(site->Channels.Find(channel));
    channels_->setCurrentRow(std::min(line, channels_->count() - 1));
}

void TSitesDlg::EditChannel() {
    TRfChannel* channel = SelectedChannel();
    if (SelectedSite() == nullptr || channel == nullptr) {
        Ui().Beep();
        return;
    }
    // The dialog edits a copy; the stored channel is replaced only on accept.
    TRfChannel temporary = *channel;
    TEditChDlg dialog(this, StringText(strings::kEditChannel), temporary, voidSpecs_);
    if (Ui().Exec(dialog) != QDialog::Accepted)
        return;
    *channel = temporary;
    const int line = channels_->currentRow();
    delete channels_->takeItem(line);
    // The line is rebuilt in the same row because the display text may have changed.
    channels_->insertItem(line, ChannelLine(*channel));
    channels_->setCurrentRow(line);
}

// `name` is the caller's string and is written only in CanClose.
TSiteNameDlg::TSiteNameDlg(QWidget* parent, QString& name, const QString& caption)
    : TCenterDlg(parent), name_(name) {
    setWindowTitle(caption);
    edit_ = TextEdit(this, "siteName", limits::kSiteName);
    edit_->setAccessibleName(tr("Site name"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(edit_);
    layout->addWidget(OkCancelButtons(this));
}

void TSiteNameDlg::SetupWindow() {
    edit_->setText(name_);
}

bool TSiteNameDlg::CanClose() {
    // An empty name is refused with a warning and the dialog stays open.
    if (edit_->text().isEmpty()) {
        Warn(this, StringText(strings::kInvalidSiteName));
        return false;
    }
    name_ = edit_->text().left(limits::kSiteName);
    return true;
}
