// zeltool decode: a file of a board's bytes (a backup, a read) turned into a
// document, with the same findings and the same --force rule as reading a
// board.
#include "tools/zeltool/board.h"
#include "tools/zeltool/commands.h"
#include "tools/zeltool/common.h"

#include <memory>

Command AddDecode(CLI::App& tool) {
    struct Options {
        std::string Input;
        std::string Output;
        bool Force = false;
        bool Details = false;
        GivenProduct Given;
    };
    // The options live in a shared_ptr that the action lambda captures. CLI11 writes parsed values
    // into them after AddDecode has returned, and the action reads them later.
    auto o = std::make_shared<Options>();
    auto* command = tool.add_subcommand("decode", "Turn a 2256-byte image file into a document");
    command
        ->add_option("IMAGE", o->Input, "Image file (a backup, or a board read with -o FILE.bin)")
        ->required();
    command->add_option("-o,--output", o->Output, "Document to write")->required();
    command->add_flag("--force", o->Force,
                      "Write the document also when the image holds bytes that no document "
                      "makes (what could be decoded), and replace a document already there");
    command->add_flag("--details", o->Details, "List every field that no document makes");
    AddProductOptions(command, o->Given);
    return {command, [o] {
                // The checks run in this order, and each returns its status at once: the same file
                // as input and output, an existing document without --force, then an image that
                // cannot be loaded. Nothing is written when any of them fails.
                if (const int same = RefuseSameFile(o->Input, o->Output); same != status::Ok)
                    return same;
                if (const int exists = RefuseExistingDocument(o->Output, o->Force);
                    exists != status::Ok)
                    return exists;
                TOptionImage image{};
                if (const int loaded = LoadImageFile(o->Input, image); loaded != status::Ok)
                    return loaded;
                // The --force flag is passed on as well. Here it also decides whether a document
                // is written from an image that holds bytes no document makes.
                return SaveDecoded(image, "The image", "image", o->Output, o->Force, o->Details, "",
                                   o->Given);
            }};
}
