/*
 * Tests the radio model list: parsing product and model rows out of text, looking up a product and
 * model pair in a table, and loading a table that joins the built-in radios with list files.
 * Parsing and lookup take their input straight from strings and vectors. Loading is steered to
 * temporary folders through ConfigHome and the QUARVELIN_MACHINE_CONFIG variable. The FIFO case is
 * built only where mkfifo exists.
 */
#include "radiolink/modeltable.h"

#include "support/environment.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#ifndef _WIN32
#include <sys/stat.h>
#endif

using tarvo::LookupModel;
using tarvo::ParseModelList;

TEST(ModelList, ParsesRowsAndSkipsWhatIsNotARow) {
    // Of these ten lines only two are rows: the comment, the blank line, the line without a comma,
    // the empty name, the empty model, the too-long name, the too-long model and the three-field
    // line are all dropped, while the CRLF ending and the spaces around "KP740,TQP1" are trimmed.
    const auto rows = ParseModelList("# shop radios\n"
                                     "\n"
                                     "KX730, TQR51VBL2XC7PD\r\n"
                                     "no comma here\n"
                                     ",TQR1\n"
                                     "KX731,\n"
                                     "TOOLONGNAME,TQR1\n"
                                     "KX732,TQR4123456789012\n"
                                     "KX733,A,B\n"
                                     "  KP740,TQP1  ");
    // Two rows out of ten shows that every dropped line was skipped quietly rather than failing
    // the whole parse.
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].ProductName, "KX730");
    EXPECT_EQ(rows[0].ModelNumber, "TQR51VBL2XC7PD");
    EXPECT_EQ(rows[1].ProductName, "KP740");
    EXPECT_EQ(rows[1].ModelNumber, "TQP1");
}

TEST(ModelList, LookupIsExactAndCaseSensitive) {
    const std::vector<tarvo::TModelEntry> table = {
        {"KX720", "TQR41VBL2XC7PD"}, {"KP720", "TQP41VDK2XC3PD"}, {"KP720", "TQP99"}};
    // A listed pair gives 0, even when the product appears twice with different models, as KP720
    // does here.
    EXPECT_EQ(LookupModel(table, "KP720", "TQP41VDK2XC3PD"), 0);
    EXPECT_EQ(LookupModel(table, "KP720", "TQP99"), 0);
    // The product is listed but never with this model, so the answer is 2; a model differing only
    // in case counts the same way.
    EXPECT_EQ(LookupModel(table, "KP720", "TQR41VBL2XC7PD"), 2);
    EXPECT_EQ(LookupModel(table, "KP720", "tqp41vdk2xc3pd"), 2);
    // A product that is not listed gives 1, whatever the model; the product match is
    // case-sensitive too, and empty strings match nothing.
    EXPECT_EQ(LookupModel(table, "kp720", "TQP41VDK2XC3PD"), 1);
    EXPECT_EQ(LookupModel(table, "", ""), 1);
}

// The shop's list in the user's configuration folder adds its radios; a
// FIFO in its place is passed over, not waited on.
TEST(ModelList, TheShopsListIsReadOnlyFromARegularFile) {
    const auto config = std::filesystem::path(testing::TempDir()) / "models-config";
    std::filesystem::remove_all(config);
    std::filesystem::create_directories(config / "quarvelin");
    // ConfigHome points the user's configuration folder at the temporary one for the length of the
    // test, so LoadModelTable finds the list under its quarvelin subfolder.
    ConfigHome home(config);
    const auto list = config / "quarvelin" / "tarvo-models.txt";
    std::ofstream(list) << "KX799,TQR99\n";
    EXPECT_EQ(LookupModel(tarvo::LoadModelTable(), "KX799", "TQR99"), tarvo::lookup::Known);
#ifndef _WIN32 // FIFOs are POSIX's
    std::filesystem::remove(list);
    // With a FIFO standing where the list was, LoadModelTable must pass it over and return; if it
    // opened the FIFO it would wait forever for a writer.
    ASSERT_EQ(::mkfifo(list.c_str(), 0600), 0);
    const auto table = tarvo::LoadModelTable();
    EXPECT_EQ(LookupModel(table, "KX799", "TQR99"), tarvo::lookup::UnknownProduct);
    EXPECT_EQ(LookupModel(table, "KX720", "TQR41VBL2XC7PD"), tarvo::lookup::Known)
        << "the built-in radios stay";
#endif
}

// A machine's list gives every user of it its radios; a user's own list adds
// to it.
TEST(ModelList, TheMachinesListIsReadForEveryUser) {
    const auto root = std::filesystem::path(testing::TempDir()) / "models-machine";
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root / "etc");
    std::filesystem::create_directories(root / "user" / "quarvelin");
    std::ofstream(root / "etc" / "tarvo-models.txt") << "KX811,TQR81\n";
    std::ofstream(root / "user" / "quarvelin" / "tarvo-models.txt") << "KX822,TQR82\n";
    // The machine folder and the user folder are both set, so the table holds the rows of both
    // files and neither replaces the other.
    ScopedEnv machine("QUARVELIN_MACHINE_CONFIG", (root / "etc").string());
    ConfigHome home(root / "user");
    const auto table = tarvo::LoadModelTable();
    EXPECT_EQ(LookupModel(table, "KX811", "TQR81"), tarvo::lookup::Known);
    EXPECT_EQ(LookupModel(table, "KX822", "TQR82"), tarvo::lookup::Known);
}
