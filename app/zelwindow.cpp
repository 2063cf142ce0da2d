/*
 * The main window owns the open document (doc_) together with its path, the untitled_ and
 * unlocked_ flags, the undo history and the recent-files list. Each menu command becomes dialogs,
 * file reads and writes, or a radio session. Any command that replaces the document calls CanClose
 * first, and commands that show or edit settings pass CheckAccess, which asks for the document's
 * password once per loaded file. Edits run dialogs on a copy that replaces doc_ only when
 * accepted, after the old state enters the history, and every history change is followed by
 * HistoryChanged. Radio commands use the port from AppSettings and record runs in log_.
 */
#include "app/zelwindow.h"

#include "app/core/preferences.h"
#include "app/core/problemreport.h"
#include "app/core/settings.h"
#include "app/programicon.h"
#include "dialogs/configsheet.h"
#include "dialogs/dialoghelpers.h"
#include "dialogs/pgmstatdlg.h"
#include "dialogs/productdlg.h"
#include "dialogs/sitesdlg.h"
#include "dialogs/smalldialogs.h"
#include "dialogs/uiservices.h"
#include "document/zelfile.h"
#include "exchange/channelcsv.h"
#include "platform/inputfile.h"
#include "platform/safefile.h"
#include "ports/ports.h"
#include "programming/sha256.h"
#include "readback/boardcheck.h"
#include "readback/documentdiff.h"
#include "readback/imagedecoder.h"
#include "readback/imagefields.h"
#include "readback/origin.h"
#include "report/reportwriter.h"
#include "resources/stringtable.h"
#include "sheet/sheethtml.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QMenuBar>
#include <QMimeData>
#include <QPainter>
#include <QScreen>
#include <QSysInfo>
#include <QUrl>

#include <cstdlib>

#include <utility>

// BuildMenus must run before HistoryChanged, which does nothing while undo_ is null. PlaceFrame
// sizes the window before its decorations are known, and showEvent places it again.
TZelWindow::TZelWindow(QWidget* parent, const std::filesystem::path& recentStore)
    : QMainWindow(parent), doc_(std::make_unique<TBoardData>()), recent_(recentStore) {
    setObjectName(QStringLiteral("mainWindow"));
    setWindowTitle(kProgramTitle);
    setWindowIcon(ProgramIcon());
    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("client"));
    client->setAutoFillBackground(true);
    QPalette palette = client->palette();
    palette.setColor(QPalette::Window, QColor(128, 128, 128));
    client->setPalette(palette);
    setCentralWidget(client);
    PlaceFrame();
    BuildMenus();
    HistoryChanged();
    setAcceptDrops(true);
}

TZelWindow::~TZelWindow() = default;

void TZelWindow::PlaceFrame() {
    const QScreen* screen = QApplication::primaryScreen();
    if (screen == nullptr)
        return;
    // The frame, decorations included, takes the rectangle; the decorations
    // are known once the window is shown, when this runs again.
    const QRect frame = InitialGeometry(screen->geometry());
    // frameGeometry().size() - size() is the size of the decorations, so the whole frame, not only
    // the client area, fills the rectangle.
    resize(frame.size() - (frameGeometry().size() - size()));
    move(frame.topLeft());
}

void TZelWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // std::exchange returns the old flag and sets it, so the placement repeats on the first show
    // only and later shows keep the user's position.
    if (!std::exchange(placed_, true))
        PlaceFrame();
}

QRect TZelWindow::InitialGeometry(const QRect& desktop) {
    const int right = desktop.x() + desktop.width();
    const int bottom = desktop.y() + desktop.height();
    // The margins are a tenth of the right and bottom coordinates. A 1920x1080 screen at the
    // origin gives dx 192 and dy 108, so the frame runs from (192,108) to (1727,971), which is
    // 1536x864. The -1 is needed because QRect's corner point is inclusive.
    const int dx = right / 10;
    const int dy = bottom / 10;
    return QRect(QPoint(desktop.x() + dx, desktop.y() + dy),
                 QPoint(right - dx - 1, bottom - dy - 1));
}

