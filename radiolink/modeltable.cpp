/*
 * Builds the table of supported radio pairs: the two built-in rows first, then the rows parsed
 * from each model list file, in the order ModelListFiles gives. ParseModelList turns a list's text
 * into rows and drops lines it cannot use. LookupModel then grades a product and model pair
 * against the finished table. A list that is missing or cannot be read adds nothing, so the
 * built-in rows are always there.
 */
#include "radiolink/modeltable.h"

#include "platform/inputfile.h"
#include "platform/paths.h"
#include "radios/builtin.h"

#include <cstdlib>
#include <filesystem>

namespace tarvo {

namespace {

// Strips spaces, tabs and carriage returns from both ends, so lines with Windows line ends parse
// too; " ab\r" gives "ab", and an all-blank text gives an empty view.
std::string_view Trim(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos)
        return {};
    const auto last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

// The directory of tarvoDLL: the table is read there also by programs that
// link this code themselves (to list the radios), not only by the library.
std::filesystem::path LibraryDirectory() {
    // When FindExport does not find TarvoDllInit, the address of LoadModelTable stands in, so the
    // folder is that of whichever binary holds this code.
    const void* address = FindExport("TarvoDllInit");
    if (address == nullptr)
        address = reinterpret_cast<const void*>(&LoadModelTable);
    return FolderOfCode(address);
}

void AppendModelList(const std::filesystem::path& file, std::vector<TModelEntry>& table) {
    // A shop's list of radios: a few lines; a FIFO or device in its place
    // is passed over rather than waited on.
    std::string text;
    // Any problem reading the file leaves the table as it was; no rows of that file are added.
    if (ReadWholeFile(file, 1 << 20, text) != InputProblem::None)
        return;
    for (auto& entry : ParseModelList(text))
        table.push_back(std::move(entry));
}

} // namespace

std::vector<TModelEntry> ParseModelList(std::string_view text) {
    std::vector<TModelEntry> rows;
    while (!text.empty()) {
        const auto end = text.find('\n');
        std::string_view line = Trim(text.substr(0, end));
        // A last line without a newline gives npos: substr takes the rest, and text is emptied so
        // the loop ends.
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        if (line.empty() || line.front() == '#')
            continue;
        // Only the first comma splits the line: "A,B,C" gives model "B,C", which the check below
        // drops.
        const auto comma = line.find(',');
        if (comma == std::string_view::npos)
            continue;
        const auto product = Trim(line.substr(0, comma));
        const auto model = Trim(line.substr(comma + 1));
        // A product of 10 characters or a model of 15 drops the whole line rather than being cut
        // short.
        if (product.empty() || model.empty() || product.size() > 9 || model.size() > 14 ||
            model.find(',') != std::string_view::npos)
            continue;
        rows.push_back({std::string(product), std::string(model)});
    }
    return rows;
}

std::vector<ModelListFile> ModelListFiles() {
    std::vector<ModelListFile> files;
    // An empty folder is passed over, so the list may hold fewer than three files.
    for (const auto& [place, folder] :
         {std::pair<const char*, std::filesystem::path>{"beside the library", LibraryDirectory()},
          {"the machine's", MachineConfigDirectory()},
          {"the user's", UserConfigDirectory()}})
        if (!folder.empty())
            files.push_back({place, folder / kModelListName});
    return files;
}

std::vector<TModelEntry> LoadModelTable() {
    std::vector<TModelEntry> table = {
        {std::string(radios::kMobile.ProductName), std::string(radios::kMobile.ModelNumber)},
        {std::string(radios::kPortable.ProductName), std::string(radios::kPortable.ModelNumber)},
    };
    for (const ModelListFile& list : ModelListFiles())
        AppendModelList(list.File, table);
    return table;
}

int LookupModel(const std::vector<TModelEntry>& table, std::string_view productName,
                std::string_view modelNumber) {
    // The exact pair is looked for first; only when none matches does the second pass tell a known
    // product from an unknown one.
    for (const auto& row : table)
        if (row.ProductName == productName && row.ModelNumber == modelNumber)
            return lookup::Known;
    for (const auto& row : table)
        if (row.ProductName == productName)
            return lookup::OtherModel;
    return lookup::UnknownProduct;
}

} // namespace tarvo
