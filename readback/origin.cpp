#include "readback/origin.h"

#include "document/windows1252.h"
#include "document/zelfile.h"
#include "programming/sha256.h"
#include "radios/boardrecords.h"
#include "readback/imagedecoder.h"

#include <utility>

namespace {

// The log keeps a run's product as "PRODUCT / MODEL" in UTF-8; a model
// number is a part code, so the last separator divides them.
bool SplitProduct(const std::string& text, std::string& product, std::string& model) {
    const std::size_t separator = text.rfind(" / ");
    if (separator == std::string::npos)
        return false;
    const auto name = Utf8ToFieldText(text.substr(0, separator));
    const auto number = Utf8ToFieldText(text.substr(separator + 3));
    if (!name || !number || name->empty() || number->empty())
        return false;
    product = *name;
    model = *number;
    return true;
}

// The run's document, when it can still be read and still makes `image`.
std::unique_ptr<TBoardData> DocumentThatMakes(const std::string& path, const TOptionImage& image) {
    std::unique_ptr<TBoardData> document;
    std::error_code error;
    if (path.empty() || !std::filesystem::is_regular_file(path, error) ||
        LoadDocument(path, document) != ZelResult::Ok)
        return nullptr;
    TOptionImage built{};
    if (BuildImage(built, *document) != buildresult::Ok || built != image)
        return nullptr;
    return document;
}

} // namespace

std::optional<BoardOrigin> FindBoardOrigin(ProgrammingLog& log, const TOptionImage& image,
                                           const std::string& esn) {
    LogFilter filter;
    filter.Esn = esn;
    filter.ImageSha256 = Sha256Hex(image);
    std::optional<LogEntry> last;
    std::optional<LogEntry> named; // the last that names its product
    // The shop's log knows the boards of every bench; this bench's own
    // answers when the shop's cannot.
    log.ForEach(
        filter,
        [&](const LogEntry& run) {
            if (run.ResultCode != 0)
                return;
            last = run;
            std::string product, model;
            if (SplitProduct(run.Product, product, model))
                named = run;
        },
        LogSource::Any);
    // An image file written as it is (a backup put back) names no product;
    // the run that first wrote those bytes from a document does.
    if (!last || !named)
        return std::nullopt;
    BoardOrigin origin;
    origin.Run = *last;
    SplitProduct(named->Product, origin.ProductName, origin.ModelNumber);
    origin.Document = DocumentThatMakes(named->Document, image);
    return origin;
}

std::string DescribeOrigin(const LogEntry& run) {
    const std::string date = run.TimeUtc.substr(0, 10);
    return "programmed from " + run.Document + " on " + date + ", " + run.Port;
}

namespace {

// Puts `what` in place of the finding of `where` that the image does not
// carry.
void Replace(DecodedImage& decoded, std::string_view where, std::string what) {
    for (DecodeFinding& finding : decoded.Findings)
        if (finding.Kind == DecodeFinding::Type::NotCarried && finding.Where == where)
            finding.What = std::move(what);
}

std::string ProductText(const std::string& productName, const std::string& modelNumber) {
    return DocumentTextToUtf8(productName) + " / " + DocumentTextToUtf8(modelNumber);
}

} // namespace

void TakeOrigin(DecodedImage& decoded, const BoardOrigin& origin) {
    TBoardData& document = *decoded.Document;
    document.Product.ProductName.Set(origin.ProductName);
    document.Product.ModelNumber.Set(origin.ModelNumber);
    Replace(decoded, "product",
            ProductText(origin.ProductName, origin.ModelNumber) +
                ", as the programming log says: " + DescribeOrigin(origin.Run));
    if (origin.Document == nullptr)
        return;
    NameSitesAfter(document, *origin.Document);
    document.Product.Password.Set(origin.Document->Product.Password.View());
    const std::string from = "as in " + origin.Run.Document + ", which still makes these bytes";
    Replace(decoded, "sites", "named " + from);
    Replace(decoded, "password", "the document's password, " + from);
}

bool ModelFitsImage(std::string_view modelNumber, const TOptionImage& image) {
    const bool bit =
        (boardmemory::HeaderView<const std::uint8_t>(image.data() + boardmemory::Header)
             .MicrophoneAndModel() &
         boardmemory::header::kModelBeginsWithP) != 0;
    return modelNumber.starts_with('P') == bit;
}

void TakeProduct(DecodedImage& decoded, const std::string& productName,
                 const std::string& modelNumber) {
    decoded.Document->Product.ProductName.Set(productName);
    decoded.Document->Product.ModelNumber.Set(modelNumber);
    Replace(decoded, "product", ProductText(productName, modelNumber) + ", as given");
}

std::vector<std::string> DescribeBoard(const TOptionImage& image,
                                       const std::optional<BoardOrigin>& origin) {
    std::vector<std::string> lines = DescribeBoardContent(image);
    if (origin && lines.size() > 1 && lines[1].starts_with("product:"))
        lines[1] = "product: " + ProductText(origin->ProductName, origin->ModelNumber) + " (" +
                   DescribeOrigin(origin->Run) + ")";
    return lines;
}
