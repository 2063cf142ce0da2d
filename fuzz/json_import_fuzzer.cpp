// Any JSON given to zeltool's import: either an error naming a path, or a
// document the file format holds, which exports and imports back to itself.
#include "exchange/documentjson.h"
#include "programming/image.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto json = nlohmann::json::parse(data, data + size, nullptr, false);
    if (json.is_discarded())
        return 0;
    TBoardData document;
    document.Product.Password.Set("before");
    const auto error = DocumentFromJson(json, document);
    if (error) {
        if (error->Path.empty() || error->Path[0] != '/' || error->Rule.empty() ||
            document.Product.Password.View() != "before")
            std::abort();
        return 0;
    }
    for (const auto& bank : document.Banks)
        if (bank->Site != nullptr && document.Sites.Find(bank->Site) < 0)
            std::abort();
    TBoardData again;
    if (DocumentFromJson(DocumentToJson(document), again) ||
        DocumentToJson(again) != DocumentToJson(document))
        std::abort();
    TOptionImage image;
    BuildImage(image, document);
    return 0;
}
