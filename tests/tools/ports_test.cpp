// zeltool ports: what each of COM1..COM4 maps to, and whether it can work.
#include "tools/zeltool_support.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace zeltooltest;

TEST(Zeltool, PortsChecksEveryMapping) {
    // Environment() with no port number gives the TARVO_COM2 mapping, which the checks below
    // expect as ok.
    Simulator simulator({});
    const Outcome outcome = Zeltool("ports", simulator.Environment() +
                                                 " TARVO_COM1=sim:fault=bogus TARVO_COM3=/dev/null"
                                                 " TARVO_COM4=/dev/nonexistent:dtr=off");
    // Three of the four mappings fail (an unknown fault kind, /dev/null is not a terminal, a
    // missing device), so the command exits 2.
    EXPECT_EQ(outcome.status, 2) << outcome.output;
    for (const char* line :
         {"COM1 -> built-in simulator (fault=bogus)  (TARVO_COM1): fault: unknown kind",
          "(TARVO_COM2): ok", "COM3 -> /dev/null  (TARVO_COM3): is not a terminal",
          "(TARVO_COM4): cannot be found"})
        EXPECT_NE(outcome.output.find(line), std::string::npos) << line << "\n" << outcome.output;
    // With every port mapped to the simulator, each check passes and the status is 0.
    EXPECT_EQ(
        Zeltool("ports", simulator.Environment() + " TARVO_COM1=sim TARVO_COM3=sim TARVO_COM4=sim")
            .status,
        0);
    // The user's port map names its file as the source of a mapping.
    const fs::path config = Temp("ports-config");
    fs::create_directories(config / "quarvelin");
    // The file uses the same COMn=value form as the TARVO_COMn variables.
    std::ofstream(config / "quarvelin" / "ports") << "COM4=sim:esn=MAPPED0004\n";
    // No TARVO_COM4 is set here, so the mapping shown is the file's, named by its path.
    const Outcome mapped = Zeltool("ports", "XDG_CONFIG_HOME=" + config.string());
    EXPECT_NE(mapped.output.find("COM4 -> built-in simulator (esn=MAPPED0004)  (" +
                                 (config / "quarvelin" / "ports").string() + "): ok"),
              std::string::npos)
        << mapped.output;
}

// zeltool config names the file each setting came from: a user's line wins
// over the machine's key by key, and a key neither sets says so.
TEST(ZeltoolConfig, EachSettingNamesTheFileItCameFrom) {
    const fs::path root = Temp("config-sources");
    // Clearing the root keeps files from an earlier run, such as the user's preferences removed
    // below, from changing the result.
    fs::remove_all(root);
    fs::create_directories(root / "etc");
    fs::create_directories(root / "user" / "quarvelin");
    const fs::path machine = root / "etc" / "preferences";
    const fs::path user = root / "user" / "quarvelin" / "preferences";
    // The shop-log value holds '=' itself; only the first '=' splits key from value, as the
    // expected output shows.
    std::ofstream(machine) << "backup-folder=/srv/board-backups\nshop-log=host=shop dbname=runs\n";
    // Two lines, so config reports 2 radio(s).
    std::ofstream(root / "etc" / "tarvo-models.txt") << "KX811,TQR81\nKX812,TQR82\n";
    const std::string environment = "QUARVELIN_MACHINE_CONFIG=" + (root / "etc").string() +
                                    " XDG_CONFIG_HOME=" + (root / "user").string() +
                                    " TARVO_COM2=sim:esn=CONFIG0002";
    // The user sets only shop-log, so backup-folder still comes from the machine's file.
    std::ofstream(user) << "shop-log=dbname=mine\n";
    Outcome outcome = Zeltool("config", environment);
    EXPECT_EQ(outcome.status, 0) << outcome.output;
    for (const std::string& line :
         {"backup-folder = /srv/board-backups  (" + machine.string() + ")",
          "shop-log = dbname=mine  (" + user.string() + ")",
          "the machine's: " + (root / "etc" / "tarvo-models.txt").string() + "  (2 radio(s))",
          "the user's: " + (root / "user" / "quarvelin" / "tarvo-models.txt").string() + "  (none)",
          std::string("COM2 -> built-in simulator (esn=CONFIG0002)  (TARVO_COM2)")})
        EXPECT_NE(outcome.output.find(line), std::string::npos) << line << "\n" << outcome.output;
    // Without the user's line the machine's holds.
    fs::remove(user);
    outcome = Zeltool("config", environment);
    EXPECT_NE(outcome.output.find("shop-log = host=shop dbname=runs  (" + machine.string() + ")"),
              std::string::npos)
        << outcome.output;
    // The user's file is still named after removal, marked (none).
    EXPECT_NE(outcome.output.find("user:    " + user.string() + " (none)"), std::string::npos)
        << outcome.output;
}
