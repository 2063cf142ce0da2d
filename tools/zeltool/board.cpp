/*
 * Connects zeltool's commands to the option board and to the programming log. CliObserver turns a
 * programming run's callbacks into progress on standard error. ReadBoard and ReadOrFail read the
 * whole board with that observer and turn failures into exit statuses; CompareWithImage and
 * PrintDifferences report how a board differs from an image. SaveDecoded decodes an image, lets
 * ChooseProduct settle its radio from the command line or from the process-wide log that Log()
 * creates on first use, and then saves the document. Cancellation in all of these follows the
 * shared `interrupted` flag.
 */
#include "tools/zeltool/board.h"

#include "app/core/preferences.h"
#include "document/limits.h"
#include "document/windows1252.h"
#include "platform/terminal.h"
#include "ports/ports.h"
#include "radiolink/modeltable.h"
#include "radiolink/resultcodes.h"
#include "radiolink/tarvodll.h"
#include "readback/imagefields.h"
#include "readback/origin.h"
#include "tools/zeltool/common.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <iostream>

// Whether standard error is a terminal is decided once, here, and picks between the redrawn bar
// and plain lines for every later Progress call of this observer.
CliObserver::CliObserver() : terminal_(IsTerminal(StandardStream::Error)) {}

// Ends a bar left on screen so that whatever is printed after the run starts on a line of its own.
CliObserver::~CliObserver() {
    EndBar();
}

void CliObserver::Operation(std::string_view text) {
    operation_ = text;
    // The blocks show in the bar or their counter lines.
    if (text != "write" && text != "read") {
        // The bar's line is ended first, or the message would be appended to the half-drawn bar.
        EndBar();
        std::cerr << text << "\n";
    }
}

void CliObserver::Esn(std::string_view esn) {
    EndBar();
    std::cerr << "Radio ESN: " << Utf8(esn) << "\n";
}

void CliObserver::Counter(std::string_view text) {
    // Only stored; the counter text appears at the next Progress call.
    counter_ = text;
}

void CliObserver::Progress(int position, int range) {
    if (terminal_) {
        const int width = 40;
        // With width 40, position 30 of range 120 gives 30 * 40 / 120 = 10, so 10 '#' and 30 '.';
        // a range of 0 gives an empty bar instead of dividing by zero.
        const int filled = range > 0 ? position * width / range : 0;
        // The carriage return redraws the bar over itself on the same line.
        std::cerr << "\r" << operation_ << " ["
                  << std::string(static_cast<std::size_t>(filled), '#')
                  << std::string(static_cast<std::size_t>(width - filled), '.') << "] " << counter_
                  << std::flush;
        barShown_ = true;
    } else if (position != lastPosition_) {
        // Off a terminal a line is printed only when the position has moved, so repeated calls at
        // one position add no lines; lastPosition_ starts at -1, so a first call at 0 is printed.
        std::cerr << operation_ << " " << counter_ << "\n";
    }
    lastPosition_ = position;
}

void CliObserver::EndBar() {
    // The newline is written only after a bar was drawn, and the flag is cleared, so repeated
    // calls end a bar just once.
    if (barShown_)
        std::cerr << "\n";
    barShown_ = false;
}

