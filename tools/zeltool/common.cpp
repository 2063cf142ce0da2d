/*
 * Helpers shared by every zeltool command. Each failure goes through Fail, which prints one
 * "zeltool:" line and returns the exit status, so a command can return a helper's result directly.
 * File, document and image helpers map library results onto those statuses; PasswordGate decides
 * whether a document's settings may be shown, prompting at most once. ChoosePort reads the
 * settings and the global deviceOverride, and signal handling sets the global `interrupted` flag.
 */
#include "tools/zeltool/common.h"

#include "app/core/settings.h"
#include "document/limits.h"
#include "document/windows1252.h"
#include "document/zelfile.h"
#include "platform/environment.h"
#include "platform/inputfile.h"
#include "platform/safefile.h"
#include "platform/terminal.h"
#include "ports/ports.h"
#include "programming/run.h"
#include "tools/zeltool/output.h"

#include <cstdlib>
#include <filesystem>
#include <iostream>

std::string ExitStatusHelp() {
    // Built from the status table. For example: "Exit codes: 0 success; 1..14, 100, 200 the
    // radio-link result (see the README); 64 usage; ... 130 interrupted." followed by the sentence
    // on diff and check.
    std::string help = "Exit codes:";
    for (const auto& meaning : status::kTable) {
        if (meaning.Number == status::Differ)
            continue; // diff's and check's own, told after the list
        help += " " + std::to_string(meaning.Number) + " " + meaning.Text + ";";
        if (meaning.Number == status::Ok)
            help += " 1..14, 100, 200 the radio-link result (see the README);";
    }
    // Replaces the last entry's ';' with '.'.
    help.back() = '.';
    return help + " diff exits 0 when the two are the same and 1 when they differ; check exits 0 "
                  "when the board keeps every value and 1 when it would not.";
}

std::atomic<bool> interrupted{false};

void CatchInterrupts() {
    StopOnInterrupt(interrupted);
}

int InterruptedStatus() {
    // A hang-up gives 129 and any other stop 130, so a script can tell that the terminal went
    // away.
    return StoppedByHangUp() ? status::HungUp : status::Interrupted;
}

int Fail(int code, const std::string& message) {
    std::cerr << "zeltool: " << message << "\n";
    return code;
}

int LoadOrFail(const std::string& path, std::unique_ptr<TBoardData>& document) {
    const ZelResult result = LoadDocument(path, document);
    if (result == ZelResult::Ok)
        return status::Ok;
    return Fail(status::CannotRead,
                "Unable to open file " + path + ": " + DescribeZelResult(result));
}

int WriteOutput(const std::string& path, std::string_view bytes) {
    if (path == "-") {
        std::cout.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        // Output is flushed here so that a failed write to standard output is reported as a
        // status.
        const std::string failure = FlushStandardOutput();
        return failure.empty()
                   ? status::Ok
                   : Fail(status::CannotWrite, "cannot write standard output: " + failure);
    }
    const WriteResult written = WriteFileSafely(path, bytes);
    if (written == WriteResult::Ok)
        return status::Ok;
    return Fail(status::CannotWrite, "cannot write " + path + ": " + DescribeWriteResult(written));
}

int WriteOutput(const std::string& path, const std::uint8_t* data, std::size_t size) {
    return WriteOutput(path, std::string_view(reinterpret_cast<const char*>(data), size));
}

int SaveOrFail(const TBoardData& document, const std::string& path) {
    std::vector<std::uint8_t> bytes;
    const ZelResult encoded =
        EncodeDocument(document, static_cast<std::uint16_t>(std::rand() % 32768), bytes);
    if (encoded != ZelResult::Ok)
        return Fail(status::CannotWrite, "cannot save " + path + ": " + DescribeZelResult(encoded));
    return WriteOutput(path, bytes.data(), bytes.size());
}

// symlink_status does not follow links, so a link that points nowhere also counts as existing and
// is refused.
int RefuseExistingDocument(const std::string& output, bool force) {
    std::error_code error;
    if (output != "-" && !force &&
        std::filesystem::exists(std::filesystem::symlink_status(output, error)))
        return Fail(status::CannotWrite, output + " exists already; --force replaces it");
    return status::Ok;
}

int RefuseSameFile(const std::string& input, const std::string& output) {
    std::error_code error;
    // equivalent gives false when the output does not exist yet, so a new output file passes;
    // "a.zel" and "./a.zel" are refused as one file.
    if (output != "-" && std::filesystem::equivalent(input, output, error))
        return Fail(status::Usage, output + " is the input file itself; choose another output");
    return status::Ok;
}

