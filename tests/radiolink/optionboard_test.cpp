/*
 * Tests the simulated option board and the backend that serves it as a port: the sim option
 * string, the board's answers to framed read and write requests, one opener per port name, and
 * boards kept in a file. Requests come from tarvo's frame builders and are sealed by Request;
 * replies are judged by CheckDataReply through CheckWith. Kept-board tests work in a folder under
 * the test temp directory that KeptTemp clears one name at a time.
 */
#include "ports/simmemory.h"
#include "radiolink/frame.h"
#include "radiolink/protocol.h"
#include "radiolink/radiolink.h"
#include "radiolink/sim/optionboard.h"
#include "radiolink/sim/simbackend.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

// The builders return the used length with the last byte still open; the link check over every
// byte before it is written there, and the sealed frame is copied out. used must be at least 1.
std::vector<std::uint8_t> Request(std::uint8_t* frame, std::int32_t used) {
    frame[used - 1] = frame::LinkCheck(frame, static_cast<std::size_t>(used - 1));
    return {frame, frame + used};
}

// The reply is copied into a zeroed buffer of full frame size, so CheckDataReply always reads 67
// bytes; a reply must fit in it.
std::int32_t CheckWith(const std::vector<std::uint8_t>& reply, std::uint8_t* destination,
                       std::int32_t expected) {
    std::uint8_t buffer[67] = {};
    std::copy(reply.begin(), reply.end(), buffer);
    return tarvo::CheckDataReply(buffer, destination, expected);
}

} // namespace

TEST(SimOptions, ParsesEveryOptionAndRefusesUnknownOnes) {
    std::string error;
    // corrupt takes a hex address, so 0x100 becomes 256, and after=5 sets how many packets pass
    // before the fault.
    auto options = sim::ParseSimOptions("esn=ABC123,fault=nak,after=5,corrupt=0x100", &error);
    ASSERT_TRUE(options) << error;
    EXPECT_EQ(options->Esn, "ABC123");
    EXPECT_EQ(options->FaultKind, sim::Fault::Nak);
    EXPECT_EQ(options->FaultAfter, 5);
    EXPECT_EQ(options->CorruptAddress, 0x100);
    // powerloss=12 is a NoAnswer fault after 12 packets, with no separate fault= needed.
    options = sim::ParseSimOptions("powerloss=12", &error);
    ASSERT_TRUE(options);
    EXPECT_EQ(options->FaultKind, sim::Fault::NoAnswer);
    EXPECT_EQ(options->FaultAfter, 12);
    options = sim::ParseSimOptions("memory=/tmp/board.sim", &error);
    ASSERT_TRUE(options);
    EXPECT_EQ(options->MemoryFile, "/tmp/board.sim");
    // EsnGiven stays false when there is no esn= option, so a kept board can keep its own ESN.
    EXPECT_FALSE(options->EsnGiven);
    // Refused in turn: an unknown fault, an eleven-character ESN, an address past the 2256-byte
    // memory, a negative count, an unknown key, and an empty memory path.
    for (const char* bad :
         {"fault=smoke", "esn=ELEVENCHARS", "corrupt=2256", "after=-1", "speed=3", "memory="})
        EXPECT_FALSE(sim::ParseSimOptions(bad, &error)) << bad;
}

TEST(OptionBoard, WritesReadsAndRefusesAddressesBeyondItsMemory) {
    sim::OptionBoard board;
    std::uint8_t frame[67];
    const std::uint8_t data[] = {1, 2, 3, 4, 5};
    // Writing 5 bytes at 2251 ends on 2255, the last byte of the 2256-byte memory, so the write is
    // accepted.
    auto reply = board.Answer(Request(frame, tarvo::BuildWriteRequest(frame, 2251, data, 5)));
    EXPECT_EQ(CheckWith(reply, nullptr, 0), 0);
    std::uint8_t back[5] = {};
    reply = board.Answer(Request(frame, tarvo::BuildReadRequest(frame, 2251, 5)));
    EXPECT_EQ(CheckWith(reply, back, 5), 0);
    EXPECT_EQ(std::vector<std::uint8_t>(back, back + 5), std::vector<std::uint8_t>(data, data + 5));
    // 2252 + 5 = 2257 runs one byte past the end, so the whole write is refused as OutOfRange.
    reply = board.Answer(Request(frame, tarvo::BuildWriteRequest(frame, 2252, data, 5)));
    EXPECT_EQ(CheckWith(reply, nullptr, 0), tarvo::code::OutOfRange);
    reply = board.Answer(Request(frame, tarvo::BuildReadRequest(frame, 2256, 1)));
    EXPECT_EQ(CheckWith(reply, back, 1), tarvo::code::OutOfRange);
}