namespace {

// Reads the whole board, with progress, as the programming run writes it.
int ReadBoard(IRadio& radio, int port, TOptionImage& board, std::string* esn) {
    // The observer lives only for this read, and its destructor ends the bar before the caller
    // prints anything.
    CliObserver observer;
    ProgrammingOptions options;
    // The run polls the flag that signal handling sets and stops between blocks once it is set.
    options.Cancelled = [] { return interrupted.load(); };
    const BoardReadResult result = ReadBoardImage(port, radio, observer, options);
    // A cancelled read is reported here, with status 129 or 130; a radio error's code is returned
    // without a message so that ReadOrFail can add its context. `board` and `esn` are changed only
    // on success.
    if (result.Outcome == ReadOutcome::Cancelled)
        return Fail(InterruptedStatus(), result.Message);
    if (result.Outcome == ReadOutcome::RadioError)
        return result.Code;
    board = result.Image;
    if (esn != nullptr)
        *esn = result.Esn;
    return status::Ok;
}

void PrintBytes(std::ostream& out, const char* label, const TOptionImage& image,
                const ImageDifference& difference) {
    out << label;
    // At most eight bytes of a stretch are printed: a stretch from 0x10 to 0x1B holds 12 bytes, so
    // eight are shown and then " ...".
    const std::size_t shown = std::min<std::size_t>(difference.Last - difference.First + 1, 8);
    for (std::size_t i = 0; i < shown; ++i) {
        char hex[4];
        std::snprintf(hex, sizeof hex, " %02X", image[difference.First + i]);
        out << hex;
    }
    if (shown < difference.Last - difference.First + 1)
        out << " ...";
}

// Prints every stretch of differing bytes with the field it lies in.
void PrintDifferences(const TOptionImage& board, const TOptionImage& image, const char* boardLabel,
                      const char* imageLabel) {
    // One line per stretch: its addresses, its field, then the board's bytes and the image's
    // bytes.
    for (const ImageDifference& difference : CompareImages(board, image)) {
        std::cerr << "  " << DescribeAddresses(difference) << ": " << difference.Field.Describe()
                  << ":";
        PrintBytes(std::cerr, boardLabel, board, difference);
        std::cerr << ",";
        PrintBytes(std::cerr, imageLabel, image, difference);
        std::cerr << "\n";
    }
}

} // namespace

int RadioFailure(int code, int port, const std::string& message) {
    // The port check runs only for a port-configuration failure on a port from 1 to kCount, and it
    // prints only when it finds a problem.
    if (code == tarvo::code::PortConfiguration && port >= 1 && port <= ports::kCount)
        if (const ports::Mapping mapping = ports::Check(port); !mapping.Problem.empty())
            std::cerr << "zeltool: " << mapping.Name << " -> " << mapping.Target << ": "
                      << mapping.Problem << "\n";
    return Fail(code, message);
}

int ReadOrFail(IRadio& radio, int port, TOptionImage& board, const std::string& context,
               std::string* esn) {
    const int code = ReadBoard(radio, port, board, esn);
    // Ok needs no message, and an interruption was already reported by ReadBoard; only other codes
    // get `context` and the result's text.
    if (code == status::Ok || code == InterruptedStatus())
        return code;
    return RadioFailure(code, port, context + ResultMessage(code));
}

ProgrammingLog& Log() {
    // A function-local static is created on the first call, with the shop-log preference as read
    // at that moment, and is then shared by every caller in the process.
    static ProgrammingLog log(ProgrammingLog::DefaultLocation(), ReadUserPreferences().ShopLog);
    return log;
}

void ReportLogProblem() {
    // Two separate problems are checked, and an empty string means that there is none; only the
    // first is told as one the run continues without.
    if (const std::string problem = Log().ProblemToReport(); !problem.empty())
        std::cerr << "zeltool: warning: " << problem << "; the run goes on without it\n";
    if (const std::string problem = Log().ShopProblemToReport(); !problem.empty())
        std::cerr << "zeltool: warning: " << problem << "\n";
}

int CompareWithImage(const TOptionImage& board, const TOptionImage& image, bool listed) {
    std::size_t differences = 0;
    // Every differing byte counts, so one stretch of three bytes adds 3.
    for (std::size_t i = 0; i < image.size(); ++i)
        differences += board[i] != image[i];
    if (differences == 0) {
        std::cerr << "Verified: the option board holds the image (" << image.size() << " bytes)\n";
        return status::Ok;
    }
    // For a locked document only the count and a hint are printed, since the list would show its
    // field names and bytes.
    if (listed)
        PrintDifferences(board, image, " board", " image");
    else
        std::cerr << "  the document is password protected: --password lists the fields that "
                     "differ\n";
    return Fail(status::Mismatch, "verification failed: " + std::to_string(differences) +
                                      " byte(s) of the board differ from the image");
}

void PrintFindings(const DecodedImage& decoded, const std::string& source) {
    // Problems are always printed, but the notes only for an image that decoded cleanly.
    for (const DecodeFinding* problem : decoded.Problems())
        std::cerr << "  " << VisibleText(problem->Text()) << "\n";
    if (!decoded.Clean())
        return;
    for (const auto& finding : decoded.Findings)
        std::cerr << "note (" << source << "): " << VisibleText(finding.Text()) << "\n";
}

