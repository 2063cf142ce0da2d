// zeltool import: a document from JSON, checked as the editors check; or RF
// sites with their channels from CSV, merged into a document or a new one.
#include "exchange/channelcsv.h"
#include "exchange/documentjson.h"
#include "platform/inputfile.h"
#include "tools/zeltool/commands.h"
#include "tools/zeltool/common.h"

#include <iostream>
#include <memory>

namespace {

// A JSON document of the largest possible document is far smaller, as is a
// CSV of sixteen sites of sixteen channels.
constexpr std::size_t kMaxInputBytes = 16 << 20;

// The options shared by both import paths. Gate is used only for the --into document.
struct ImportOptions {
    std::string Input;
    std::string Output;
    bool Csv = false;
    std::string Into;
    bool Force = false;
    PasswordGate Gate;
};

// A JSON text that fails to parse, or a document that reports an error at a path, fails with
// "input: path: rule". Notes are only printed and do not stop the save.
int ImportJson(const ImportOptions& o, const std::string& text) {
    JsonError error;
    const auto json = ParseDocumentJson(text, error);
    TBoardData document;
    std::vector<JsonError> notes;
    if (json)
        if (const auto wrong = DocumentFromJson(*json, document, &notes))
            error = *wrong;
    if (!json || !error.Path.empty())
        return Fail(status::InvalidData, o.Input + ": " + error.Path + ": " + error.Rule);
    // What the document keeps though the editors would not have made it,
    // as read tells of a board's.
    for (const auto& note : notes)
        std::cerr << "note (" << o.Input << "): " << note.Path << ": " << note.Rule << "\n";
    return SaveOrFail(document, o.Output);
}

// Starts from an empty document, or from the --into document when one is given, which loads
// through the password gate. Every CSV fault is printed, and any fault at all means nothing is
// saved.
int ImportCsv(ImportOptions& o, const std::string& text) {
    std::unique_ptr<TBoardData> document = std::make_unique<TBoardData>();
    if (!o.Into.empty())
        if (const int loaded = LoadUnlocked(o.Into, document, o.Gate); loaded != status::Ok)
            return loaded;
    const auto faults = MergeChannelsCsv(text, *document);
    for (const auto& fault : faults)
        std::cerr << o.Input << ": " << fault.Text() << "\n";
    if (!faults.empty())
        return Fail(status::InvalidData,
                    std::to_string(faults.size()) + " fault(s) in the CSV; nothing was imported");
    return SaveOrFail(*document, o.Output);
}

} // namespace

Command AddImport(CLI::App& tool) {
    auto o = std::make_shared<ImportOptions>();
    auto* command = tool.add_subcommand(
        "import", "Create a document from JSON, or merge RF sites and channels from CSV, checked "
                  "as the editors check");
    command->add_option("FILE", o->Input, "JSON file, or CSV file with --csv")->required();
    command->add_option("-o,--output", o->Output, "Document to write")->required();
    command->add_flag("--csv", o->Csv,
                      "FILE holds RF sites and channels as CSV: a site named as one of the "
                      "document's gets the CSV's channels in place of its own, other sites are "
                      "added");
    command->add_option("--into", o->Into,
                        "With --csv: the document the sites are merged into (default: a new "
                        "document)");
    command->add_flag("--force", o->Force, "Replace a document that is already there");
    o->Gate.AddOption(command);
    return {command, [o] {
                // --into only has a meaning for a CSV merge.
                if (!o->Into.empty() && !o->Csv)
                    return Fail(status::Usage, "--into merges a CSV; give --csv as well");
                if (const int same = RefuseSameFile(o->Input, o->Output); same != status::Ok)
                    return same;
                // Refusing an existing output comes before the input is read, so nothing is parsed
                // in vain.
                if (const int exists = RefuseExistingDocument(o->Output, o->Force);
                    exists != status::Ok)
                    return exists;
                std::string text;
                // The input is limited to 16 << 20 = 16777216 bytes. A larger file, or any read
                // problem, fails with the problem described.
                if (const InputProblem problem = ReadWholeFile(o->Input, kMaxInputBytes, text);
                    problem != InputProblem::None)
                    return Fail(status::CannotRead,
                                o->Input + ": " + DescribeInputProblem(problem));
                return o->Csv ? ImportCsv(*o, text) : ImportJson(*o, text);
            }};
}
