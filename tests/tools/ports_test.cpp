// zeltool ports: what each of COM1..COM4 maps to, and whether it can work.
#include "tools/zeltool_support.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace zeltooltest;

TEST(Zeltool, PortsChecksEveryMapping) {
    Simulator simulator({});
    const Outcome outcome = Zeltool("ports", simulator.Environment() +
                                                 " TARVO_COM1=sim:fault=bogus TARVO_COM3=/dev/null"
                                                 " TARVO_COM4=/dev/nonexistent:dtr=off");
    EXPECT_EQ(outcome.status, 2) << outcome.output;
    for (const char* line :
         {"COM1 -> built-in simulator (fault=bogus)  (TARVO_COM1): fault: unknown kind",
          "(TARVO_COM2): ok", "COM3 -> /dev/null  (TARVO_COM3): is not a terminal",
          "(TARVO_COM4): cannot be found"})
        EXPECT_NE(outcome.output.find(line), std::string::npos) << line << "\n" << outcome.output;
    EXPECT_EQ(
        Zeltool("ports", simulator.Environment() + " TARVO_COM1=sim TARVO_COM3=sim TARVO_COM4=sim")
            .status,
        0);
    // The user's port map names its file as the source of a mapping.
    const fs::path config = Temp("ports-config");
    fs::create_directories(config / "quarvelin");
    std::ofstream(config / "quarvelin" / "ports") << "COM4=sim:esn=MAPPED0004\n";
    const Outcome mapped = Zeltool("ports", "XDG_CONFIG_HOME=" + config.string());
    EXPECT_NE(mapped.output.find("COM4 -> built-in simulator (esn=MAPPED0004)  (" +
                                 (config / "quarvelin" / "ports").string() + "): ok"),
              std::string::npos)
        << mapped.output;
}
