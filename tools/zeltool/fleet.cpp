/*
 * Runs one child process for each port and shows their output per port while they run. RunPerPort
 * starts every child, then polls the open output pipes with a 200 ms timeout. Bytes read go
 * through Drain, which splits them into lines for Display. Display records each child's ESN and
 * latest result line in its PortOutcome, and prints them either as "COMn:" prefixed lines or by
 * redrawing one line per port on a terminal. A child whose pipe ends is waited for and timed, and
 * a stop request is passed to the running children once. PrintSummary and SharedEsnWarnings work
 * only from the outcomes returned.
 */
#include "tools/zeltool/fleet.h"

#include "platform/process.h"
#include "ports/ports.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <iostream>

namespace {

using Clock = std::chrono::steady_clock;

// Per-port state. Outcome is what RunPerPort returns; Pending holds the bytes after the last line
// end until more arrive.
struct Child {
    PortOutcome Outcome;
    ChildProcess Process; // Output is -1 once the child's output ended
    std::string Pending;
    std::string Shown; // the live line on a terminal
    Clock::time_point Started;
};

class Display {
  public:
    // On a terminal, one "starting" line per child is printed up front. That fixes the
    // children_.size() lines that every later redraw moves back over.
    Display(std::vector<Child>& children, std::ostream& out, bool terminal)
        : children_(children), out_(out), terminal_(terminal) {
        if (!terminal_)
            return;
        for (auto& child : children_) {
            child.Shown = "starting";
            out_ << Line(child) << "\n";
        }
        out_ << std::flush;
    }

    // An empty line changes nothing. A "Radio ESN: " line sets the ESN, and it also becomes the
    // result, like any line other than the backup and sheet notes. A "zeltool: " prefix is
    // dropped, so "zeltool: cannot open port" gives the result "cannot open port".
    void Take(Child& child, const std::string& line) {
        if (line.empty())
            return;
        static constexpr std::string_view kEsn = "Radio ESN: ";
        static constexpr std::string_view kTool = "zeltool: ";
        if (line.starts_with(kEsn))
            child.Outcome.Esn = line.substr(kEsn.size());
        if (!line.starts_with(kBackupWritten) && !line.starts_with(kSheetWritten))
            child.Outcome.Result = line.starts_with(kTool) ? line.substr(kTool.size()) : line;
        if (!terminal_) {
            out_ << ports::Name(child.Outcome.Port) << ": " << line << "\n" << std::flush;
            return;
        }
        child.Shown = child.Outcome.Result;
        // Back to the first port's line, and every line again.
        out_ << "\x1b[" << children_.size() << "A";
        for (const auto& each : children_)
            out_ << "\r\x1b[K" << Line(each) << "\n";
        out_ << std::flush;
    }

  private:
    static std::string Line(const Child& child) {
        return ports::Name(child.Outcome.Port) + "  " + child.Shown;
    }

    // A reference into RunPerPort's vector. The vector is never resized while the Display exists,
    // so the reference stays valid.
    std::vector<Child>& children_;
    std::ostream& out_;
    bool terminal_;
};

// The lines a child wrote so far; a progress bar's carriage returns end
// lines too.
void Drain(Child& child, Display& display, const char* data, std::size_t size) {
    // A chunk such as "50%\r60%\r" gives two lines. A "\r\n" pair gives an extra empty line, which
    // Take ignores. A partial line stays in Pending for the next chunk.
    child.Pending.append(data, size);
    std::size_t end;
    while ((end = child.Pending.find_first_of("\r\n")) != std::string::npos) {
        display.Take(child, child.Pending.substr(0, end));
        child.Pending.erase(0, end + 1);
    }
}

} // namespace