void AddProductOptions(CLI::App* command, GivenProduct& given) {
    auto* product = command->add_option(
        "--product", given.ProductName,
        "The radio's product name, for a board the programming log does not know (the image "
        "names no radio)");
    auto* model = command->add_option("--model", given.ModelNumber,
                                      "The radio's model number, with --product");
    // Each option requires the other, so giving either one alone is a usage error raised while
    // parsing.
    product->needs(model);
    model->needs(product);
}

namespace {

// The radio of a decoded image: the one given, else the logged origin's;
// fails, saying why, with neither or with a radio the image cannot be of.
int ChooseProduct(DecodedImage& decoded, const TOptionImage& image, const std::string& what,
                  const std::string& esn, const GivenProduct& given) {
    // A radio given on the command line takes precedence over the log; both texts must convert to
    // field text, fit kProductText and be found as Known in the model table.
    if (!given.ProductName.empty()) {
        const auto product = Utf8ToFieldText(given.ProductName);
        const auto model = Utf8ToFieldText(given.ModelNumber);
        const std::string named = VisibleText(given.ProductName + " / " + given.ModelNumber);
        if (!product || !model || product->size() > limits::kProductText ||
            model->size() > limits::kProductText ||
            TarvoDllInit(product->c_str(), model->c_str(), limits::kPacketSize,
                         limits::kPacketSize) != tarvo::lookup::Known)
            return Fail(status::InvalidData,
                        named + ": no radio of the model table; nothing was written");
        std::string it = what;
        // The first letter is lowered so that `what` can stand mid-sentence ("Board" becomes
        // "board"); `what` must not be empty.
        it.front() = static_cast<char>(std::tolower(static_cast<unsigned char>(it.front())));
        // Forced bytes that no document makes say nothing sure of the radio.
        if (decoded.Clean() && !ModelFitsImage(*model, image))
            return Fail(status::InvalidData,
                        named + ": " + it + " is of a radio whose model number " +
                            (model->starts_with('P') ? "does not begin" : "begins") +
                            " with P; nothing was written");
        TakeProduct(decoded, *product, *model);
        return status::Ok;
    }
    // Without a given radio, the log is searched for a run that wrote exactly these bytes, to the
    // board of `esn` when it is known.
    if (const auto origin = FindBoardOrigin(Log(), image, esn)) {
        TakeOrigin(decoded, *origin);
        return status::Ok;
    }
    // The log's problems are reported here, since they may be why no run was found.
    ReportLogProblem();
    return Fail(status::InvalidData,
                what + " does not name its radio (it holds only whether the model number " +
                    "begins with P), and the programming log has no run that wrote these " +
                    "bytes" + (esn.empty() ? "" : " to the board " + VisibleText(esn)) +
                    "; give the radio with --product NAME --model NUMBER; nothing was written");
}

} // namespace

int SaveDecoded(const TOptionImage& image, const std::string& what, const std::string& source,
                const std::string& output, bool force, bool details, const std::string& esn,
                const GivenProduct& given) {
    // An image that does not decode cleanly is explained, and refused unless `force` is set; the
    // radio is then chosen and the document saved.
    DecodedImage decoded = DecodeImage(image);
    if (!decoded.Clean()) {
        // An erased board says so in one line; its field list is long and
        // tells nothing more unless asked for.
        if (const auto fill = ErasedFill(image)) {
            // Prints "FF" for a fill of 0xFF and "00" for any other fill.
            std::cerr << what << " looks erased: every byte is " << (*fill == 0xFF ? "FF" : "00")
                      << ".\n";
        } else {
            std::cerr << what << " holds bytes that no document makes"
                      << (details ? ":" : " (--details lists them).") << "\n";
        }
        if (details)
            PrintFindings(decoded, source);
        if (!force)
            return Fail(status::NotADocument,
                        "the " + source +
                            " does not hold a programmed image; nothing was written (--force "
                            "writes what could be decoded, -o FILE.bin keeps the raw bytes)");
    }
    // The radio is still required under --force, so a forced image without one is also refused.
    if (const int chosen = ChooseProduct(decoded, image, what, esn, given); chosen != status::Ok)
        return chosen;
    // For an unclean image the findings were printed above, and only with --details, so they are
    // not printed twice.
    if (decoded.Clean())
        PrintFindings(decoded, source);
    if (const int saved = SaveOrFail(*decoded.Document, output); saved != status::Ok)
        return saved;
    // This confirmation is printed only after the save succeeded.
    std::cerr << "Document written to " << output << "\n";
    return status::Ok;
}