TEST(OptionBoard, DropsGarbledFramesAndNaksBadBodies) {
    sim::OptionBoard board;
    std::uint8_t frame[67];
    auto request = Request(frame, tarvo::BuildReadRequest(frame, 0, 4));
    // Flipping the last byte breaks the link check, so the board drops the frame and gives no
    // reply at all rather than a NAK.
    request.back() ^= 1;
    EXPECT_TRUE(board.Answer(request).empty());
    request = Request(frame, tarvo::BuildReadRequest(frame, 0, 4));
    // A bit inside the frame is flipped and the link check redone, so the frame arrives whole but
    // its content is refused, giving NoAck.
    request[8] ^= 1;
    request.back() = frame::LinkCheck(request.data(), request.size() - 1);
    std::uint8_t back[4];
    EXPECT_EQ(CheckWith(board.Answer(request), back, 4), tarvo::code::NoAck);
}

// The simulator as a transport: one board a port name, one opener at a time.
TEST(SimBackend, SecondOpenerOfASimulatedPortFindsItInUse) {
    // Both backends name COM2 and so share one board; the second is refused while the first holds
    // it and succeeds once it is closed.
    radioserver::SimBackend first("COM2", {});
    radioserver::SimBackend second("COM2", {});
    EXPECT_EQ(first.Open(), 0u);
    EXPECT_EQ(second.Open(), ServerResult::PortInUse);
    first.Close();
    EXPECT_EQ(second.Open(), 0u);
}

