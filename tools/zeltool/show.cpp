// zeltool show: a readable summary of a document.
#include "description/fieldwords.h"
#include "tools/zeltool/commands.h"
#include "tools/zeltool/common.h"

#include <iostream>
#include <memory>

namespace {

// Values as the summary shows them.
const fields::Words kSummary{"yes", "no", "-", Utf8};

// An action as one phrase: "Group 1234", "Connect 5550142", "None".
std::string ActionText(std::int32_t action, const TText<8>& pagingCode, std::string_view number) {
    // Only Group and Connect carry text: Group shows the paging code and Connect shows the number.
    // Any other action code prints "None".
    if (action == buttons::Group)
        return "Group " + Utf8(pagingCode.View());
    if (action == buttons::Connect)
        return "Connect " + Utf8(number);
    return "None";
}

// Sections are written in a fixed order: product, general options, speed dial, RF sites with their
// channels, then channel banks.
void Show(const TBoardData& d, std::ostream& out) {
    // The password itself is never printed; a non-empty one only adds "(password protected)".
    out << "Product: " << Utf8(d.Product.ProductName.View()) << " / "
        << Utf8(d.Product.ModelNumber.View())
        << (d.Product.Password.Empty() ? "" : "  (password protected)") << "\n";
    out << "Options:\n";
    for (const auto& field : fields::GeneralFields())
        out << "  " << fields::Capitalized(field.Label) << ": "
            << fields::Said(field, d.Global, kSummary) << "\n";
    out << "Speed dial:\n";
    // Empty speed-dial locations are skipped, and indices stay 0-based, so location 3 prints as "
    // 3: ..." with its route.
    for (int i = 0; i < TSdData::kLocations; ++i)
        if (!d.SpeedDial.Number[i].Empty())
            out << "  " << i << ": " << Utf8(d.SpeedDial.Number[i].View()) << "  route "
                << d.SpeedDial.Route[i] << "\n";
    out << "RF sites (" << d.Sites.Count() << "):\n";
    for (const auto& site : d.Sites) {
        out << "  " << Utf8(site->Name.View()) << " (" << site->Channels.Count() << " channels)\n";
        for (const auto& channel : site->Channels)
            out << "    " << Utf8(channel->GetDisplayText()) << "\n";
    }
    out << "Channel banks (" << d.Banks.Count() << "):\n";
    // Positions are shown 1-based, so Banks[0] prints as "Position 1".
    for (int i = 0; i < d.Banks.Count(); ++i) {
        const TBankData& b = d.Banks[i];
        out << "  Position " << i + 1 << ": " << Utf8(b.Name.View()) << "  site "
            << (b.Site != nullptr ? Utf8(b.Site->Name.View()) : std::string("(none)"))
            << "  address " << (b.SystemId.Empty() ? "-" : Utf8(b.SystemId.View())) << "/"
            << (b.PagingCode.Empty() ? "-" : Utf8(b.PagingCode.View())) << "  PTT "
            << ActionText(buttons::PttAction(b), b.PttPagingCode, b.PttNumber.View()) << "  button "
            << ActionText(buttons::ButtonAction(b), b.ButtonPagingCode, b.ButtonNumber.View())
            << (b.ReceiveGroups.Empty() ? "" : "  groups " + Utf8(b.ReceiveGroups.View())) << "\n";
    }
}

} // namespace

Command AddShow(CLI::App& tool) {
    struct Options {
        std::string File;
        PasswordGate Gate;
    };
    auto o = std::make_shared<Options>();
    auto* command = tool.add_subcommand("show", "Print a readable summary of a document");
    command->add_option("FILE", o->File, "Document")->required();
    o->Gate.AddOption(command);
    return {command, [o] {
                std::unique_ptr<TBoardData> document;
                // The document has to load and pass the password gate before any line is printed.
                if (const int loaded = LoadUnlocked(o->File, document, o->Gate);
                    loaded != status::Ok)
                    return loaded;
                Show(*document, std::cout);
                return status::Ok;
            }};
}
