/*
 * Compares two documents and lists each difference as one line of text, "where: what from → to".
 * Differ walks the product, general settings, speed dial, sites with their channels, and banks in
 * that order, appending to one line list that Run hands back. Sites, channels and banks are paired
 * by position, never by name, and anything present in only one document gets an "only in the
 * first" or "only in the second" line. DiffImageContent decodes two option images, can name their
 * sites after a reference document, and diffs the results in ImageContent scope, which is not
 * Everything, so password and site-name lines are left out.
 */
#include "readback/documentdiff.h"

#include "description/fieldwords.h"
#include "document/windows1252.h"
#include "resources/stringtable.h"

#include <algorithm>
#include <type_traits>

namespace {

// Document texts are shown in UTF-8, their control characters visible, so
// that a name cannot fake a line of the list.
std::string Utf8(std::string_view text) {
    return DocumentTextForPeople(text);
}
// Values as the diff names them.
const fields::Words kDiffWords{"on", "off", "(none)", Utf8};
// An empty speed-dial number shows as the diff's empty word, so clearing a number reads "→ (none)"
// rather than ending in a blank.
std::string Shown(std::string_view text) {
    return text.empty() ? std::string(kDiffWords.Empty) : Utf8(text);
}

class Differ {
  public:
    Differ(const TBoardData& a, const TBoardData& b, DiffScope scope)
        : a_(a), b_(b), scope_(scope) {}

    // The order of these calls is the order of the lines. Run moves lines_ out, so one Differ
    // yields its lines once; DiffDocuments builds a new one for each call.
    std::vector<std::string> Run() {
        Product();
        General();
        SpeedDial();
        Sites();
        Banks();
        return std::move(lines_);
    }

  private:
    // The shown texts are compared, not the raw values, so two values that render the same words
    // produce no line.
    void Line(const std::string& where, const std::string& what, const std::string& from,
              const std::string& to) {
        if (from != to)
            lines_.push_back(where + ": " + what + " " + from + fields::kChangeArrow + to);
    }

    // One line for each described field that differs.
    template <typename Record>
    void Fields(const std::string& where, const std::vector<fields::Field<Record>>& list,
                const Record& x, const Record& y) {
        for (const auto& field : list)
            Line(where, field.Label, Value(field, x, a_), Value(field, y, b_));
    }

    // A field's words; a bank's site with its position in the document.
    template <typename Record>
    static std::string Value(const fields::Field<Record>& field, const Record& record,
                             const TBoardData& document) {
        // For a bank, the site field is looked up by SiteOf in each record's own document, because
        // the bank's site is found among that document's sites. Every other field is worded by
        // fields::Said with the diff's words.
        if constexpr (std::is_same_v<Record, TBankData>)
            if (field.Type == fields::Kind::Site)
                return SiteOf(document, record);
        return fields::Said(field, record, kDiffWords);
    }

    void Product() {
        const auto pair = [](const TProductData& p) {
            return Utf8(p.ProductName.View()) + " / " + Utf8(p.ModelNumber.View());
        };
        Line("product", "radio", pair(a_.Product), pair(b_.Product));
        // The password is never printed, only that it changed, and only in Everything scope.
        if (scope_ == DiffScope::Everything && a_.Product.Password != b_.Product.Password)
            lines_.push_back("product: password changed");
    }

    void General() { Fields("general", fields::GeneralFields(), a_.Global, b_.Global); }

    void SpeedDial() {
        // Every location is compared, empty or not, and the route is compared as its number.
        for (std::size_t i = 0; i < TSdData::kLocations; ++i) {
            const std::string where = "speed dial " + std::to_string(i);
            Line(where, "number", Shown(a_.SpeedDial.Number[i].View()),
                 Shown(b_.SpeedDial.Number[i].View()));
            Line(where, "route", std::to_string(a_.SpeedDial.Route[i]),
                 std::to_string(b_.SpeedDial.Route[i]));
        }
    }

    static std::string SiteLabel(const TBoardData& d, int position) {
        return "site " + Utf8(d.Sites[position].Name.View());
    }

