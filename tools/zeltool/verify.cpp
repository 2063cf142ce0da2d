// zeltool verify: the option board compared with a document.
#include "radiolink/tarvodll.h"
#include "tools/zeltool/board.h"
#include "tools/zeltool/commands.h"
#include "tools/zeltool/common.h"

#include <memory>

// Verify loads the document and checks a password only if one was given. It then builds the image
// the document makes, reads the board, and hands both images to CompareWithImage.
Command AddVerify(CLI::App& tool) {
    struct Options {
        std::string File;
        int Port = 0;
        PasswordGate Gate;
    };
    auto o = std::make_shared<Options>();
    auto* command = tool.add_subcommand("verify", "Compare the option board with a document");
    command->add_option("FILE", o->File, "Document")->required();
    AddPortOption(command, o->Port);
    o->Gate.AddOption(command);
    return {command, [o] {
                // Whether the board holds the document needs no password; the
                // fields that differ, with their values, do.
                std::unique_ptr<TBoardData> document;
                // LoadOrFail is used here, unlike LoadUnlocked in show and report, so a protected
                // document still loads without a password.
                if (const int loaded = LoadOrFail(o->File, document); loaded != status::Ok)
                    return loaded;
                bool listed = false;
                if (const int gate = o->Gate.CheckIfGiven(*document, o->File, listed);
                    gate != status::Ok)
                    return gate;
                TOptionImage built;
                // The document is built before the radio is opened, so a document that cannot be
                // built fails without using the port.
                if (const int result = BuildOrFail(*document, built); result != status::Ok)
                    return result;
                TarvoRadio radio;
                TOptionImage board{};
                if (const int got = ReadOrFail(radio, ChoosePort(o->Port), board, "");
                    got != status::Ok)
                    return got;
                // listed comes from CheckIfGiven and starts false.
                return CompareWithImage(board, built, listed);
            }};
}
