// zeltool program: a document into the option board; several boards at
// once, or one board after another.
#include "app/core/preferences.h"
#include "document/zelfile.h"
#include "platform/safefile.h"
#include "platform/terminal.h"
#include "ports/ports.h"
#include "programming/sha256.h"
#include "programminglog/programminglog.h"
#include "radiolink/resultcodes.h"
#include "radiolink/tarvodll.h"
#include "readback/boardcheck.h"
#include "session/boardfiles.h"
#include "session/session.h"
#include "sheet/sheethtml.h"
#include "tools/zeltool/board.h"
#include "tools/zeltool/commands.h"
#include "tools/zeltool/common.h"
#include "tools/zeltool/fleet.h"
#include "tools/zeltool/sheet.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <memory>
#include <thread>

namespace {

// The hidden option that tells a program started for one port of a fleet
// that it is one board of several.
constexpr const char* kOneOfAFleet = "--one-of-a-fleet";

// What to do with each board: the document, and the options of the run.
struct ProgramJob {
    std::string File;
    bool Verify = false;
    std::filesystem::path BackupDir;
    std::string Sheet;          // the configuration sheet of a programmed board, or none
    bool SheetPerBoard = false; // several boards: each sheet named by its ESN, always a new file
    // Programming needs no password; the sheet and the fields that differ
    // after a verification show the settings and need it.
    PasswordGate* Gate = nullptr;
};

// Whether the document's settings may be shown for this job: a sheet needs
// the password (asked for before a board is touched), the list of fields
// that differ only when it was given.
int CheckGate(const ProgramJob& job, const TBoardData* document, bool& listed) {
    listed = true;
    if (document == nullptr)
        return status::Ok;
    if (!job.Sheet.empty())
        return job.Gate->Check(*document, job.File);
    return job.Gate->CheckIfGiven(*document, job.File, listed);
}

// The configuration sheet of the board just programmed, with its ESN, the
// time and the image's checksum.
int WriteBoardSheet(const ProgramJob& job, const TBoardData& document, int port,
                    const TOptionImage& image, const std::string& esn) {
    const std::string html = ConfigurationSheetHtml(
        document, {std::filesystem::path(job.File).filename().string(), ReportTimestamp(),
                   ProgrammedBoard{esn, ports::Name(port), ReportTimestamp(), Sha256Hex(image)}});
    std::string output = job.Sheet;
    const int written = job.SheetPerBoard && job.Sheet != "-"
                            ? WriteNewSheet(html, BoardSheetName(job.Sheet, esn), output)
                            : WriteSheet(html, job.Sheet);
    if (written != status::Ok)
        return Fail(written, "the board was programmed; its sheet was not written");
    std::cerr << kSheetWritten << output << "\n";
    return status::Ok;
}

// Each stage's progress on standard error, and what it ended with.
class CliPresenter final : public ISessionPresenter {
  public:
    IProgrammingObserver& StageBegins(SessionStage) override { return observer_.emplace(); }

    void StageEnded(SessionStage stage, const SessionResult& soFar) override {
        observer_.reset();
        if (soFar.Outcome != SessionOutcome::Programmed)
            return;
        if (stage == SessionStage::Backup)
            std::cerr << kBackupWritten << soFar.Backup.string() << "\n";
        if (stage == SessionStage::Transfer)
            std::cerr << soFar.Message << "\n";
    }