void TZelWindow::BuildMenus() {
    // Each action gets an object name so it can be looked up by name, and its slot runs on this
    // window.
    auto add = [this](QMenu* menu, const QString& text, const char* name, auto slot) {
        QAction* action = menu->addAction(text, this, slot);
        action->setObjectName(QString::fromLatin1(name));
        return action;
    };
    QMenu* file = menuBar()->addMenu(tr("&File"));
    add(file, tr("&New"), "fileNew", &TZelWindow::CmFileNew);
    add(file, tr("&Open"), "fileOpen", &TZelWindow::CmFileOpen);
    add(file, tr("&Save"), "fileSave", &TZelWindow::CmFileSave);
    add(file, tr("Save &as..."), "fileSaveAs", &TZelWindow::CmFileSaveAs);
    file->addSeparator();
    add(file, tr("&Print..."), "filePrint", &TZelWindow::CmFilePrint);
    add(file, tr("Export P&DF..."), "fileExportPdf", &TZelWindow::CmFileExportPdf);
    add(file, tr("&Import Channels..."), "fileImportChannels", &TZelWindow::CmImportChannels);
    add(file, tr("Export &Channels..."), "fileExportChannels", &TZelWindow::CmExportChannels);
    recentMenu_ = file->addMenu(tr("Recent &Files"));
    recentMenu_->setObjectName(QStringLiteral("fileRecent"));
    // The menu is filled now from the stored list; Remember and OpenRecent rebuild it whenever the
    // list changes.
    RebuildRecentMenu();
    file->addSeparator();
    add(file, tr("E&xit"), "fileExit", &QWidget::close);
    QMenu* edit = menuBar()->addMenu(tr("&Edit"));
    undo_ = add(edit, tr("&Undo"), "editUndo", &TZelWindow::CmUndo);
    undo_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    redo_ = add(edit, tr("&Redo"), "editRedo", &TZelWindow::CmRedo);
    redo_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Y));
    QMenu* view = menuBar()->addMenu(tr("&View"));
    add(view, tr("&Product"), "viewProduct", &TZelWindow::CmProduct);
    add(view, tr("&RF Sites"), "viewRfSites", &TZelWindow::CmRfSites);
    add(view, tr("&Configuration"), "viewConfiguration", &TZelWindow::CmConfiguration);
    add(view, tr("Pass&word"), "viewPassword", &TZelWindow::CmPassword);
    view->addSeparator();
    add(view, tr("Check &Document..."), "viewCheckDocument", &TZelWindow::CmCheckDocument);
    QMenu* radio = menuBar()->addMenu(tr("&Radio"));
    add(radio, tr("&Program"), "radioProgram", &TZelWindow::CmProgram);
    add(radio, tr("Read from &Board"), "radioReadBoard", &TZelWindow::CmReadBoard);
    add(radio, tr("&Verify Board"), "radioVerifyBoard", &TZelWindow::CmVerifyBoard);
    add(radio, tr("&Identify Board"), "radioIdentifyBoard", &TZelWindow::CmIdentifyBoard);
    add(radio, tr("&Write Image File..."), "radioWriteImageFile", &TZelWindow::CmWriteImageFile);
    printLastRun_ = add(radio, tr("Print &Sheet of Last Run..."), "radioPrintLastRun",
                        &TZelWindow::CmPrintLastRun);
    // This item stays disabled until CmProgram has the sheet of a successful run to print.
    printLastRun_->setEnabled(false);
    QMenu* options = menuBar()->addMenu(tr("&Options"));
    add(options, tr("Serial &Port"), "optionsSerialPort", &TZelWindow::CmSerialPort);
    QMenu* help = menuBar()->addMenu(tr("&Help"));
    add(help, tr("&User Guide"), "helpUserGuide", &TZelWindow::CmUserGuide);
    add(help, tr("Report a &Problem..."), "helpReportProblem", &TZelWindow::CmReportProblem);
    add(help, tr("&About"), "helpAbout", &TZelWindow::CmAbout);
}

void TZelWindow::UpdateTitle() {
    const QFileInfo file(path_);
    // An empty path, as for a new document or one just read from a board, shows the bare program
    // title.
    if (path_.isEmpty() || file.fileName().isEmpty()) {
        setWindowTitle(kProgramTitle);
        return;
    }
    // The name with its extension as chosen, without the directory.
    setWindowTitle(QStringLiteral("%1 - %2").arg(kProgramTitle, file.fileName()));
}

bool TZelWindow::CanClose() {
    // An unchanged history closes without asking. The answer No, like any answer other than Yes or
    // Cancel, discards the changes.
    if (!history_.Changed())
        return true;
    switch (Ui().Message(this, StringText(strings::kSavePrompt), StringText(strings::kDataChanged),
                         IUiServices::Icon::Question, IUiServices::Buttons::YesNoCancel)) {
    case IUiServices::Answer::Cancel:
        return false;
    case IUiServices::Answer::Yes:
        // A save that is cancelled or fails keeps the changes: go no further.
        return CmFileSave();
    default:
        return true;
    }
}

void TZelWindow::closeEvent(QCloseEvent* event) {
    if (CanClose())
        event->accept();
    else
        event->ignore();
}

void TZelWindow::CmFileNew() {
    if (!CanClose())
        return;
    // A new document has no password and no file yet. Setting unlocked_ opens every dialog, and
    // untitled_ sends the next Save to Save As.
    path_.clear();
    doc_->Reset();
    history_.Clear();
    HistoryChanged();
    untitled_ = true;
    unlocked_ = true;
    UpdateTitle();
}