    void Sites() {
        // Sites pair up to the shorter count. With 3 sites against 2, site 3 of the first gets one
        // "only in the first (n channels)" line and no per-channel lines.
        const int common = std::min(a_.Sites.Count(), b_.Sites.Count());
        for (int s = 0; s < common; ++s) {
            const TRfSite& x = a_.Sites[s];
            const TRfSite& y = b_.Sites[s];
            // A pair is labelled with the first document's site name. The names themselves are
            // compared only in Everything scope.
            const std::string where = SiteLabel(a_, s);
            if (scope_ == DiffScope::Everything)
                Line(where, "name", Utf8(x.Name.View()), Utf8(y.Name.View()));
            // Channels pair by position within the site and are numbered from 1 in the lines.
            const int channels = std::min(x.Channels.Count(), y.Channels.Count());
            for (int c = 0; c < channels; ++c)
                Channel(where + ", channel " + std::to_string(c + 1), x.Channels[c], y.Channels[c]);
            for (int c = channels; c < x.Channels.Count(); ++c)
                lines_.push_back(where + ", channel " + std::to_string(c + 1) +
                                 ": only in the first (" + x.Channels[c].GetDisplayText() + ")");
            for (int c = channels; c < y.Channels.Count(); ++c)
                lines_.push_back(where + ", channel " + std::to_string(c + 1) +
                                 ": only in the second (" + y.Channels[c].GetDisplayText() + ")");
        }
        for (int s = common; s < a_.Sites.Count(); ++s)
            lines_.push_back(SiteLabel(a_, s) + ": only in the first (" +
                             std::to_string(a_.Sites[s].Channels.Count()) + " channels)");
        for (int s = common; s < b_.Sites.Count(); ++s)
            lines_.push_back(SiteLabel(b_, s) + ": only in the second (" +
                             std::to_string(b_.Sites[s].Channels.Count()) + " channels)");
    }

    void Channel(const std::string& where, const TRfChannel& x, const TRfChannel& y) {
        Fields(where, fields::ChannelFields(), x, y);
    }

    static std::string BankLabel(const TBankData& bank, int position) {
        // Banks are numbered from 1 in the text, and the name is added only when the bank has one.
        // A paired bank is labelled with the first document's name.
        std::string label = "bank " + std::to_string(position + 1);
        if (!bank.Name.Empty())
            label += " (" + Utf8(bank.Name.View()) + ")";
        return label;
    }

    // A bank's site by position and name: documents are compared position
    // by position, and the name says which site it is.
    static std::string SiteOf(const TBoardData& d, const TBankData& bank) {
        const int position = d.Sites.Find(bank.Site);
        // A negative position means the bank's site is not among this document's sites.
        if (position < 0)
            return "(none)";
        return Utf8(d.Sites[position].Name.View()) + " (site " + std::to_string(position + 1) + ")";
    }

    void Banks() {
        const int common = std::min(a_.Banks.Count(), b_.Banks.Count());
        for (int i = 0; i < common; ++i)
            Fields(BankLabel(a_.Banks[i], i), fields::BankFields(), a_.Banks[i], b_.Banks[i]);
        for (int i = common; i < a_.Banks.Count(); ++i)
            lines_.push_back(BankLabel(a_.Banks[i], i) + ": only in the first");
        for (int i = common; i < b_.Banks.Count(); ++i)
            lines_.push_back(BankLabel(b_.Banks[i], i) + ": only in the second");
    }

    const TBoardData& a_;
    const TBoardData& b_;
    DiffScope scope_;
    std::vector<std::string> lines_;
};

} // namespace

std::vector<std::string> DiffDocuments(const TBoardData& a, const TBoardData& b, DiffScope scope) {
    return Differ(a, b, scope).Run();
}

ImageContentDiff DiffImageContent(const TOptionImage& a, const TOptionImage& b,
                                  const TBoardData* names) {
    // The byte comparison from CompareImages is kept beside the field lines. DecodeImage always
    // gives each side a Document, so dereferencing it below is sound.
    ImageContentDiff diff{DecodeImage(a), DecodeImage(b), {}, CompareImages(a, b)};
    if (names != nullptr) {
        // Both decodes are named from the same reference document, so matching banks show matching
        // site names in SiteOf.
        NameSitesAfter(*diff.First.Document, *names);
        NameSitesAfter(*diff.Second.Document, *names);
    }
    diff.Fields =
        DiffDocuments(*diff.First.Document, *diff.Second.Document, DiffScope::ImageContent);
    return diff;
}