  private:
    std::optional<CliObserver> observer_;
};

// What became of the session, as an exit status with its messages.
int Present(const SessionResult& result, int port, const TOptionImage& image, bool listed) {
    switch (result.Outcome) {
    case SessionOutcome::BackupReadFailed:
        return RadioFailure(result.Code, port,
                            "backup read failed, nothing was written: " +
                                ResultMessage(result.Code));
    case SessionOutcome::BackupNotWritten:
        Fail(status::CannotWrite, "cannot write " + result.Backup.string() + ": " +
                                      DescribeWriteResult(result.BackupWrite));
        return Fail(status::CannotWrite,
                    "the backup was not written; nothing was written to the board");
    case SessionOutcome::Cancelled:
        return Fail(InterruptedStatus(), result.Message);
    case SessionOutcome::RadioError:
        return RadioFailure(
            result.Code, port,
            result.WriteBegun
                ? result.Message + " (the option board may hold a partial image; program it again)"
                : result.Message);
    case SessionOutcome::Programmed:
        break;
    }
    if (result.Verify == kVerifyNotAsked)
        return status::Ok;
    const BoardReadResult& read = result.VerifyRead;
    if (read.Outcome == ReadOutcome::Cancelled)
        return Fail(InterruptedStatus(), read.Message);
    if (read.Outcome == ReadOutcome::RadioError)
        return RadioFailure(read.Code, port,
                            "verification read failed: " + ResultMessage(read.Code));
    return CompareWithImage(read.Image, image, listed);
}

// Warns, once a run, of every value of the document that the board will not
// keep as it stands; of a locked document, only how many (programming needs
// no password, seeing the values does).
void WarnOfWhatTheBoardChanges(const TBoardData& document, const std::string& file, bool listed) {
    static bool warned = false;
    if (warned)
        return;
    warned = true;
    const BoardCheck check = CheckWhatTheBoardKeeps(document);
    if (check.Changes.empty())
        return;
    if (!listed) {
        std::cerr << "zeltool: warning: the board will not keep " << check.Changes.size()
                  << " value(s) of " << file
                  << " as they stand (zeltool check with the password lists them)\n";
        return;
    }
    std::cerr << "zeltool: warning: the board will not keep every value of " << file
              << " as it stands:\n";
    for (const BoardChange& change : check.Changes)
        std::cerr << "  " << change.Text() << "\n";
}

// Programs one board, recorded in the programming log; `esn` receives the
// radio's ESN and `writeBegun` whether a block reached the board.
int Program(const ProgramJob& job, int portOption, std::string* esn = nullptr,
            bool* writeBegun = nullptr) {
    const std::string& file = job.File;
    // A document, or an image file (a backup) written as it is.
    std::unique_ptr<TBoardData> document;
    SessionRequest request;
    if (const int loaded = LoadDocumentOrImage(file, document, request.Image); loaded != status::Ok)
        return loaded;
    if (!document && !job.Sheet.empty())
        return Fail(status::Usage, "--sheet describes a document; " + file + " is an image file");
    bool listed = true;
    if (const int gate = CheckGate(job, document.get(), listed); gate != status::Ok)
        return gate;
    if (!document)
        PrepareLibraryForReading(TProductData{});
    else
        WarnOfWhatTheBoardChanges(*document, file, listed);
    request.Port = ChoosePort(portOption);
    request.Document = document.get();
    request.File = file;
    request.BackupFolder = job.BackupDir;
    request.Verify = job.Verify;
    std::cerr << "Programming " << file << " on " << ports::Name(request.Port) << "\n";
    TarvoRadio radio;
    CliPresenter presenter;
    ProgrammingOptions options;
    options.Cancelled = [] { return interrupted.load(); };
    const SessionResult session = RunProgrammingSession(request, radio, presenter, options, &Log());
    if (esn != nullptr)
        *esn = session.Esn;
    if (writeBegun != nullptr)
        *writeBegun = session.WriteBegun;
    const int result = Present(session, request.Port, request.Image, listed);
    ReportLogProblem();
    if (result == status::Ok && !job.Sheet.empty() && document)
        return WriteBoardSheet(job, *document, request.Port, request.Image, session.Esn);
    return result;
}

// The backup folder (made when missing) and the sheet's folder can take new
// files.
int CheckOutputFolders(const std::filesystem::path& backupDir, const std::string& sheet) {
    std::vector<std::filesystem::path> folders;
    if (!backupDir.empty()) {
        std::error_code ignored;
        std::filesystem::create_directories(backupDir, ignored);
        folders.push_back(backupDir);
    }
    if (!sheet.empty() && sheet != "-")
        folders.push_back(FolderOf(sheet));
    for (const auto& folder : folders)
        if (const WriteResult problem = FolderProblem(folder); problem != WriteResult::Ok)
            return Fail(status::CannotWrite, "cannot make files in " + folder.string() + ": " +
                                                 DescribeWriteResult(problem) +
                                                 "; nothing was written to the board");
    return status::Ok;
}

// The command line of the run with one port of the fleet, for a system that
// starts the program again for each port rather than forking it.
std::vector<std::string> OneBoardOfTheFleet(int port) {
    std::vector<std::string> arguments;
    for (std::size_t i = 0; i < commandArguments.size(); ++i) {
        if (commandArguments[i] == "--port") {
            ++i; // and its value
            continue;
        }
        if (!commandArguments[i].starts_with("--port="))
            arguments.push_back(commandArguments[i]);
    }
    arguments.insert(arguments.end(), {"--port", std::to_string(port), kOneOfAFleet});
    return arguments;
}

// Several boards at once, one child process per port; a summary at the end.
int ProgramFleet(const ProgramJob& job, const std::vector<int>& ports) {
    for (std::size_t i = 0; i < ports.size(); ++i)
        if (std::count(ports.begin(), ports.begin() + static_cast<long>(i), ports[i]) > 0)
            return Fail(status::Usage, "--port " + std::to_string(ports[i]) + " is given twice");
    // A document that cannot be programmed is reported once, not per port.
    std::unique_ptr<TBoardData> document;
    TOptionImage image;
    if (const int loaded = LoadDocumentOrImage(job.File, document, image); loaded != status::Ok)
        return loaded;
    // A password typed once here serves every port.
    bool listed = true;
    if (const int gate = CheckGate(job, document.get(), listed); gate != status::Ok)
        return gate;
    if (document)
        WarnOfWhatTheBoardChanges(*document, job.File, listed);
    // The boards' runs are sent to the shop's log once, at the end: one
    // connection, and one warning when the shop cannot take them.
    Log().HoldShopSending();
    const auto outcomes = RunPerPort(
        ports,
        [&job](int port) {
            return ChildWork{[&job, port] { return Program(job, port); }, OneBoardOfTheFleet(port)};
        },
        [] { return interrupted.load(); }, std::cerr, IsTerminal(StandardStream::Error));
    PrintSummary(outcomes, std::cout);
    for (const std::string& warning : SharedEsnWarnings(outcomes))
        std::cerr << "zeltool: warning: " << warning << "\n";
    Log().SendToShop();
    ReportLogProblem();
    for (const auto& outcome : outcomes)
        if (outcome.Status != status::Ok)
            return outcome.Status;
    return status::Ok;
}

void PauseBriefly() {
    for (int i = 0; i < 5 && !interrupted; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
}

// Waits until another board answers on the port: a radio with another ESN,
// or any radio after the port stopped answering (the same radio connected
// again). False when the user stops the wait.
bool WaitForNextBoard(int port, const std::string& lastEsn) {
    std::cerr << "Waiting for the next board on " << ports::Name(port) << " (Ctrl-C to stop)\n";
    TarvoRadio radio;
    bool absent = false;
    while (!interrupted) {
        char esn[16] = {};
        if (radio.GetEsn(port, esn) == tarvo::code::Success) {
            if (absent || std::string(esn, strnlen(esn, 10)) != lastEsn)
                return true;
        } else {
            absent = true;
        }
        PauseBriefly();
    }
    return false;
}

// One board after another on one port, until the user stops. Stopped while
// waiting for the next board, the batch ends as it stands; stopped during a
// board, that board counts as failed once a block reached it, and the run
// exits as interrupted.
int ProgramRepeatedly(const ProgramJob& job, int portOption) {
    const int port = ChoosePort(portOption);
    int programmed = 0;
    int failed = 0;
    int firstFailure = status::Ok;
    for (;;) {
        std::string esn;
        bool writeBegun = false;
        const int result = Program(job, port, &esn, &writeBegun);
        if (result == InterruptedStatus() && interrupted) {
            failed += writeBegun ? 1 : 0;
            firstFailure = result;
            break;
        }
        if (result == status::Ok) {
            ++programmed;
        } else {
            ++failed;
            if (firstFailure == status::Ok)
                firstFailure = result;
        }
        std::cerr << "Boards programmed: " << programmed << ", failed: " << failed << "\n";
        if (result == status::InvalidData || result == status::CannotRead)
            return result; // the document itself is at fault, not the board
        if (!WaitForNextBoard(port, esn))
            break;
    }
    std::cout << "Programmed " << programmed << " board(s) on " << ports::Name(port) << ", "
              << failed << " failed.\n";
    return firstFailure;
}

} // namespace

Command AddProgram(CLI::App& tool) {
    struct Options {
        std::string File;
        std::vector<int> Ports;
        bool Repeat = false;
        bool Verify = false;
        std::string BackupDir;
        bool NoBackup = false;
        std::string Sheet;
        bool OneOfAFleet = false;
        PasswordGate Gate;
    };
    auto o = std::make_shared<Options>();
    auto* command = tool.add_subcommand("program", "Program a document into the option board");
    command
        ->add_option("FILE", o->File,
                     "Document, or a 2256-byte image file (a backup), written as it is")
        ->required();
    command
        ->add_option("--port", o->Ports,
                     "Serial port " + PortRangeText() +
                         " (default: the program's settings, else 1); given more "
                         "than once, the boards on all these ports are programmed at once")
        ->check(PortRange());
    command->add_flag("--repeat", o->Repeat,
                      "After each board, wait for the next one on the port and program it too, "
                      "until Ctrl-C");
    command->add_flag("--verify", o->Verify, "Read the board back and compare it with the image");
    command->add_option("--backup", o->BackupDir,
                        "First save the board's current memory into a file named by its ESN and "
                        "the time here (default: the backup-folder of the user's preferences)");
    command->add_flag("--no-backup", o->NoBackup,
                      "Make no backup, even when the user's preferences ask for one");
    command->add_option("--sheet", o->Sheet,
                        "After a board is programmed (and verified, with --verify), write its "
                        "configuration sheet with its ESN, the date and the image checksum "
                        "(OUT.pdf or OUT.html; with several boards, each named by its ESN)");
    o->Gate.AddOption(command);
    command->add_flag(kOneOfAFleet, o->OneOfAFleet)->group("");
    return {command, [o] {
                if (o->OneOfAFleet)
                    Log().HoldShopSending();
                std::filesystem::path backupDir = o->BackupDir;
                if (backupDir.empty() && !o->NoBackup)
                    backupDir = ReadUserPreferences().BackupFolder;
                if (o->NoBackup)
                    backupDir.clear();
                if (const std::string problem = o->Sheet.empty() ? "" : SheetNameProblem(o->Sheet);
                    !problem.empty())
                    return Fail(status::Usage, problem);
                // Where files will be made is checked before a board is
                // touched, not after it was programmed.
                if (const int usable = CheckOutputFolders(backupDir, o->Sheet);
                    usable != status::Ok)
                    return usable;
                const ProgramJob job{o->File,
                                     o->Verify,
                                     backupDir,
                                     o->Sheet,
                                     o->Repeat || o->Ports.size() > 1 || o->OneOfAFleet,
                                     &o->Gate};
                const int port = o->Ports.empty() ? 0 : o->Ports.front();
                if (o->Repeat && o->Ports.size() > 1)
                    return Fail(status::Usage, "--repeat programs one port at a time");
                if (o->Repeat)
                    return ProgramRepeatedly(job, port);
                if (o->Ports.size() > 1 && !deviceOverride.empty())
                    return Fail(status::Usage, "--device names one device; map each port of a "
                                               "fleet run with TARVO_COMn");
                if (o->Ports.size() > 1)
                    return ProgramFleet(job, o->Ports);
                return Program(job, port);
            }};
}
