// zeltool check: what the board would not keep of a document, value by
// value, before anything is programmed.
#include "programming/run.h"
#include "readback/boardcheck.h"
#include "tools/zeltool/commands.h"
#include "tools/zeltool/common.h"

#include <iostream>
#include <memory>

// The options sit in a shared object that the parser binds to and the run closure keeps, so File
// and Gate stay valid after AddCheck returns.
Command AddCheck(CLI::App& tool) {
    struct Options {
        std::string File;
        PasswordGate Gate;
    };
    auto o = std::make_shared<Options>();
    auto* command = tool.add_subcommand(
        "check", "List every value of a document that the board would not keep as it stands, "
                 "with what the board holds instead");
    command->add_option("FILE", o->File, "Document")->required();
    o->Gate.AddOption(command);
    return {command, [o] {
                std::unique_ptr<TBoardData> document;
                if (const int loaded = LoadUnlocked(o->File, document, o->Gate);
                    loaded != status::Ok)
                    return loaded;
                // A nonzero BuildResult means the document could not be built into an image, so
                // there is nothing to compare.
                const BoardCheck check = CheckWhatTheBoardKeeps(*document);
                if (check.BuildResult != 0)
                    return Fail(status::InvalidData,
                                o->File + ": " + BuildFailureMessage(check.BuildResult));
                for (const BoardChange& change : check.Changes)
                    std::cout << change.Text() << "\n";
                // No changes gives 0; any listed change gives Differ (1), so scripts can tell the
                // two cases apart.
                if (check.Changes.empty()) {
                    std::cout << "The board keeps every value of " << o->File << " as it stands.\n";
                    return status::Ok;
                }
                return status::Differ;
            }};
}
