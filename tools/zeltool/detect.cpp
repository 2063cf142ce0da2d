// zeltool detect: what is on the bench. Reads the radio's ESN, checks the
// option board and reads its memory without resetting the radio, and says
// what the board holds.
#include "document/windows1252.h"
#include "ports/ports.h"
#include "radiolink/tarvodll.h"
#include "readback/origin.h"
#include "tools/zeltool/board.h"
#include "tools/zeltool/commands.h"
#include "tools/zeltool/common.h"

#include <iostream>
#include <memory>

Command AddDetect(CLI::App& tool) {
    struct Options {
        int Port = 0;
    };
    auto o = std::make_shared<Options>();
    auto* command = tool.add_subcommand(
        "detect", "Identify the radio and say what its option board holds (resets nothing)");
    AddPortOption(command, o->Port);
    return {command, [o] {
                // o->Port stays 0 when --port is not given, and ChoosePort settles the port from
                // that.
                const int port = ChoosePort(o->Port);
                PrepareLibraryForReading(TProductData{});
                TarvoRadio radio;
                CliObserver observer;
                ProgrammingOptions options;
                options.Cancelled = [] { return interrupted.load(); };
                // With ResetAround false, the read leaves the radio running. This is the "resets
                // nothing" that the subcommand's description promises.
                options.ResetAround = false;
                const BoardReadResult read = ReadBoardImage(port, radio, observer, options);
                // Only cancellation and a radio error end the command here. Every other outcome
                // goes on to describe the image read.
                if (read.Outcome == ReadOutcome::Cancelled)
                    return Fail(InterruptedStatus(), read.Message);
                if (read.Outcome == ReadOutcome::RadioError)
                    return RadioFailure(read.Code, port, read.Message);
                const auto lines =
                    DescribeBoard(read.Image, FindBoardOrigin(Log(), read.Image, read.Esn));
                // The first description line completes the sentence about what the board holds.
                // Each later line follows on its own line, indented by two spaces.
                std::cout << "Radio ESN " << Utf8(read.Esn) << " on " << ports::Name(port)
                          << ": the option board holds " << lines.front() << "\n";
                for (std::size_t i = 1; i < lines.size(); ++i)
                    std::cout << "  " << VisibleText(lines[i]) << "\n";
                return status::Ok;
            }};
}