namespace {

namespace fs = std::filesystem;

// Any file or folder left by an earlier run under this name is removed, and nothing is created, so
// each case starts from a missing path.
fs::path KeptTemp(const std::string& name) {
    const fs::path folder = fs::path(testing::TempDir()) / "kept-board-test";
    fs::create_directories(folder);
    fs::remove_all(folder / name);
    return folder / name;
}

void WriteBytes(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

} // namespace

// A kept board's file: memory then ESN; a backup (memory alone) serves, a
// missing file is an erased board, anything else is named and refused.
TEST(KeptBoard, ReadsMemoryAndEsnAndNamesWhatItRefuses) {
    // A full memory of 0x42 bytes; each case adds to it, cuts it short or replaces it to reach one
    // of the outcomes below.
    const std::string memory(2256, '\x42');
    const struct {
        const char* name;
        std::string bytes; // none: no file; "dir": a folder
        const char* esn;   // the ESN read, or nullptr when refused
        const char* error;
    } cases[] = {
        {"missing", {}, "", nullptr},
        {"backup", memory, "", nullptr},
        {"kept", memory + "UNIT0007", "UNIT0007", nullptr},
        {"short", memory.substr(0, 100), nullptr, "holds 100 bytes, not a board's 2256"},
        {"long", memory + "ELEVENCHARS", nullptr, "longer than a board's 2256 bytes and its ESN"},
        {"folder", "dir", nullptr, "not a regular file"},
    };
    for (const auto& c : cases) {
        const fs::path path = KeptTemp(c.name);
        // The "dir" marker makes a folder, while empty bytes write nothing, so the "missing" case
        // really has no file.
        if (c.bytes == "dir")
            fs::create_directory(path);
        else if (!c.bytes.empty())
            WriteBytes(path, c.bytes);
        std::string error;
        const auto kept = sim::ReadKeptBoard(path, error);
        if (c.esn == nullptr) {
            EXPECT_FALSE(kept) << c.name;
            EXPECT_NE(error.find(c.error), std::string::npos) << c.name << ": " << error;
            // KeptBoardProblem must agree with ReadKeptBoard: not empty for each refused case
            // here, and empty for each accepted one below.
            EXPECT_NE(sim::KeptBoardProblem(path), "") << c.name;
            continue;
        }
        ASSERT_TRUE(kept) << c.name << ": " << error;
        EXPECT_EQ(kept->Esn, c.esn) << c.name;
        // A missing file reads as an erased board, all 0xFF with an empty ESN; the other accepted
        // cases keep the 0x42 they were written with.
        EXPECT_EQ(kept->Memory[0], c.bytes.empty() ? 0xFF : 0x42) << c.name;
        EXPECT_EQ(kept->Memory[2255], c.bytes.empty() ? 0xFF : 0x42) << c.name;
        EXPECT_EQ(sim::KeptBoardProblem(path), "") << c.name;
    }
    // A missing file is accepted, but a path whose folder does not exist is named as a problem.
    EXPECT_NE(sim::KeptBoardProblem(KeptTemp("no-such-folder") / "board"), "");
}

// A board kept in a file outlives the process's board: what a write frame
// stored is in the file as it is acknowledged, and a new board on the file
// starts from it with its ESN, unless the options name another.
TEST(SimBackend, AKeptBoardIsWrittenAsItChangesAndStartsFromItsFile) {
    const fs::path file = KeptTemp("board.sim");
    std::string error;
    auto options = sim::ParseSimOptions("esn=UNIT0007,memory=" + file.string(), &error);
    ASSERT_TRUE(options) << error;
    std::uint8_t frame[67];
    const std::uint8_t data[] = {1, 2, 3};
    {
        radioserver::SimBackend backend("KEPT1", *options);
        ASSERT_EQ(backend.Open(), 0u);
        const auto request = Request(frame, tarvo::BuildWriteRequest(frame, 100, data, 3));
        std::uint8_t reply[64];
        std::size_t length = 0;
        // Once Transact acknowledges the write, the file already holds the new bytes; they are
        // read straight back while the backend is still open.
        ASSERT_EQ(backend.Transact(request, reply, length), 0u);
        const auto kept = sim::ReadKeptBoard(file, error);
        ASSERT_TRUE(kept) << error;
        EXPECT_EQ(kept->Memory[100], 1);
        EXPECT_EQ(kept->Memory[102], 3);
        // Byte 103 lies just past the three bytes written and stays 0xFF, since the board started
        // from a missing file.
        EXPECT_EQ(kept->Memory[103], 0xFF);
        EXPECT_EQ(kept->Esn, "UNIT0007");
    }
    // Another port name is another board in this process, as a board in
    // the next process is.
    options = sim::ParseSimOptions("memory=" + file.string(), &error);
    // A new port name gets a new board, loaded from the file, with the memory and ESN written
    // above.
    radioserver::SimBackend again("KEPT2", *options);
    ASSERT_EQ(again.Open(), 0u);
    EXPECT_EQ(radioserver::BoardOn("KEPT2")->Memory()[101], 2);
    EXPECT_EQ(radioserver::BoardOn("KEPT2")->Esn(), "UNIT0007");
    again.Close();
    // An esn= option wins over the ESN kept in the file.
    options = sim::ParseSimOptions("esn=OTHER,memory=" + file.string(), &error);
    radioserver::SimBackend renamed("KEPT3", *options);
    ASSERT_EQ(renamed.Open(), 0u);
    EXPECT_EQ(radioserver::BoardOn("KEPT3")->Esn(), "OTHER");
}

// A board that cannot be kept is a port that does not work: the file that
// is no board refuses the open, a folder that cannot hold it the write.
TEST(SimBackend, ABoardThatCannotBeKeptFailsTheRunNotSilently) {
    const fs::path wrong = KeptTemp("wrong.sim");
    WriteBytes(wrong, "not a board");
    std::string error;
    radioserver::SimBackend refused("KEPT4",
                                    *sim::ParseSimOptions("memory=" + wrong.string(), &error));
    // A file that is not a board makes Open fail with PortConfig instead of starting from a blank
    // board.
    EXPECT_EQ(refused.Open(), ServerResult::PortConfig);

    const fs::path nowhere = KeptTemp("missing-folder") / "board.sim";
    radioserver::SimBackend unkept("KEPT5",
                                   *sim::ParseSimOptions("memory=" + nowhere.string(), &error));
    // The missing file reads as an erased board, so Open succeeds; the failure comes only when the
    // first write cannot be stored.
    ASSERT_EQ(unkept.Open(), 0u);
    std::uint8_t frame[67];
    const std::uint8_t data[] = {9};
    std::uint8_t reply[64];
    std::size_t length = 0;
    EXPECT_EQ(
        unkept.Transact(Request(frame, tarvo::BuildWriteRequest(frame, 0, data, 1)), reply, length),
        ServerResult::PortConfig);
    // The failed write leaves no file behind, since its folder was never made.
    EXPECT_FALSE(fs::exists(nowhere));
}