void TZelWindow::CmFileOpen() {
    if (!CanClose())
        return;
    // The dialog starts from the current path; an empty answer means the user cancelled.
    const QString chosen = Ui().OpenFileName(this, path_);
    if (chosen.isEmpty())
        return;
    OpenPath(chosen);
}

namespace {
// One spelling of a file however it came (a drop, a dialog, the command
// line), as the system writes it, so that the recent files name it once.
QString OneSpelling(const QString& path) {
    // cleanPath drops '.', '..' and doubled separators, then the separators become the system's;
    // on Windows, C:/docs//a.zel becomes C:\docs\a.zel.
    return QDir::toNativeSeparators(QDir::cleanPath(path));
}
} // namespace

void TZelWindow::OpenPath(const QString& path) {
    // The title changes only after a successful read, because ReadDocument has already reported
    // any failure.
    if (ReadDocument(path))
        UpdateTitle();
}

bool TZelWindow::ReadDocument(const QString& path) {
    std::unique_ptr<TBoardData> loaded;
    // The file is loaded into a separate pointer, so doc_ is replaced only once the whole file was
    // read.
    const ZelResult result = LoadDocument(FilePath(path), loaded);
    if (result != ZelResult::Ok) {
        // A file that cannot be read leaves the document, its path and its
        // flags as they were.
        FileError(path, result);
        return false;
    }
    doc_ = std::move(loaded);
    path_ = OneSpelling(path);
    // A freshly opened document is locked again, so its own password is asked before its settings
    // are shown.
    unlocked_ = false;
    untitled_ = false;
    history_.Clear();
    HistoryChanged();
    Remember(path_);
    return true;
}

bool TZelWindow::CmFileSave() {
    // Returns whether the document was written, which CanClose uses as its own answer.
    if (untitled_)
        return CmFileSaveAs();
    return WriteDocument();
}

bool TZelWindow::CmFileSaveAs() {
    // An untitled document suggests no name; otherwise the dialog starts at the current file.
    const QString chosen = Ui().SaveFileName(this, untitled_ ? QString() : path_);
    if (chosen.isEmpty())
        return false;
    const QString previous = path_;
    // path_ is set first because WriteDocument writes to path_. A failed write restores the old
    // path, so the window keeps naming the file it came from.
    path_ = OneSpelling(chosen);
    if (!WriteDocument()) {
        path_ = previous;
        return false;
    }
    UpdateTitle();
    return true;
}

bool TZelWindow::WriteDocument() {
    const ZelResult result = SaveDocument(*doc_, FilePath(path_));
    if (result != ZelResult::Ok) {
        FileError(path_, result);
        return false;
    }
    // The history is told of the save before the menus refresh. Clearing untitled_ lets the next
    // Save write to this path without a dialog.
    history_.Saved();
    HistoryChanged();
    untitled_ = false;
    Remember(path_);
    return true;
}

void TZelWindow::FileError(const QString& path, ZelResult result) {
    // A file that cannot be opened keeps the message it always had; what
    // went wrong with which file is the box's detail.
    const bool cannotOpen = result == ZelResult::CannotOpen || result == ZelResult::NotFound ||
                            result == ZelResult::NoPermission || result == ZelResult::NotAFile ||
                            IsFileError(result);
    // Every kind of open failure shares the fixed "unable to open" text, while other results use
    // their own description. The detail line always names the file and the result.
    Warn(this,
         cannotOpen ? StringText(strings::kUnableToOpen) : ProgramText(DescribeZelResult(result)),
         StringText(strings::kFileError),
         QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path),
                                      ProgramText(DescribeZelResult(result))));
}

void TZelWindow::Remember(const QString& path) {
    // The stored list is updated and the menu is redrawn at once, so the two stay matched.
    recent_.Add(path.toStdString());
    RebuildRecentMenu();
}

// The folder of a recent file, short enough for a menu: the home folder as
// "~", and a long path cut in its middle. Two files of one name in different
// folders can so be told apart.
QString TZelWindow::ShortFolder(const QString& path) const {
    // The home folder is shortened to "~" only when it is the folder itself or is followed by a
    // separator, so with home /home/u the folder /home/u2 stays as it is. A home of '/' is
    // skipped, since every folder begins with it.
    QString folder = QDir::toNativeSeparators(QFileInfo(path).absolutePath());
    const QString home = QDir::toNativeSeparators(QDir::homePath());
    if (!home.isEmpty() && home != QStringLiteral("/") &&
        (folder == home || folder.startsWith(home + QDir::separator())))
        folder = QStringLiteral("~") + folder.mid(home.size());
    // A long folder is cut in its middle to about 40 average characters, so both its start and its
    // end stay visible.
    return fontMetrics().elidedText(folder, Qt::ElideMiddle, fontMetrics().averageCharWidth() * 40);
}

