// zeltool new: a document with its defaults.
#include "tools/zeltool/commands.h"
#include "tools/zeltool/common.h"

#include <memory>

Command AddNew(CLI::App& tool) {
    struct Options {
        std::string File;
        bool Force = false;
    };
    // The options live in a shared object so that the fields CLI11 parses into still exist when
    // the returned lambda runs after parsing.
    auto o = std::make_shared<Options>();
    auto* command = tool.add_subcommand("new", "Create a new document with its defaults");
    command->add_option("FILE", o->File, "Document to create")->required();
    command->add_flag("--force", o->Force, "Replace a file that is already there");
    return {command, [o] {
                // A file that already exists without --force ends here with the refusal's status,
                // and nothing is saved.
                if (const int exists = RefuseExistingDocument(o->File, o->Force);
                    exists != status::Ok)
                    return exists;
                return SaveOrFail(TBoardData{}, o->File);
            }};
}
