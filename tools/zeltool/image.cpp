// zeltool image: the 2256-byte option-board image of a document.
#include "readback/imagefields.h"
#include "tools/zeltool/commands.h"
#include "tools/zeltool/common.h"

#include <cstdio>
#include <iostream>
#include <memory>

namespace {

// Prints 16 bytes per row, after a four-digit hex offset. The 2256-byte image gives 141 full rows.
// A "; name" header comes before a row whenever BlockAt returns a different pointer than the row
// before, so names are compared by address, not by text.
void HexDump(const TOptionImage& image, std::ostream& out) {
    const char* block = nullptr;
    for (std::size_t offset = 0; offset < image.size(); offset += 16) {
        if (BlockAt(offset) != block) {
            block = BlockAt(offset);
            out << "; " << block << "\n";
        }
        char line[80];
        // A row takes 5 characters of offset and space plus 16 × 3 for the bytes: 53 characters,
        // well inside the 80-character buffer.
        int used = std::snprintf(line, sizeof line, "%04zX ", offset);
        for (std::size_t i = 0; i < 16; ++i)
            used += std::snprintf(line + used, sizeof line - static_cast<std::size_t>(used),
                                  " %02X", image[offset + i]);
        out << line << "\n";
    }
}

} // namespace

Command AddImage(CLI::App& tool) {
    struct Options {
        std::string File;
        std::string Output;
        PasswordGate Gate;
    };
    auto o = std::make_shared<Options>();
    auto* command = tool.add_subcommand("image", "Build the 2256-byte option-board image");
    command->add_option("FILE", o->File, "Document")->required();
    command->add_option("-o,--output", o->Output,
                        "Binary image file, - for standard output (annotated hex dump without it)");
    o->Gate.AddOption(command);
    return {command, [o] {
                // Only a named output can collide with the input. The hex dump goes to standard
                // output.
                if (!o->Output.empty())
                    if (const int same = RefuseSameFile(o->File, o->Output); same != status::Ok)
                        return same;
                // The bytes for the board need no password, as programming
                // needs none; the annotated dump shows every setting.
                std::unique_ptr<TBoardData> document;
                if (const int loaded = o->Output.empty() ? LoadUnlocked(o->File, document, o->Gate)
                                                         : LoadOrFail(o->File, document);
                    loaded != status::Ok)
                    return loaded;
                TOptionImage built;
                // A document that cannot be built into bytes returns its status here, before
                // anything is printed or written.
                if (const int result = BuildOrFail(*document, built); result != status::Ok)
                    return result;
                if (o->Output.empty()) {
                    HexDump(built, std::cout);
                    return status::Ok;
                }
                // The option's help text names "-" as writing the binary image to standard output.
                return WriteOutput(o->Output, built.data(), built.size());
            }};
}