void TZelWindow::RebuildRecentMenu() {
    recentMenu_->clear();
    const auto& paths = recent_.Paths();
    if (paths.empty()) {
        // A disabled placeholder keeps the submenu from showing empty.
        recentMenu_->addAction(tr("(none)"))->setEnabled(false);
        return;
    }
    for (std::size_t i = 0; i < paths.size(); ++i) {
        const QString path = ProgramText(paths[i]);
        // Labels read "&1 a.zel  (~/docs)", where the number is the item's accelerator. Each
        // action captures its own path by value for OpenRecent.
        QAction* action =
            recentMenu_->addAction(QStringLiteral("&%1 %2  (%3)")
                                       .arg(i + 1)
                                       .arg(QFileInfo(path).fileName(), ShortFolder(path)),
                                   this, [this, path] { OpenRecent(path); });
        action->setObjectName(QStringLiteral("recentFile%1").arg(i + 1));
        action->setToolTip(path);
    }
}

void TZelWindow::OpenRecent(const QString& path) {
    // CanClose comes first, so a refusal leaves both the document and the list alone.
    if (!CanClose())
        return;
    // ReadDocument has already shown the error when this fails.
    if (ReadDocument(path)) {
        UpdateTitle();
        return;
    }
    // A document that is gone or no longer readable leaves the list.
    recent_.Remove(path.toStdString());
    RebuildRecentMenu();
}

namespace {

// The first local .zel file among the dropped URLs.
QString DroppedDocument(const QMimeData* data) {
    // Only local files ending in .zel, in any letter case, count, and the first one wins; other
    // URLs in the drop are skipped.
    if (data == nullptr || !data->hasUrls())
        return {};
    for (const QUrl& url : data->urls())
        if (url.isLocalFile() &&
            url.toLocalFile().endsWith(QStringLiteral(".zel"), Qt::CaseInsensitive))
            return url.toLocalFile();
    return {};
}

} // namespace

