// zeltool read: the option board into a document or a file of its bytes.
#include "radiolink/tarvodll.h"
#include "tools/zeltool/board.h"
#include "tools/zeltool/commands.h"
#include "tools/zeltool/common.h"

#include <filesystem>
#include <iostream>
#include <memory>

namespace {

// The output name alone picks the form: a .zel extension routes the read board through SaveDecoded
// into a document, and any other name gets the raw image bytes from WriteOutput. The first status
// that is not Ok is returned unchanged.
int Read(int portOption, const std::string& output, bool force, bool details,
         const GivenProduct& given) {
    const bool document = std::filesystem::path(output).extension() == ".zel";
    // A refused .zel name is caught before the radio is opened, so it costs no read of the board.
    if (document)
        if (const int exists = RefuseExistingDocument(output, force); exists != status::Ok)
            return exists;
    PrepareLibraryForReading(TProductData{});
    TarvoRadio radio;
    // The image is value-initialized, so its bytes start at zero before ReadOrFail fills it.
    TOptionImage board{};
    std::string esn;
    const int port = ChoosePort(portOption);
    // esn is filled through the pointer and used only on the document path; the raw file drops it.
    if (const int read = ReadOrFail(radio, port, board, "", &esn); read != status::Ok)
        return read;
    if (!document) {
        if (const int written = WriteOutput(output, board.data(), board.size());
            written != status::Ok)
            return written;
        // When the output is "-" the bytes go to standard output, so this message goes to standard
        // error to keep them apart.
        std::cerr << "Board memory written to " << (output == "-" ? "standard output" : output)
                  << "\n";
        return status::Ok;
    }
    return SaveDecoded(board, "The option board", "board", output, force, details, esn, given);
}

} // namespace

Command AddRead(CLI::App& tool) {
    struct Options {
        int Port = 0;
        std::string Output;
        bool Force = false;
        bool Details = false;
        GivenProduct Given;
    };
    // Options live in a shared_ptr held by the callback, because CLI11 binds the options to these
    // fields and fills them after AddRead has returned.
    auto o = std::make_shared<Options>();
    auto* command = tool.add_subcommand("read", "Read the option board into a document or a file");
    AddPortOption(command, o->Port);
    command
        ->add_option("-o,--output", o->Output,
                     "FILE.zel: the board decoded into a document; any other name: the raw "
                     "2256 bytes")
        ->required();
    command->add_flag("--force", o->Force,
                      "Write the document also when the board holds bytes that no document "
                      "makes (what could be decoded), and replace a document already there");
    command->add_flag("--details", o->Details,
                      "List every field of the board that no document makes");
    AddProductOptions(command, o->Given);
    return {command, [o] { return Read(o->Port, o->Output, o->Force, o->Details, o->Given); }};
}
