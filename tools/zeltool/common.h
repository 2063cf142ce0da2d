// What every zeltool command shares: exit statuses, messages, reading and
// writing files, the document password and the port.
#pragma once

#include "document/records.h"
#include "programming/image.h"

#include <CLI/CLI.hpp>

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// zeltool's exit statuses besides the radio-link library's result codes
// (1..14, 100, 200): one table of name, number and meaning, from which the
// constants and the help text are made.
namespace status {
struct Meaning {
    std::string_view Name;
    int Number;
    const char* Text;
};
inline constexpr Meaning kTable[] = {
    {"Ok", 0, "success"},
    {"Differ", 1, "diff: the two differ; check: the board would not keep a value"},
    {"Usage", 64, "usage"},
    {"InvalidData", 65, "invalid document or JSON"},
    {"CannotRead", 66, "input file missing, unreadable or refused"},
    {"Internal", 70, "an internal fault"},
    {"CannotWrite", 73, "output file not written"},
    {"Mismatch", 75, "verification found differences"},
    {"NotADocument", 76, "the board holds no document's image (read)"},
    {"WrongPassword", 77, "a password-protected document without its password"},
    {"HungUp", 129, "stopped because the terminal went away (hang-up)"},
    {"Interrupted", 130, "interrupted"},
};
consteval int Named(std::string_view name) {
    for (const Meaning& meaning : kTable)
        if (meaning.Name == name)
            return meaning.Number;
    throw "no such status";
}
constexpr int Ok = Named("Ok");
constexpr int Differ = Named("Differ");
constexpr int Usage = Named("Usage");
constexpr int InvalidData = Named("InvalidData");
constexpr int CannotRead = Named("CannotRead");
constexpr int Internal = Named("Internal");
constexpr int CannotWrite = Named("CannotWrite");
constexpr int Mismatch = Named("Mismatch");
constexpr int NotADocument = Named("NotADocument");
constexpr int WrongPassword = Named("WrongPassword");
constexpr int HungUp = Named("HungUp");
constexpr int Interrupted = Named("Interrupted");
} // namespace status

// The help text's sentence on exit statuses.
std::string ExitStatusHelp();

// Set by SIGINT, SIGTERM and SIGHUP; runs stop between blocks.
extern std::atomic<bool> interrupted;
void CatchInterrupts();
// The status of a run that was stopped: 129 when the terminal went away
// (a hang-up), else 130.
int InterruptedStatus();

// Prints "zeltool: message" on standard error and returns `code`.
int Fail(int code, const std::string& message);

int LoadOrFail(const std::string& path, std::unique_ptr<TBoardData>& document);
// Writes an output: "-" is standard output, any other name goes through the
// safe-write helper.
int WriteOutput(const std::string& path, std::string_view bytes);
int WriteOutput(const std::string& path, const std::uint8_t* data, std::size_t size);
int SaveOrFail(const TBoardData& document, const std::string& path);
// A document is never replaced unasked: an output that exists (a file, a
// link, anything) is refused unless `force`.
int RefuseExistingDocument(const std::string& output, bool force);
// An output that names the input file itself would be lost with it.
int RefuseSameFile(const std::string& input, const std::string& output);
int BuildOrFail(const TBoardData& document, TOptionImage& image);
// A file of exactly an image's bytes (a board read or backed up).
int LoadImageFile(const std::string& path, TOptionImage& image);
// A document (`document` set, its image built) or else an image file.
int LoadDocumentOrImage(const std::string& path, std::unique_ptr<TBoardData>& document,
                        TOptionImage& image);

// Texts of a document (or bytes a board sent), for the terminal: UTF-8 with
// control characters visible.
std::string Utf8(std::string_view text);

// The document password is a lock on viewing the document's settings: a
// command that shows them needs it, from --password or typed at a prompt.
struct PasswordGate {
    std::optional<std::string> Given; // --password, as typed (UTF-8)

    int Check(const TBoardData& document, const std::string& path);
    // For what a locked document shows only beside an answer that needs no
    // password (verify's list of differences): `unlocked` says whether it
    // may be shown. Asks nobody; a password given and wrong is refused.
    int CheckIfGiven(const TBoardData& document, const std::string& path, bool& unlocked);
    // The --password option of a command that shows settings.
    void AddOption(CLI::App* command);
};

// A document whose settings are shown: loaded, then unlocked.
int LoadUnlocked(const std::string& path, std::unique_ptr<TBoardData>& document,
                 PasswordGate& gate);

// --port N for a command that talks to one board: 1 .. the number of ports.
void AddPortOption(CLI::App* command, int& port);
// The ports --port takes, in words and as a check: "1..4".
std::string PortRangeText();
CLI::Validator PortRange();

// The port: the option, else the GUI's settings file, else COM1. A device
// given with --device becomes that port's mapping for this run.
int ChoosePort(int option);
// The command line after the program's name, as given.
extern std::vector<std::string> commandArguments;

// --device PATH: the device the chosen port maps to for this run
// (/dev/serial/by-id/..., by-path names with colons, or sim[:options]).
extern std::string deviceOverride;
