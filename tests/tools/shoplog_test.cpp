// Several benches and one shop's log on a real PostgreSQL server, as a shop
// runs them: fleets on two benches at once, the server stopped while a fleet
// sends its runs, and a connection string that leads nowhere.
#include "support/postgres.h"
#include "tools/zeltool_support.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>

using namespace zeltooltest;

namespace {

// A bench of its own: its user's configuration (the preferences naming the
// shop's log) and data (its own log) apart from every other bench's.
struct Bench {
    Bench(const std::string& name, const std::string& shopLog) : root(Temp(name)) {
        fs::remove_all(root);
        fs::create_directories(root / "config" / "quarvelin");
        fs::create_directories(root / "data");
        std::ofstream(root / "config" / "quarvelin" / "preferences")
            << "shop-log=" << shopLog << "\n";
    }
    // The bench's variables, then `more` (its ports).
    std::string Environment(const std::string& more = "") const {
        return "XDG_CONFIG_HOME=" + (root / "config").string() +
               " XDG_DATA_HOME=" + (root / "data").string() + " " + more;
    }
    fs::path root;
};

// COM1..COM4 on simulators answering ESNs that start with `prefix`.
std::string FourBoards(const std::string& prefix) {
    std::string ports;
    for (int port = 1; port <= 4; ++port)
        ports +=
            "TARVO_COM" + std::to_string(port) + "=sim:esn=" + prefix + std::to_string(port) + " ";
    return ports;
}

const std::string kFleet = "program " + kDemo + " --port 1 --port 2 --port 3 --port 4 --verify";

// How often `what` stands in `text`.
std::size_t Count(const std::string& text, const std::string& what) {
    std::size_t count = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++count;
    return count;
}

// Waits (a minute at most) until `done` says so.
bool Within(const std::function<bool()>& done) {
    for (int i = 0; i < 600; ++i) {
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

} // namespace

TEST(ZeltoolShopLog, TwoBenchesRunFleetsAtOnceAndEveryRowIsThereOnce) {
    PostgresServer server;
    ASSERT_EQ(server.Problem(), "");
    const Bench first("shop-bench-1", server.ConnInfo());
    const Bench second("shop-bench-2", server.ConnInfo());
    // The second bench's COM1 board keeps its memory, to be read on the
    // first bench later.
    const fs::path kept = first.root / "kept.sim";
    const std::string zeltool = ProgramBesideThisOne("zeltool");
    const Outcome both =
        Shell("(" + first.Environment(FourBoards("BENCHA000")) + zeltool + " " + kFleet + " >" +
              (first.root / "out").string() + " 2>&1; echo $? >" +
              (first.root / "status").string() + ") & (" +
              second.Environment(FourBoards("BENCHB000") +
                                 "TARVO_COM1=sim:esn=BENCHB0001,memory=" + kept.string() + " ") +
              zeltool + " " + kFleet + " >" + (second.root / "out").string() + " 2>&1; echo $? >" +
              (second.root / "status").string() + ") & wait");
    ASSERT_EQ(both.status, 0) << both.output;
    for (const Bench* bench : {&first, &second})
        EXPECT_EQ(Text(bench->root / "status"), "0\n") << Text(bench->root / "out");

    EXPECT_EQ(server.Sql("SELECT count(*), count(DISTINCT uid), count(*) FILTER (WHERE"
                         " result_code = 0 AND verify = 'verified') FROM programming_runs"),
              "8|8|8\n");
    // Each bench lists the shop's runs, every bench's; its own with --local.
    const Outcome shop = Zeltool("log --csv", first.Environment());
    EXPECT_EQ(shop.status, 0) << shop.output;
    EXPECT_EQ(Count(shop.output, "\n"), 9u) << shop.output;
    EXPECT_EQ(Count(shop.output, "esn=BENCHB000"), 4u) << shop.output;
    const Outcome local = Zeltool("log --local --csv", first.Environment());
    EXPECT_EQ(Count(local.output, "\n"), 5u) << local.output;
    EXPECT_EQ(Count(local.output, "esn=BENCHB000"), 0u) << local.output;
    // A board programmed on the second bench is known on the first.
    const Outcome detect =
        Zeltool("detect --port 1", first.Environment("TARVO_COM1=sim:memory=" + kept.string()));
    EXPECT_EQ(detect.status, 0) << detect.output;
    EXPECT_NE(detect.output.find("programmed from " + kDemo), std::string::npos) << detect.output;
}

// The server stops while a fleet's runs are on their way to it: the boards'
// runs end as they would, each bench keeps them, and they are sent once when
// the server is back.
TEST(ZeltoolShopLog, TheServerStoppedDuringAFleetLosesNoRow) {
    PostgresServer server;
    ASSERT_EQ(server.Problem(), "");
    const Bench bench("shop-stopped", server.ConnInfo());
    ASSERT_EQ(Zeltool("program " + kDemo + " --port 1",
                      bench.Environment("TARVO_COM1=sim:esn=FIRST00001"))
                  .status,
              0);
    ASSERT_EQ(server.Sql("SELECT count(*) FROM programming_runs"), "1\n");
    // Another session holds the table, so the fleet's runs wait on their
    // way in; the server stops while they wait.
    const std::string locked = "SELECT count(*) FROM pg_locks l JOIN pg_class c"
                               " ON c.oid = l.relation WHERE c.relname = 'programming_runs'"
                               " AND l.mode = 'AccessExclusiveLock' AND l.granted";
    std::system(("psql -XAtq \"" + server.ConnInfo() +
                 "\" -c \"LOCK TABLE programming_runs IN ACCESS EXCLUSIVE MODE;"
                 " SELECT pg_sleep(120)\" >/dev/null 2>&1 &")
                    .c_str());
    ASSERT_TRUE(Within([&] { return server.Sql(locked) == "1\n"; }));
    const fs::path status = bench.root / "status";
    std::system(("(" + bench.Environment(FourBoards("STOPPED00")) +
                 ProgramBesideThisOne("zeltool") + " " + kFleet + " >" +
                 (bench.root / "out").string() + " 2>&1; echo $? >" + status.string() + ") &")
                    .c_str());
    ASSERT_TRUE(Within([&] {
        return server.Sql("SELECT count(*) FROM pg_locks WHERE NOT granted") == "1\n";
    })) << Text(bench.root / "out");
    ASSERT_TRUE(server.Stop()) << server.Problem();
    ASSERT_TRUE(Within([&] { return fs::exists(status) && fs::file_size(status) > 0; }));
    const std::string output = Text(bench.root / "out");
    EXPECT_EQ(Text(status), "0\n") << output;
    EXPECT_EQ(Count(output, "ok      Verified: the option board holds the image"), 4u) << output;
    EXPECT_EQ(Count(output, "the shop's programming log cannot be used"), 1u) << output;

    const Outcome local = Zeltool("log --local --csv", bench.Environment());
    EXPECT_EQ(Count(local.output, "esn=STOPPED00"), 4u) << local.output;
    const Outcome waiting = Zeltool("config", bench.Environment());
    EXPECT_NE(waiting.output.find("(4 run(s) of this bench not yet sent)"), std::string::npos)
        << waiting.output;

    ASSERT_TRUE(server.Start()) << server.Problem();
    const Outcome sent = Zeltool("log --send", bench.Environment());
    EXPECT_EQ(sent.status, 0) << sent.output;
    EXPECT_NE(sent.output.find("Sent 4 run(s) to the shop's programming log"), std::string::npos)
        << sent.output;
    EXPECT_NE(Zeltool("log --send", bench.Environment()).output.find("Sent 0 run(s)"),
              std::string::npos);
    EXPECT_EQ(server.Sql("SELECT count(*), count(DISTINCT uid), count(*) FILTER (WHERE"
                         " verify = 'verified') FROM programming_runs"),
              "5|5|4\n");
}

// A connection string that leads nowhere is warned of once for a whole
// fleet; the boards are programmed, the bench keeps their runs, and the
// commands that need the shop's log say what to do.
TEST(ZeltoolShopLog, AWrongConnectionStringIsWarnedOnceAndTheFleetGoesOn) {
    const Bench bench("shop-nowhere",
                      "host=" + Temp("no-server-here").string() + " dbname=shop user=quarvelin");
    const Outcome fleet = Zeltool(kFleet, bench.Environment(FourBoards("NOWHERE00")));
    EXPECT_EQ(fleet.status, 0) << fleet.output;
    EXPECT_EQ(Count(fleet.output, "the shop's programming log cannot be used"), 1u) << fleet.output;
    EXPECT_EQ(Count(fleet.output, "ok  "), 4u) << fleet.output;

    const Outcome shop = Zeltool("log", bench.Environment());
    EXPECT_EQ(shop.status, 66) << shop.output;
    EXPECT_NE(shop.output.find("zeltool log --local lists this bench's own"), std::string::npos)
        << shop.output;
    const Outcome local = Zeltool("log --local", bench.Environment());
    EXPECT_EQ(local.status, 0) << local.output;
    EXPECT_EQ(Count(local.output, "NOWHERE00"), 4u) << local.output;
    const Outcome send = Zeltool("log --send", bench.Environment());
    EXPECT_EQ(send.status, 73) << send.output;
    EXPECT_NE(send.output.find("they stay here"), std::string::npos) << send.output;

    // A password in the preferences is refused, and where it belongs said.
    std::ofstream(bench.root / "config" / "quarvelin" / "preferences")
        << "shop-log=postgresql://quarvelin:secret@localhost/shop\n";
    const Outcome password = Zeltool("log --send", bench.Environment());
    EXPECT_EQ(password.status, 73) << password.output;
    EXPECT_NE(password.output.find("~/.pgpass"), std::string::npos) << password.output;
    EXPECT_EQ(password.output.find("secret"), std::string::npos) << password.output;
}
