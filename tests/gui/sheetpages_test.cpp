// The configuration sheet on paper: a table that runs onto another page
// repeats its caption and column headings there, no heading or caption ends
// a page, nothing is lost, and every page says "Page N of M".
#include "report/reportwriter.h"
#include "sheet/sheethtml.h"

#include "gui/hosttools.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>

namespace {

namespace fs = std::filesystem;

// A document whose sites hold `channels(site)` channels, and 16 banks.
TBoardData Document(int (*channels)(int site)) {
    // Builds the same 16 sites and 16 banks for every shape; only the channel count per site
    // changes, and it comes from `channels`, which may give 0 and so leave a site with no table
    // rows.
    TBoardData document;
    for (int s = 0; s < 16; ++s) {
        auto site = std::make_unique<TRfSite>();
        site->SetName("Site name " + std::to_string(s + 1));
        for (int c = 0; c < channels(s); ++c) {
            auto channel = std::make_unique<TRfChannel>();
            // Site s, channel c receives at "(400+s).(1000+c)": site 2, channel 5 gives
            // "402.1005". With at most 16 channels the part after the point stays four digits,
            // which is what the row pattern in the test expects.
            channel->RxFrequency.Set(std::to_string(400 + s) + "." + std::to_string(1000 + c));
            channel->TxFrequency.Set(std::to_string(410 + s) + "." + std::to_string(1000 + c));
            site->Channels.Append(channel);
        }
        document.Sites.Append(site);
    }
    for (int b = 0; b < 16; ++b) {
        auto bank = std::make_unique<TBankData>();
        bank->Name.Set("Bank " + std::to_string(b + 1));
        document.Banks.Append(bank);
    }
    return document;
}

// The pages of the PDF as pdftotext lays them out, lines without blanks at
// their ends, empty lines dropped.
std::vector<std::vector<std::string>> Pages(const TBoardData& document, const std::string& name) {
    // Each shape gets its own file name, so one shape's PDF or text never overwrites another's.
    const fs::path pdf = fs::path(testing::TempDir()) / (name + ".pdf");
    const QByteArray bytes =
        ReportPdf(ConfigurationSheetHtml(document, {"pages.zel", "today", std::nullopt}));
    // The temporary stream is closed at the end of this statement, so the whole PDF is on disk
    // before pdftotext reads it.
    std::ofstream(pdf, std::ios::binary).write(bytes.constData(), bytes.size());
    const QString pdfName = QString::fromStdString(pdf.string());
    const QString text = pdfName + QStringLiteral(".txt");
    // If the tool fails, the text is empty, Pages returns no pages, and the test's ASSERT_GT on
    // the page count fails.
    const std::string all =
        guitest::RunHostTool(
            QStringLiteral("pdftotext"),
            {QStringLiteral("-layout"), guitest::HostPath(pdfName), guitest::HostPath(text)}, text)
            .value_or("");
    // Pages start with one; each form feed that pdftotext writes between pages opens the next.
    std::vector<std::vector<std::string>> pages(1);
    std::istringstream lines(all);
    std::string line;
    while (std::getline(lines, line)) {
        // One line can hold several form feeds. "abc\fdef" puts "abc" on the current page, opens a
        // new page and carries "def" on to it.
        for (std::size_t feed; (feed = line.find('\f')) != std::string::npos;) {
            if (!line.substr(0, feed).empty())
                pages.back().push_back(line.substr(0, feed));
            pages.emplace_back();
            line.erase(0, feed + 1);
        }
        // For a line of only spaces, find_last_not_of gives npos, npos + 1 wraps to 0, and the
        // whole line is erased.
        line.erase(line.find_last_not_of(' ') + 1);
        line.erase(0, line.find_first_not_of(' ') == std::string::npos
                          ? line.size()
                          : line.find_first_not_of(' '));
        if (!line.empty())
            pages.back().push_back(line);
    }
    // Text that ends with a form feed leaves an empty last page, which is dropped here.
    while (!pages.empty() && pages.back().empty())
        pages.pop_back();
    return pages;
}

// regex_search can match anywhere in the line, so patterns anchor with ^ where they must.
bool Matches(const std::string& line, const char* pattern) {
    return std::regex_search(line, std::regex(pattern));
}

} // namespace

TEST(SheetPages, TablesRepeatTheirHeadingsAndNoHeadingEndsAPage) {
    // Four shapes: 16 channels at every site; (site*7)%17, where site 0 gives 0 and site 1 gives
    // 7; 16 at every third site and 1 elsewhere; and 15 falling to 0.
    int (*const shapes[])(int) = {
        [](int) { return 16; },
        [](int site) { return (site * 7) % 17; },
        [](int site) { return site % 3 == 0 ? 16 : 1; },
        [](int site) { return 15 - site; },
    };
    // These are the lines that open a section or table, or head its columns. None of them may be
    // the last line of content before the footer.
    const char* const heading = "^(Site \\d+: |Channel +Receive|RF Sites$|Channel Banks$|Position "
                                "\\d+: |Speed Dial$|Product$|General$)";
    if (!guitest::kHostToolsReachable)
        GTEST_SKIP() << "pdftotext lays the pages out; scripts/windows-check reads the sheet "
                        "made under Wine";
    for (std::size_t shape = 0; shape < std::size(shapes); ++shape) {
        const TBoardData document = Document(shapes[shape]);
        const auto pages = Pages(document, "sheet-" + std::to_string(shape));
        // More than two pages make sure tables must run across page breaks.
        ASSERT_GT(pages.size(), 2u);
        int rows = 0;
        for (std::size_t p = 0; p < pages.size(); ++p) {
            const auto& page = pages[p];
            const std::string where =
                "shape " + std::to_string(shape) + ", page " + std::to_string(p + 1);
            ASSERT_GE(page.size(), 2u) << where;
            // The page total is the number of pages pdftotext produced, so a wrong "of M" shows up
            // here.
            EXPECT_EQ(page.back(),
                      "Page " + std::to_string(p + 1) + " of " + std::to_string(pages.size()))
                << where;
            // The second-last line is the last content line above the footer.
            EXPECT_FALSE(Matches(page[page.size() - 2], heading))
                << where << " ends with the heading \"" << page[page.size() - 2] << "\"";
            // These flags reset on every page, so a row counts as placed only if its caption and
            // column headings appear above it on that same page.
            bool columns = false;
            bool caption = false;
            for (const auto& line : page) {
                caption = caption || Matches(line, "^(Site|Position) \\d+: ");
                columns = columns || Matches(line, "^Channel +Receive");
                // A channel row is its number followed by a receive frequency of the form
                // 4dd.1ddd.
                if (Matches(line, "^\\d+ +4\\d\\d\\.1\\d\\d\\d ")) {
                    ++rows;
                    EXPECT_TRUE(caption && columns)
                        << where << ": \"" << line << "\" without its site and headings above";
                }
                if (Matches(line, "^System ID ")) {
                    EXPECT_TRUE(caption) << where << ": a bank's fields without its position";
                }
            }
        }
        // Rows equal to the channel total means no channel was lost or printed twice across pages.
        int channels = 0;
        for (const auto& site : document.Sites)
            channels += site->Channels.Count();
        EXPECT_EQ(rows, channels) << "shape " << shape << ": every channel is printed once";
    }
}