void TZelWindow::dragEnterEvent(QDragEnterEvent* event) {
    // Accepting only when a document is among the URLs lets the system show a refusal for anything
    // else.
    if (!DroppedDocument(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void TZelWindow::dropEvent(QDropEvent* event) {
    const QString path = DroppedDocument(event->mimeData());
    if (path.isEmpty())
        return;
    // The drop is accepted before CanClose asks, so a cancelled close still consumes the drop
    // without opening the file.
    event->acceptProposedAction();
    if (CanClose())
        OpenPath(path);
}

std::string TZelWindow::SheetHtml(const std::optional<ProgrammedBoard>& board) const {
    // An untitled document shows no file name on the sheet; the optional board is passed through
    // for the last-run sheet.
    return ConfigurationSheetHtml(
        *doc_, {untitled_ ? std::string() : QFileInfo(path_).fileName().toStdString(),
                ReportTimestamp(), board});
}

// The sheet, the PDF and the board comparison show the document's settings:
// the password gate stands before them as before the editing dialogs.
void TZelWindow::CmFilePrint() {
    if (!CheckAccess())
        return;
    // The HTML is made once, before the print dialog, and the printing callback reads it by
    // reference.
    const std::string html = SheetHtml();
    Ui().Print(this, [&html](QPrinter& printer) { PrintReport(html, printer); });
}

void TZelWindow::CmFileExportPdf() {
    if (!CheckAccess())
        return;
    QString suggested;
    // The PDF is suggested beside the document with only its last extension replaced, so
    // /w/a.b.zel suggests /w/a.b.pdf.
    if (!untitled_)
        suggested = QFileInfo(path_).dir().filePath(QFileInfo(path_).completeBaseName() +
                                                    QStringLiteral(".pdf"));
    const QString chosen = Ui().ExportFileName(this, suggested);
    if (chosen.isEmpty())
        return;
    const QByteArray pdf = ReportPdf(SheetHtml());
    const WriteResult written = WriteFileSafely(
        FilePath(chosen), std::string_view(pdf.constData(), static_cast<std::size_t>(pdf.size())));
    if (written != WriteResult::Ok)
        Warn(this,
             tr("The configuration sheet could not be written: %1")
                 .arg(ProgramText(DescribeWriteResult(written))),
             StringText(strings::kFileError));
}

namespace {

// At most `shown` lines, and how many more there are.
QString Listed(const std::vector<std::string>& lines, std::size_t shown = 20) {
    QString text;
    // Each line is preceded by a newline, so the text can follow a sentence directly. For example,
    // 25 lines with shown 20 give 20 lines and "... and 5 more".
    for (std::size_t i = 0; i < lines.size() && i < shown; ++i)
        text += QStringLiteral("\n") + ProgramText(lines[i]);
    if (lines.size() > shown)
        text += QStringLiteral("\n... and %1 more").arg(lines.size() - shown);
    return text;
}

} // namespace

void TZelWindow::CmImportChannels() {
    if (!CheckAccess())
        return;
    const QString chosen = Ui().CsvFileName(this, QString(), false);
    if (chosen.isEmpty())
        return;
    // Sixteen sites of sixteen channels are far smaller.
    constexpr std::size_t kMaxCsvBytes = 16 << 20;
    std::string text;
    // kMaxCsvBytes is 16 << 20, that is 16 MiB, the most this read may take.
    if (const InputProblem problem = ReadWholeFile(FilePath(chosen), kMaxCsvBytes, text);
        problem != InputProblem::None) {
        Warn(this, tr("The channels could not be read."), StringText(strings::kFileError),
             QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(chosen),
                                          ProgramText(DescribeInputProblem(problem))));
        return;
    }
    const int sitesBefore = doc_->Sites.Count();
    // A copy of the whole document is taken before the merge, and it becomes the undo step only if
    // the merge reports no faults.
    const TBoardData before = *doc_;
    const auto faults = MergeChannelsCsv(text, *doc_);
    if (!faults.empty()) {
        std::vector<std::string> lines;
        for (const auto& fault : faults)
            lines.push_back(fault.Text());
        // With faults, nothing enters the history, and up to 20 fault lines are listed.
        Warn(this,
             tr("Nothing was imported from %1:").arg(QFileInfo(chosen).fileName()) + Listed(lines));
        return;
    }
    history_.Record(before);
    HistoryChanged();
    // The number of added sites is the change in site count across the merge.
    Ui().Message(this,
                 tr("The sites of %1 were imported: %2 site(s) added, the others' channels "
                    "replaced.")
                     .arg(QFileInfo(chosen).fileName())
                     .arg(doc_->Sites.Count() - sitesBefore),
                 kProgramTitle, IUiServices::Icon::None);
}

void TZelWindow::CmExportChannels() {
    if (!CheckAccess())
        return;
    QString suggested;
    if (!untitled_)
        suggested = QFileInfo(path_).dir().filePath(QFileInfo(path_).completeBaseName() +
                                                    QStringLiteral(".csv"));
    const QString chosen = Ui().CsvFileName(this, suggested, true);
    if (chosen.isEmpty())
        return;
    // A spreadsheet of a decimal-comma country reads ';' and decimal commas.
    const bool decimalComma = QLocale().decimalPoint() == QStringLiteral(",");
    // The separator and decimal form follow the user's locale at the moment of export.
    const WriteResult written =
        WriteFileSafely(FilePath(chosen), ChannelsToCsv(*doc_, decimalComma));
    if (written != WriteResult::Ok)
        Warn(this,
             tr("The channels could not be written: %1")
                 .arg(ProgramText(DescribeWriteResult(written))),
             StringText(strings::kFileError));
}

bool TZelWindow::CheckAccess() {
    // unlocked_ stays set until ReadDocument loads another file, so the password is asked once per
    // document.
    if (unlocked_)
        return true;
    if (doc_->Product.Password.Empty()) {
        // A document without a password unlocks without a prompt.
        unlocked_ = true;
        return true;
    }
    QString entry;
    TAccessDlg dialog(this, entry);
    // Cancelling the password dialog refuses access without a warning.
    if (Ui().Exec(dialog) != QDialog::Accepted)
        return false;
    // The entry is converted with StoredText before it is compared with the stored password's
    // view.
    if (StoredText(entry) == doc_->Product.Password.View()) {
        unlocked_ = true;
        return true;
    }
    Warn(this, tr("Incorrect password"));
    return false;
}

void TZelWindow::EditCopy(const std::function<int(TBoardData&)>& runDialog) {
    if (!CheckAccess())
        return;
    // The dialog edits a copy, so cancelling leaves doc_ and the history untouched.
    auto copy = std::make_unique<TBoardData>(*doc_);
    if (runDialog(*copy) == QDialog::Accepted) {
        // The old state is recorded before the copy is assigned, so Undo returns to the document
        // as it was before the dialog.
        history_.Record(*doc_);
        *doc_ = *copy;
        HistoryChanged();
    }
}

template <typename Dialog, typename... Extra> void TZelWindow::EditWith(Extra... extra) {
    // Extra constructor arguments are captured by value and passed after the copy; CmRfSites, for
    // example, passes VoidSpecs as it was when the command ran.
    EditCopy([this, extra...](TBoardData& copy) {
        Dialog dialog(this, copy, extra...);
        return Ui().Exec(dialog);
    });
}

void TZelWindow::CmUndo() {
    history_.Undo(*doc_);
    HistoryChanged();
}

void TZelWindow::CmRedo() {
    history_.Redo(*doc_);
    HistoryChanged();
}

void TZelWindow::HistoryChanged() {
    // Calls during construction, before BuildMenus has made the actions, are ignored.
    if (undo_ == nullptr)
        return;
    undo_->setEnabled(history_.CanUndo());
    redo_->setEnabled(history_.CanRedo());
}

void TZelWindow::CmProduct() {
    EditWith<TProductDlg>();
}
void TZelWindow::CmRfSites() {
    EditWith<TSitesDlg>(AppSettings().VoidSpecs);
}
void TZelWindow::CmConfiguration() {
    EditWith<TConfigurationSheet>();
}
void TZelWindow::CmPassword() {
    EditWith<TPwdDlg>();
}

void TZelWindow::CmProgram() {
    TOptionImage image;
    // The image is built first, so a document that cannot become an image never reaches the radio.
    if (const int built = BuildImage(image, *doc_); built != buildresult::Ok) {
        Warn(this, ProgramText(BuildFailureMessage(built)));
        return;
    }
    // The user's preferences may ask for a backup of the board before every
    // write: nothing is written unless the backup was saved.
    SessionRequest request;
    request.Tool = "zel";
    request.Port = AppSettings().Port;
    request.Image = image;
    request.Document = doc_.get();
    // An untitled document is sent with an empty file path.
    request.File = untitled_ ? std::filesystem::path() : FilePath(path_);
    // The preferences files are read at each run, so a changed backup folder takes effect at the
    // next write.
    request.BackupFolder = ReadUserPreferences().BackupFolder;
    const SessionResult result =
        ProgramWithStatusDialogs(this, request, *radio_, programmingOptions_, &log_);
    // Log problems are reported whatever the session's outcome.
    ReportLogProblem();
    if (result.Outcome != SessionOutcome::Programmed)
        return;
    // The sheet of the board as programmed, offered until the next success.
    lastRunSheet_ = SheetHtml(ProgrammedBoard{result.Esn, ports::Name(request.Port),
                                              ReportTimestamp(), Sha256Hex(image)});
    // The sheet just made holds the ESN, the port name, the time and the image's SHA-256. Enabling
    // this item lets CmPrintLastRun print it.
    printLastRun_->setEnabled(true);
}

void TZelWindow::CmPrintLastRun() {
    // Nothing prints before a successful run, and the sheet still passes the password gate.
    if (lastRunSheet_.empty() || !CheckAccess())
        return;
    Ui().Print(this, [this](QPrinter& printer) { PrintReport(lastRunSheet_, printer); });
}

void TZelWindow::ReportLogProblem() {
    // The local log and the shop's log fail independently, and each present problem gets its own
    // warning.
    if (const std::string problem = log_.ProblemToReport(); !problem.empty())
        Warn(this,
             tr("The run was not recorded in the programming log; programming goes on "
                "without it."),
             kProgramTitle, ProgramText(problem));
    if (const std::string problem = log_.ShopProblemToReport(); !problem.empty())
        Warn(this,
             tr("The run was recorded on this bench only; the shop's programming log gets it "
                "with a later run."),
             kProgramTitle, ProgramText(problem));
}

bool TZelWindow::AskForRadio(TBoardData& decoded, const TOptionImage& board, bool sure) {
    Ui().Message(this,
                 tr("The option board does not name its radio, and the programming log has no "
                    "run that wrote these bytes to it. Choose the radio in the next dialog."),
                 kProgramTitle, IUiServices::Icon::None);
    // The loop ends when the user cancels the product dialog, which returns false, or accepts a
    // model that passes the check.
    for (;;) {
        TProductDlg dialog(this, decoded);
        if (Ui().Exec(dialog) != QDialog::Accepted)
            return false;
        // When the decoded bytes were not clean, any model is accepted; otherwise ModelFitsImage
        // must agree with the board.
        const std::string_view model = decoded.Product.ModelNumber.View();
        // Bytes that no document makes say nothing sure of the radio.
        if (!sure || ModelFitsImage(model, board))
            return true;
        // The phrase is chosen by whether the chosen model number starts with 'P'.
        Warn(this, tr("The option board is of a radio whose model number %1 with P; %2 / %3 "
                      "cannot be its radio.")
                       .arg(model.starts_with('P') ? tr("does not begin") : tr("begins"))
                       .arg(ShownText(decoded.Product.ProductName.View()))
                       .arg(ShownText(model)));
    }
}

void TZelWindow::CmCheckDocument() {
    if (!CheckAccess())
        return;
    // A build failure is reported as in CmProgram. Otherwise an empty change list gives a short
    // confirmation, and any changes are listed in their own dialog.
    const BoardCheck check = CheckWhatTheBoardKeeps(*doc_);
    if (check.BuildResult != buildresult::Ok) {
        Warn(this, ProgramText(BuildFailureMessage(check.BuildResult)));
        return;
    }
    if (check.Changes.empty()) {
        Ui().Message(this, tr("The option board keeps every value of this document as it stands."),
                     kProgramTitle, IUiServices::Icon::None);
        return;
    }
    QStringList changes;
    for (const BoardChange& change : check.Changes)
        changes << ProgramText(change.Text());
    TBoardCheckDlg dialog(this, changes);
    Ui().Exec(dialog);
}

void TZelWindow::CmReadBoard() {
    // The document read from the board replaces the open one, so unsaved changes are settled
    // first.
    if (!CanClose())
        return;
    PrepareLibraryForReading(doc_->Product);
    std::string esn;
    const auto board =
        ReadWithStatusDialog(this, AppSettings().Port, *radio_, programmingOptions_, &esn);
    if (!board)
        return;
    DecodedImage decoded = DecodeImage(*board);
    // Bytes that decode with problems are opened only on an explicit Yes, after up to 20 of the
    // problems are listed.
    if (!decoded.Clean()) {
        std::vector<std::string> problems;
        for (const DecodeFinding* problem : decoded.Problems())
            problems.push_back(problem->Text());
        const QString text = tr("The option board holds bytes that no document makes:") +
                             Listed(problems) + tr("\n\nOpen what could be read?");
        if (Ui().Message(this, text, kProgramTitle, IUiServices::Icon::Exclamation,
                         IUiServices::Buttons::YesNoCancel) != IUiServices::Answer::Yes)
            return;
    }
    // A logged run matching the bytes and ESN supplies the radio. Without one the user must choose
    // it, and cancelling there keeps the old document.
    const auto origin = FindBoardOrigin(log_, *board, esn);
    if (origin)
        TakeOrigin(decoded, *origin);
    else if (!AskForRadio(*decoded.Document, *board, decoded.Clean()))
        return;
    // From here the board's document is the open one: it is untitled, so Save asks for a name, and
    // it is already unlocked.
    doc_ = std::move(decoded.Document);
    path_.clear();
    untitled_ = true;
    history_.Clear(false);
    HistoryChanged();
    unlocked_ = true;
    UpdateTitle();
    QString text = tr("Read from the option board: %1 sites, %2 banks.")
                       .arg(doc_->Sites.Count())
                       .arg(doc_->Banks.Count());
    if (origin)
        text +=
            QStringLiteral(" ") +
            tr("It was %1: the radio is that run's.").arg(ProgramText(DescribeOrigin(origin->Run)));
    if (origin && origin->Document != nullptr)
        text += QStringLiteral(" ") +
                tr("The site names and the password are those of its document, which still "
                   "makes these bytes.");
    else
        text += QStringLiteral(" ") + tr("The board holds no site names and no password; the "
                                         "sites are named Site 1, Site 2, ...");
    Ui().Message(this, text, kProgramTitle, IUiServices::Icon::None);
}

void TZelWindow::CmWriteImageFile() {
    const QString chosen = Ui().ImageFileName(this);
    if (chosen.isEmpty())
        return;
    std::string bytes;
    const InputProblem problem = ReadWholeFile(FilePath(chosen), kImageSize, bytes);
    // A file that cannot be read, or whose length is not exactly kImageSize, is refused before
    // anything is asked. The detail gives the read problem or the actual byte count.
    if (problem != InputProblem::None || bytes.size() != kImageSize) {
        Warn(this,
             tr("%1 is not an option-board image file of %2 bytes.")
                 .arg(QFileInfo(chosen).fileName())
                 .arg(kImageSize),
             StringText(strings::kFileError),
             QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(chosen),
                                          problem != InputProblem::None
                                              ? ProgramText(DescribeInputProblem(problem))
                                              : tr("%1 bytes").arg(bytes.size())));
        return;
    }
    const int port = AppSettings().Port;
    // Nothing is sent unless the user answers Yes to replacing the board's contents on the
    // configured port.
    if (Ui().Message(this,
                     tr("Write %1 to the option board on %2 as it is? What the board holds "
                        "now is replaced.")
                         .arg(QFileInfo(chosen).fileName())
                         .arg(ProgramText(ports::Name(port))),
                     kProgramTitle, IUiServices::Icon::Question,
                     IUiServices::Buttons::YesNoCancel) != IUiServices::Answer::Yes)
        return;
    SessionRequest request;
    request.Tool = "zel";
    request.Port = port;
    // The file's bytes go into the image unchanged, and the request carries the image file's path
    // but no document.
    std::copy(bytes.begin(), bytes.end(), request.Image.begin());
    request.File = FilePath(chosen);
    PrepareLibraryForReading(doc_->Product);
    // The session's result is not kept; only log problems are reported afterwards.
    ProgramWithStatusDialogs(this, request, *radio_, programmingOptions_, &log_);
    ReportLogProblem();
}

void TZelWindow::CmIdentifyBoard() {
    PrepareLibraryForReading(doc_->Product);
    // What is on the bench is only looked at: the radio is not reset.
    ProgrammingOptions options = programmingOptions_;
    // The reset is turned off on a copy, so programmingOptions_ stays as it is for the other
    // commands.
    options.ResetAround = false;
    std::string esn;
    const auto board = ReadWithStatusDialog(this, AppSettings().Port, *radio_, options, &esn);
    if (!board)
        return;
    const std::vector<std::string> lines =
        DescribeBoard(*board, FindBoardOrigin(log_, *board, esn));
    // The first description line completes the sentence, and the rest follow on their own lines.
    QString text = tr("The option board holds %1.").arg(ProgramText(lines.front()));
    for (std::size_t i = 1; i < lines.size(); ++i)
        text += QStringLiteral("\n") + ProgramText(lines[i]);
    Ui().Message(this, text, kProgramTitle, IUiServices::Icon::None);
}

void TZelWindow::CmVerifyBoard() {
    if (!CheckAccess())
        return;
    TOptionImage image;
    if (const int built = BuildImage(image, *doc_); built != buildresult::Ok) {
        Warn(this, ProgramText(BuildFailureMessage(built)));
        return;
    }
    const auto board = ReadWithStatusDialog(this, AppSettings().Port, *radio_, programmingOptions_);
    if (!board)
        return;
    // Byte-for-byte equality is the only test for success.
    if (*board == image) {
        Ui().Message(this, tr("Verified: the option board holds this document's image."),
                     kProgramTitle, IUiServices::Icon::None);
        return;
    }
    // Both sides as the board sees them, the board's sites named after the
    // document's.
    const ImageContentDiff diff = DiffImageContent(image, *board, doc_.get());
    std::vector<std::string> lines = diff.Fields;
    for (const DecodeFinding* problem : diff.Second.Problems())
        lines.push_back(problem->Text());
    // Raw address stretches are listed only when neither field differences nor decode problems
    // explained the mismatch.
    if (lines.empty())
        for (const ImageDifference& difference : diff.Stretches)
            lines.push_back(difference.Field.Describe() + ": " + DescribeAddresses(difference));
    Warn(this, tr("The option board differs from this document (document \u2192 board):") +
                   Listed(lines));
}

void TZelWindow::CmSerialPort() {
    // The dialog edits a local copy, and AppSettings changes only on OK; nothing here writes the
    // settings file.
    int port = AppSettings().Port;
    TPortDlg dialog(this, port);
    if (Ui().Exec(dialog) == QDialog::Accepted)
        AppSettings().Port = port;
}

QString ShippedUserGuide() {
    QFile guide(QStringLiteral(":/user-guide.md"));
    // The guide comes from the program's embedded resources, and its bytes are handed to
    // ProgramText as they are.
    guide.open(QIODevice::ReadOnly);
    const QByteArray utf8 = guide.readAll();
    return ProgramText(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())));
}