int BuildOrFail(const TBoardData& document, TOptionImage& image) {
    const int built = BuildImage(image, document);
    if (built == 0)
        return status::Ok;
    return Fail(status::InvalidData, BuildFailureMessage(built));
}

int LoadImageFile(const std::string& path, TOptionImage& image) {
    std::string bytes;
    // A file larger than kImageSize and one of any other size but exactly kImageSize get the same
    // message, since neither can be an image; for example, one byte short is refused.
    const InputProblem problem = ReadWholeFile(path, kImageSize, bytes);
    if (problem != InputProblem::None && problem != InputProblem::TooLarge)
        return Fail(status::CannotRead, path + ": " + DescribeInputProblem(problem));
    if (problem == InputProblem::TooLarge || bytes.size() != kImageSize)
        return Fail(status::CannotRead, path + ": neither a document nor a " +
                                            std::to_string(kImageSize) + "-byte image");
    std::copy(bytes.begin(), bytes.end(), image.begin());
    return status::Ok;
}

int LoadDocumentOrImage(const std::string& path, std::unique_ptr<TBoardData>& document,
                        TOptionImage& image) {
    // The file is tried as a document first; on failure the pointer is reset so that the caller
    // sees null and uses `image`, and the image reader's message then covers both readings.
    if (LoadDocument(path, document) != ZelResult::Ok) {
        document.reset();
        return LoadImageFile(path, image);
    }
    if (const int built = BuildImage(image, *document); built != buildresult::Ok)
        return Fail(status::InvalidData, path + ": " + BuildFailureMessage(built));
    return status::Ok;
}

std::string Utf8(std::string_view text) {
    return DocumentTextForPeople(text);
}

int PasswordGate::Check(const TBoardData& document, const std::string& path) {
    // A document with an empty password needs nothing.
    if (document.Product.Password.Empty())
        return status::Ok;
    if (!Given) {
        // Without a terminal there is nobody to ask, so the check fails rather than blocking on
        // input.
        if (!IsTerminal(StandardStream::Input))
            return Fail(status::WrongPassword,
                        path + " is password protected; give its password with --password");
        std::cerr << "Password for " << path << ": " << std::flush;
        // The typed answer is kept in Given, so later checks in the same run ask no more.
        Given = ReadSecretLine();
    }
    const auto entry = Utf8ToDocumentText(*Given);
    // Only the first kPassword characters of the entry are compared, so a longer entry that begins
    // with the password is accepted; an entry that cannot convert is refused.
    if (!entry || entry->substr(0, limits::kPassword) != document.Product.Password.View())
        return Fail(status::WrongPassword, "Incorrect password for " + path);
    return status::Ok;
}

int PasswordGate::CheckIfGiven(const TBoardData& document, const std::string& path,
                               bool& unlocked) {
    // Unlocked at once when there is no password; when a password exists but none was given, it
    // returns Ok with `unlocked` false. Check never prompts here, because Given is set whenever it
    // is called.
    unlocked = document.Product.Password.Empty();
    if (unlocked || !Given)
        return status::Ok;
    const int checked = Check(document, path);
    unlocked = checked == status::Ok;
    return checked;
}

void PasswordGate::AddOption(CLI::App* command) {
    // The callback captures `this`, so the gate must outlive command-line parsing.
    command
        ->add_option_function<std::string>(
            "--password", [this](const std::string& given) { Given = given; },
            "The document's password (asked for on a terminal when it is needed)")
        ->type_name("TEXT");
}

int LoadUnlocked(const std::string& path, std::unique_ptr<TBoardData>& document,
                 PasswordGate& gate) {
    if (const int loaded = LoadOrFail(path, document); loaded != status::Ok)
        return loaded;
    return gate.Check(*document, path);
}

std::string PortRangeText() {
    return "1.." + std::to_string(ports::kCount);
}

CLI::Validator PortRange() {
    return CLI::Range(1, ports::kCount);
}

void AddPortOption(CLI::App* command, int& port) {
    command->add_option("--port", port, "Serial port " + PortRangeText())->check(PortRange());
}

std::string deviceOverride;
std::vector<std::string> commandArguments;

int ChoosePort(int option) {
    int port = option;
    // 0 means that --port was not given; the port saved in the "zel" settings file beside the
    // program is then used.
    if (port == 0) {
        TAppSettings settings;
        ReadAllSettings(ThisProgram(nullptr).parent_path() / "zel", settings);
        port = settings.Port;
    }
    // The radio communications server reads the mapping of each port as it
    // opens it; the override stands in for TARVO_COMn for this run only.
    if (!deviceOverride.empty())
        SetVariable(ports::Variable(port).c_str(), deviceOverride.c_str());
    return port;
}