std::vector<PortOutcome> RunPerPort(const std::vector<int>& ports,
                                    const std::function<ChildWork(int port)>& work,
                                    const std::function<bool()>& stopRequested, std::ostream& out,
                                    bool terminal) {
    // The vector is sized before any child starts, so the references and the pointers in owners
    // stay valid.
    std::vector<Child> children(ports.size());
    std::vector<OutputPipe> outputs;
    for (std::size_t i = 0; i < ports.size(); ++i) {
        Child& child = children[i];
        child.Outcome.Port = ports[i];
        child.Started = Clock::now();
        // The child's output goes to the parent, which shows it.
        const auto started = StartChild(work(ports[i]), outputs);
        if (!started) {
            // Status 71 marks a port whose process never started, and its result text says so.
            child.Outcome.Status = 71;
            child.Outcome.Result = "cannot start a process for this port";
            continue;
        }
        child.Process = *started;
        outputs.push_back(child.Process.Output);
    }

    Display display(children, out, terminal);
    bool forwarded = false;
    for (;;) {
        // The pipes still open are gathered again on each pass. The loop ends once every child's
        // output has ended.
        std::vector<OutputPipe> waiting;
        std::vector<Child*> owners;
        for (auto& child : children)
            if (child.Process.Output != -1) {
                waiting.push_back(child.Process.Output);
                owners.push_back(&child);
            }
        if (waiting.empty())
            break;
        // Ctrl-C on a terminal reaches the children too; a signal sent to
        // the parent alone is passed on. Each child stops between blocks and
        // says so, so the parent goes on reading until they are done.
        const auto ready = WaitForOutput(waiting, 200);
        // The stop request is forwarded only once, and only to children whose output is still
        // open.
        if (!forwarded && stopRequested()) {
            forwarded = true;
            for (const auto& child : children)
                if (child.Process.Output != -1)
                    AskToStop(child.Process);
        }
        if (!ready)
            continue;
        for (std::size_t k = 0; k < waiting.size(); ++k) {
            if (!(*ready)[k])
                continue;
            Child& child = *owners[k];
            char buffer[512];
            const long got = ReadOutput(child.Process.Output, buffer, sizeof buffer);
            if (got > 0) {
                Drain(child, display, buffer, static_cast<std::size_t>(got));
                continue;
            }
            // A read of zero or less ends this child. Draining a "\n" passes on a last line that
            // had no line end. The pipe is closed and marked -1, then the exit status and elapsed
            // seconds are taken.
            Drain(child, display, "\n", 1);
            CloseOutput(child.Process.Output);
            child.Process.Output = -1;
            child.Outcome.Status = WaitForEnd(child.Process);
            child.Outcome.Seconds =
                std::chrono::duration<double>(Clock::now() - child.Started).count();
        }
    }
    std::vector<PortOutcome> outcomes;
    for (auto& child : children)
        outcomes.push_back(std::move(child.Outcome));
    return outcomes;
}

void PrintSummary(const std::vector<PortOutcome>& outcomes, std::ostream& out) {
    // The Result column is at least as wide as its heading (6) and widens to the longest result.
    std::size_t resultWidth = 6;
    for (const auto& outcome : outcomes)
        resultWidth = std::max(resultWidth, outcome.Result.size());
    auto row = [&](const std::string& port, const std::string& status, const std::string& result,
                   const std::string& esn, const std::string& time) {
        char line[64];
        std::snprintf(line, sizeof line, "%-6s%-8s", port.c_str(), status.c_str());
        // Pads each result to resultWidth plus two spaces. Since resultWidth is the maximum, the
        // count is never negative. Port (6), Status (8) and ESN (12) are padded by printf instead.
        out << line << result << std::string(resultWidth - result.size() + 2, ' ');
        std::snprintf(line, sizeof line, "%-12s%s", esn.c_str(), time.c_str());
        out << line << "\n";
    };
    row("Port", "Status", "Result", "ESN", "Time");
    for (const auto& outcome : outcomes) {
        char seconds[32];
        // The time has one decimal, so 12.34 seconds prints as "12.3 s". An exit status of 0 shows
        // as "ok".
        std::snprintf(seconds, sizeof seconds, "%.1f s", outcome.Seconds);
        row(ports::Name(outcome.Port), outcome.Status == 0 ? "ok" : std::to_string(outcome.Status),
            outcome.Result, outcome.Esn.empty() ? "-" : outcome.Esn, seconds);
    }
}

std::vector<std::string> SharedEsnWarnings(const std::vector<PortOutcome>& outcomes) {
    // Trailing spaces are dropped before comparing, so "1234  " and "1234" count as one ESN.
    const auto trimmed = [](std::string esn) {
        while (!esn.empty() && esn.back() == ' ')
            esn.pop_back();
        return esn;
    };
    std::vector<std::string> warnings;
    std::vector<std::string> named;
    for (const auto& outcome : outcomes) {
        const std::string esn = trimmed(outcome.Esn);
        // Empty ESNs are skipped. An ESN already warned about is skipped, so each shared ESN gives
        // one warning.
        if (esn.empty() || std::find(named.begin(), named.end(), esn) != named.end())
            continue;
        std::vector<std::string> sharing;
        for (const auto& other : outcomes)
            if (trimmed(other.Esn) == esn)
                sharing.push_back(ports::Name(other.Port));
        if (sharing.size() < 2)
            continue;
        named.push_back(esn);
        std::string ports = sharing.front();
        // Port names are joined in the order of the outcomes, as "COM1, COM2 and COM3".
        for (std::size_t i = 1; i < sharing.size(); ++i)
            ports += (i + 1 == sharing.size() ? " and " : ", ") + sharing[i];
        warnings.push_back(ports + " answered the same ESN " + esn +
                           "; two radios never share one, so check which radio is on which "
                           "port (each port's backup and sheet is a file of its own)");
    }
    return warnings;
}