void TZelWindow::CmUserGuide() {
    TGuideDlg dialog(this, ShippedUserGuide());
    Ui().Exec(dialog);
}

void TZelWindow::CmReportProblem() {
    bool includeDocument = false;
    TReportDlg dialog(this, includeDocument);
    if (Ui().Exec(dialog) != QDialog::Accepted)
        return;
    // The default name carries the current local time to the second and sits in the home folder.
    const QString suggested = QDir::home().filePath(
        QStringLiteral("zel-problem-report-%1.zip")
            .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"))));
    const QString chosen = Ui().ReportFileName(this, suggested);
    if (chosen.isEmpty())
        return;
    ProblemReport report;
    // about.txt is the About text followed by the system's product name, kernel type and version,
    // CPU architecture and the Qt version at run time.
    report.About =
        (TAboutDlg::Text() + QStringLiteral("\nSystem: %1 (%2 %3, %4)\nQt: %5\n")
                                 .arg(QSysInfo::prettyProductName(), QSysInfo::kernelType(),
                                      QSysInfo::kernelVersion(), QSysInfo::currentCpuArchitecture(),
                                      ProgramText(qVersion())))
            .toStdString();
    report.Settings = FormatSettings(AppSettings());
    // The document is added only when the dialog set includeDocument and the encoding succeeded;
    // otherwise the report goes without it.
    if (includeDocument) {
        std::vector<std::uint8_t> bytes;
        if (EncodeDocument(*doc_, static_cast<std::uint16_t>(std::rand() % 32768), bytes) ==
            ZelResult::Ok)
            report.Document = std::move(bytes);
    }
    // The ZIP is built in memory, with the log passed in for its last runs, and written in one
    // call.
    const WriteResult written = WriteFileSafely(FilePath(chosen), ProblemReportZip(report, log_));
    if (written != WriteResult::Ok) {
        Warn(this, tr("The problem report could not be saved."), StringText(strings::kFileError),
             QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(chosen),
                                          ProgramText(DescribeWriteResult(written))));
        return;
    }
    Ui().Message(this,
                 tr("The problem report was saved to %1.").arg(QDir::toNativeSeparators(chosen)),
                 kProgramTitle, IUiServices::Icon::None);
}

void TZelWindow::CmAbout() {
    TAboutDlg dialog(this);
    Ui().Exec(dialog);
}
