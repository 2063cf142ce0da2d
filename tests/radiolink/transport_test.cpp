// One suite for both transports of the radio communications server: the
// built-in simulator in-process, and the serial backend talking termios to
// tarvo-sim on a pseudo-terminal. Then the failures only a real line has.
#include "ports/ports.h"
#include "radiolink/frame.h"
#include "radiolink/protocol.h"
#include "radiolink/radiolink.h"
#include "radiolink/server/radioserver.h"
#include "radiolink/server/serialbackend.h"
#include "radiolink/sim/optionboard.h"
#include "radiolink/tarvodll.h"
#include "support/simprocess.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace {

// Byte i is (i * 53 + seed) & 0xFF. With seed 11 that gives 11, 64, 117, 170, 223, 20, and so on.
// Because 53 is odd, the values repeat only every 256 bytes. A 128-byte chunk placed at the wrong
// offset therefore differs by 128 in every byte and cannot match.
std::vector<unsigned char> Pattern(std::size_t size, unsigned seed) {
    std::vector<unsigned char> bytes(size);
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<unsigned char>((i * 53 + seed) & 0xFF);
    return bytes;
}

// The simulator in this process.
class InProcessBoard {
  public:
    // The "sim:" value makes port COM2 resolve to the in-process simulator with this ESN. The last
    // argument, 1, replaces any value already set.
    explicit InProcessBoard(const std::string& esn) {
        setenv("TARVO_COM2", ("sim:esn=" + esn).c_str(), 1);
    }
    // Unsetting lets later tests resolve COM2 through the port map or the default again.
    ~InProcessBoard() { unsetenv("TARVO_COM2"); }
    std::vector<unsigned char> Memory() {
        // Copies the simulated board's memory into a vector so it can be compared with the written
        // image.
        const auto memory = radioserver::SimulatedBoard("COM2")->Memory();
        return {memory.begin(), memory.end()};
    }
};

// tarvo-sim in a child process, reached through its pseudo-terminal.
class PtyBoard {
  public:
    // The process id in the file name keeps test processes that run at once from sharing a memory
    // file. memoryFile_ is declared before simulator_, so it is built first and can be passed
    // among the simulator's arguments.
    explicit PtyBoard(const std::string& esn)
        : memoryFile_(testing::TempDir() + "tarvo-sim-memory-" + std::to_string(getpid())),
          simulator_({"--esn", esn, "--memory-out", memoryFile_}) {
        setenv("TARVO_COM2", simulator_.Device().c_str(), 1);
    }
    // Stops the simulator before deleting the file it was told to write to.
    ~PtyBoard() {
        simulator_.Stop();
        unsetenv("TARVO_COM2");
        std::remove(memoryFile_.c_str());
    }
    // Stops the simulator first and then reads the whole memory file as bytes. After this the
    // board answers nothing more, so call it last in a test. The destructor calls Stop a second
    // time.
    std::vector<unsigned char> Memory() {
        simulator_.Stop();
        std::ifstream file(memoryFile_, std::ios::binary);
        return {std::istreambuf_iterator<char>(file), {}};
    }

  private:
    std::string memoryFile_;
    SimProcess simulator_;
};

template <typename Board> class TransportTest : public ::testing::Test {
  protected:
    // Every test, for each board type, starts from a fresh library initialisation that must return
    // 0.
    void SetUp() override { ASSERT_EQ(TarvoDllInit("KX720", "TQR41VBL2XC7PD", 16, 16), 0); }
};

using Boards = ::testing::Types<InProcessBoard, PtyBoard>;
// Each TYPED_TEST below runs once with InProcessBoard and once with PtyBoard.
TYPED_TEST_SUITE(TransportTest, Boards);

TYPED_TEST(TransportTest, FullImageWrittenReadBackAndRadioCommands) {
    // The board must exist before the first call, because its constructor is what points
    // TARVO_COM2 at it.
    TypeParam board("ESN4711XYZ");
    // Get_ESN fills exactly 10 characters, so the comparison builds the string from 10 bytes
    // rather than relying on a terminating NUL.
    char esn[10];
    EXPECT_EQ(ResetRadio(2), 0);
    ASSERT_EQ(Get_ESN(2, esn), 0);
    EXPECT_EQ(std::string(esn, 10), "ESN4711XYZ");
    unsigned char reply[100] = {};
    EXPECT_EQ(Ping_Opt_Board(2, reply), 0);

    // 2256 bytes go out in 18 writes. Seventeen writes are 128 bytes each, and the one at offset
    // 2176 is the 80 bytes that std::min leaves.
    const auto image = Pattern(2256, 11);
    for (int offset = 0; offset < 2256; offset += 128)
        ASSERT_EQ(WriteData(2, image.data() + offset, offset, std::min(128, 2256 - offset), 0), 0);
    std::vector<unsigned char> back(2256);
    // One read of the whole image checks the read path. The Memory comparison after it checks,
    // independently, what the board actually stored.
    ASSERT_EQ(ReadData(2, back.data(), 0, 2256), 0);
    EXPECT_EQ(back, image);
    EXPECT_EQ(board.Memory(), image);
}

// A pseudo-terminal whose far side the test itself plays.
class ScriptedLine {
  public:
    // The slave side is made raw so bytes pass without echo or newline translation. keepAlive_
    // holds the slave open for the object's lifetime, so its settings last and the master keeps
    // working after the backend closes its own descriptor.
    ScriptedLine() {
        master_ = posix_openpt(O_RDWR | O_NOCTTY);
        grantpt(master_);
        unlockpt(master_);
        device_ = ptsname(master_);
        termios line{};
        const int slave = open(device_.c_str(), O_RDWR | O_NOCTTY);
        tcgetattr(slave, &line);
        cfmakeraw(&line);
        tcsetattr(slave, TCSANOW, &line);
        keepAlive_ = slave;
    }
    // The peer thread is joined before the descriptors it reads and writes are closed.
    ~ScriptedLine() {
        if (peer_.joinable())
            peer_.join();
        close(keepAlive_);
        close(master_);
    }
    const std::string& Device() const { return device_; }
    // Answers the next request with these bytes.
    void AnswerWith(std::vector<std::uint8_t> bytes) {
        // peer_ is assigned here, and assigning to a thread that is still joinable calls
        // std::terminate. So AnswerWith may be called at most once per ScriptedLine.
        peer_ = std::thread([this, bytes] {
            pollfd waitFor{master_, POLLIN, 0};
            // If no request arrives within 2 seconds, the peer stays silent and the backend meets
            // its own timeout.
            if (poll(&waitFor, 1, 2000) <= 0)
                return;
            std::uint8_t request[80];
            // The 20 ms pause lets the whole request arrive, so one read of up to 80 bytes takes
            // all of it before the answer is written in a single write.
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            [[maybe_unused]] auto got = read(master_, request, sizeof request);
            [[maybe_unused]] auto put = write(master_, bytes.data(), bytes.size());
        });
    }

  private:
    int master_ = -1;
    int keepAlive_ = -1;
    std::string device_;
    std::thread peer_;
};

std::vector<std::uint8_t> Request(std::vector<std::uint8_t> bytes) {
    // Appends frame::LinkCheck, computed over every byte before it, as the final byte.
    bytes.push_back(frame::LinkCheck(bytes.data(), bytes.size()));
    return bytes;
}

// kReadRequest is also the default request in ExchangeOnce.
const std::vector<std::uint8_t> kReadRequest =
    Request({0xFF, 0x2F, 0x00, 0x06, 0x45, 0x00, 0x00, 0x04, 0xB7});
const std::vector<std::uint8_t> kEsnRequest = Request({0xF2, 0x23, 0x01});
const std::vector<std::uint8_t> kTestModeRequest = Request({0xF4, 0x22, 0x01, 0x00, 0x00});

std::vector<std::uint8_t> GoodReadReply() {
    // The in-process simulator's own answer, so the scripted good reply is the same as a real
    // board's.
    return sim::OptionBoard().Answer(kReadRequest);
}

// Exchanges one request through the serial backend directly, timing it.
struct Outcome {
    // open and transact hold server result codes, with 0 for success. reply has room for 67 bytes
    // and length says how many arrived.
    std::uint32_t open = 0;
    std::uint32_t transact = 0;
    std::chrono::milliseconds took{};
    std::size_t length = 0;
    std::array<std::uint8_t, 67> reply{};
};

Outcome ExchangeOnce(const std::string& device,
                     const std::vector<std::uint8_t>& request = kReadRequest,
                     const std::string& options = "timeout=300,gap=50") {
    std::string error;
    // The optional from ParseLineSettings is dereferenced without a check, so callers must pass
    // options that parse.
    radioserver::SerialBackend backend(device, *ports::ParseLineSettings(options, &error));
    Outcome outcome;
    outcome.open = backend.Open();
    // When Open fails, transact and took stay 0, so callers look at open first.
    if (outcome.open != 0)
        return outcome;
    // Only Transact is timed, which keeps the cost of opening the port out of the timeout checks.
    const auto start = std::chrono::steady_clock::now();
    outcome.transact = backend.Transact(request, outcome.reply, outcome.length);
    outcome.took = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - start);
    return outcome;
}

// After any exchange the port must be free again for the next opener, also
// for one that is not root: neither the lock nor the exclusive flag stays.
bool PortIsFree(const std::string& device) {
    // O_NONBLOCK keeps the open from waiting on the line.
    const int fd = open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    // exclusive starts at 1 so that a failing TIOCGEXCL counts as "not free". The && chain stops
    // at the first test that fails.
    int exclusive = 1;
    const bool free = fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) == 0 &&
                      ioctl(fd, TIOCGEXCL, &exclusive) == 0 && exclusive == 0;
    // Closing the descriptor also releases the flock this probe took.
    if (fd >= 0)
        close(fd);
    return free;
}

} // namespace

TEST(SerialLine, MissingDeviceOrNotASerialPortIsAConfigurationError) {
    // A missing path fails to open at all. /dev/null opens but is not a terminal. Both count as
    // configuration errors.
    EXPECT_EQ(ExchangeOnce("/dev/does-not-exist").open, ServerResult::PortConfig);
    EXPECT_EQ(ExchangeOnce("/dev/null").open, ServerResult::PortConfig);
}

TEST(SerialLine, PortHeldByAnotherOpenerIsInUse) {
    ScriptedLine line;
    const int holder = open(line.Device().c_str(), O_RDWR | O_NOCTTY);
    // The holder's exclusive flock is what makes the backend's open report PortInUse.
    ASSERT_EQ(flock(holder, LOCK_EX | LOCK_NB), 0);
    EXPECT_EQ(ExchangeOnce(line.Device()).open, ServerResult::PortInUse);
    close(holder);
    // Once the holder closes, the backend's failed open must have left no lock or exclusive flag
    // behind.
    EXPECT_TRUE(PortIsFree(line.Device()));
}

TEST(SerialLine, NobodyAnsweringIsNotConnectedWithinTheTimeout) {
    ScriptedLine line;
    // With timeout=300 and no answer, the exchange must fail after at least 250 ms (slack below
    // 300) and well before 1500 ms.
    const auto outcome = ExchangeOnce(line.Device());
    EXPECT_EQ(outcome.transact, ServerResult::NotConnected);
    EXPECT_GE(outcome.took.count(), 250);
    EXPECT_LT(outcome.took.count(), 1500);
    EXPECT_TRUE(PortIsFree(line.Device()));
}

// What arrives on the line, what the server makes of it, and what the
// library's checks then say: every frame that came whole reaches the checks.
TEST(SerialLine, RepliesOnTheLineAndTheCodesTheyGive) {
    const auto good = GoodReadReply();
    auto cut = good;
    // Dropping the last 3 bytes gives a frame that breaks off.
    cut.resize(cut.size() - 3);
    std::vector<std::uint8_t> overflow{0xFF, 0x8F, 0x00, 0x50, 0x43};
    // Padded to 80 bytes, more than the 67-byte reply buffer holds.
    overflow.resize(80, 0x00);
    auto badHeader = good;
    badHeader[2] = 0x01;
    // Five noise bytes before an intact good reply.
    auto noiseThenGood = std::vector<std::uint8_t>{0x00, 0x13, 0xFF, 0x8E, 0x55};
    noiseThenGood.insert(noiseThenGood.end(), good.begin(), good.end());
    auto badEsn = sim::OptionBoard().Answer(kEsnRequest);
    badEsn[2] = 0x02;
    const struct {
        const char* name;
        std::vector<std::uint8_t> request;
        std::vector<std::uint8_t> line;
        std::uint32_t server;
        std::int32_t code; // the library's verdict when the server delivered a reply
    } cases[] = {
        {"good reply", kReadRequest, good, 0, 0},
        {"noise before a frame is skipped", kReadRequest, noiseThenGood, 0, 0},
        {"a frame that breaks off", kReadRequest, cut, ServerResult::ReadWriteFailure, 8},
        {"a length beyond 67 bytes", kReadRequest, overflow, 0, tarvo::code::InvalidPacket},
        {"FF 8F 01 header", kReadRequest, badHeader, 0, tarvo::code::NoResponse},
        {"a short burst of noise only",
         kReadRequest,
         {0x13, 0x37},
         ServerResult::ReadWriteFailure,
         8},
        {"ESN reply with a wrong header", kEsnRequest, badEsn, 0, tarvo::code::InvalidPacket},
        {"any test-mode reply", kTestModeRequest, {0xF4, 0x22}, 0, 0},
    };
    // Each case gets a fresh line, because AnswerWith may be used only once per ScriptedLine.
    for (const auto& c : cases) {
        ScriptedLine line;
        line.AnswerWith(c.line);
        const auto outcome = ExchangeOnce(line.Device(), c.request);
        EXPECT_EQ(outcome.transact, c.server) << c.name;
        EXPECT_LT(outcome.took.count(), 1500) << c.name;
        EXPECT_TRUE(PortIsFree(line.Device())) << c.name;
        // When the server itself fails, the case's code is what MapServerResult makes of that
        // failure. In the table, ReadWriteFailure maps to 8.
        if (c.server != 0) {
            EXPECT_EQ(tarvo::MapServerResult(c.server), c.code) << c.name;
            continue;
        }
        std::uint8_t data[4];
        char esn[10];
        // The check is chosen by request. Test-mode replies count as 0 whatever they hold.
        const std::int32_t code =
            c.request == kEsnRequest        ? tarvo::CheckEsnReply(outcome.reply.data(), esn)
            : c.request == kTestModeRequest ? 0
                                            : tarvo::CheckDataReply(outcome.reply.data(), data, 4);
        EXPECT_EQ(code, c.code) << c.name;
    }
}

TEST(SerialLine, TheCableLinesStayAsTheyAreWhenThePortCloses) {
    ScriptedLine line;
    // timeout=20 keeps the unanswered exchange short. Only a successful open matters here, so the
    // line's settings can be read after the backend has closed it.
    ASSERT_EQ(ExchangeOnce(line.Device(), kReadRequest, "timeout=20").open, 0u);
    termios settings{};
    const int fd = open(line.Device().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_EQ(tcgetattr(fd, &settings), 0);
    close(fd);
    // keepAlive_ still holds the slave open, so the settings the backend left are the ones read
    // back here.
    EXPECT_EQ(settings.c_cflag & HUPCL, 0u) << "closing would drop DTR and RTS";
}

TEST(SerialLine, LineOptions) {
    std::string error;
    const auto defaults = ports::ParseLineSettings("", &error);
    ASSERT_TRUE(defaults);
    // With no options, DTR and RTS default to on.
    EXPECT_TRUE(defaults->Dtr);
    EXPECT_TRUE(defaults->Rts);
    const auto lowered = ports::ParseLineSettings("dtr=off,baud=19200,rts=off", &error);
    ASSERT_TRUE(lowered);
    EXPECT_FALSE(lowered->Dtr);
    EXPECT_FALSE(lowered->Rts);
    EXPECT_EQ(lowered->Baud, 19200);
    // Each bad value must fail and also leave an error message.
    for (const char* bad : {"dtr=1", "rts", "baud=12345", "gap=1", "parity=even"}) {
        EXPECT_FALSE(ports::ParseLineSettings(bad, &error)) << bad;
        EXPECT_FALSE(error.empty()) << bad;
    }
}

TEST(SerialLine, DeviceNamesMayHoldColons) {
    const struct {
        const char* value;
        const char* device;
        const char* options;
        bool simulator;
    } cases[] = {
        {"/dev/ttyUSB0", "/dev/ttyUSB0", "", false},
        {"/dev/ttyUSB0:baud=19200,dtr=off", "/dev/ttyUSB0", "baud=19200,dtr=off", false},
        {"/dev/serial/by-path/pci-0000:00:14.0-usb-0:1:1.0-port0",
         "/dev/serial/by-path/pci-0000:00:14.0-usb-0:1:1.0-port0", "", false},
        {"/dev/serial/by-path/pci-0000:00:14.0-usb-0:1:1.0-port0:rts=off",
         "/dev/serial/by-path/pci-0000:00:14.0-usb-0:1:1.0-port0", "rts=off", false},
        {"sim", "", "", true},
        {"sim:fault=nak,after=3", "", "fault=nak,after=3", true},
    };
    for (const auto& c : cases) {
        // Colons inside by-path device names stay part of the device. Only a trailing part that
        // reads as options is split off. A "sim" value has an empty device.
        const auto target = ports::ParseValue(c.value);
        EXPECT_EQ(target.Device, c.device) << c.value;
        EXPECT_EQ(target.Options, c.options) << c.value;
        EXPECT_EQ(target.Simulator, c.simulator) << c.value;
    }
}

// The user's port map chooses a port's device unless TARVO_COMn is set;
// lines that are not "COMn=VALUE" for COM1..COM4 are passed over.
TEST(SerialLine, ThePortMapChoosesTheDeviceAndTheVariableWins) {
    const std::string config = testing::TempDir() + "portmap-config";
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    // MapLocation follows XDG_CONFIG_HOME and adds quarvelin/ports.
    const std::filesystem::path file = ports::MapLocation();
    ASSERT_EQ(file, std::filesystem::path(config) / "quarvelin" / "ports");
    std::string error;
    // Entries are COM1 to COM4 in order, with only COM2 set.
    ASSERT_TRUE(ports::WriteMap({"", "/dev/serial/by-id/usb-FTDI-if00-port0", "", ""}, error))
        << error;
    {
        std::ofstream out(file, std::ios::app);
        // The COM3 line ends in CRLF and still yields options without the \r. COM5, COM0, the
        // commented line and lowercase com4 are all passed over.
        out << "COM3=sim:esn=MAPPED0003\r\nCOM5=sim\nCOM0=sim\n# COM4=sim\ncom4=sim\n";
    }
    EXPECT_EQ(ports::ReadMap(),
              (ports::Map{"", "/dev/serial/by-id/usb-FTDI-if00-port0", "sim:esn=MAPPED0003", ""}));
    const auto com2 = ports::Resolve("COM2");
    EXPECT_EQ(com2->Device, "/dev/serial/by-id/usb-FTDI-if00-port0");
    EXPECT_EQ(com2->Source, file.string());
    const auto com3 = ports::Resolve("COM3");
    EXPECT_TRUE(com3->Simulator);
    EXPECT_EQ(com3->Options, "esn=MAPPED0003");
    // A port named in no map and no variable resolves with Source "default".
    EXPECT_EQ(ports::Resolve("COM4")->Source, "default");
    // The machine's map serves every user; a user's own line wins.
    const std::string machine = testing::TempDir() + "portmap-machine";
    std::filesystem::create_directories(machine);
    setenv("QUARVELIN_MACHINE_CONFIG", machine.c_str(), 1);
    std::ofstream(ports::MachineMapLocation()) << "COM2=sim\nCOM4=sim:esn=MACHINE004\n";
    // COM2 is in both maps, and the user's file wins.
    EXPECT_EQ(ports::Resolve("COM2")->Source, file.string());
    EXPECT_EQ(ports::Resolve("COM4")->Options, "esn=MACHINE004");
    EXPECT_EQ(ports::Resolve("COM4")->Source, ports::MachineMapLocation().string());
    unsetenv("QUARVELIN_MACHINE_CONFIG");
    std::filesystem::remove_all(machine);
    setenv("TARVO_COM2", "sim", 1);
    // TARVO_COM2 overrides both maps.
    EXPECT_TRUE(ports::Resolve("COM2")->Simulator);
    EXPECT_EQ(ports::Resolve("COM2")->Source, "TARVO_COM2");
    unsetenv("TARVO_COM2");
    // The mapped simulator answers with the mapped ESN.
    ASSERT_EQ(TarvoDllInit("KX720", "TQR41VBL2XC7PD", 16, 16), 0);
    char esn[10];
    ASSERT_EQ(Get_ESN(3, esn), 0);
    EXPECT_EQ(std::string(esn, 10), "MAPPED0003");

    // ValueProblem returns an empty string for a good value. An unknown fault, an unsupported baud
    // rate and a newline inside the device are each reported.
    for (const auto& [value, fault] :
         std::vector<std::pair<std::string, bool>>{{"/dev/ttyUSB7", false},
                                                   {"/dev/ttyUSB7:baud=19200", false},
                                                   {"sim:fault=nak", false},
                                                   {"sim:fault=bogus", true},
                                                   {"/dev/ttyUSB7:baud=12345", true},
                                                   {"/dev/tty\nUSB7", true}})
        EXPECT_EQ(!ports::ValueProblem(value).empty(), fault) << value;
    std::filesystem::remove_all(config);
    unsetenv("XDG_CONFIG_HOME");
}

TEST(SerialLine, ExportsReportTheLineFailureAndLeaveThePortClosed) {
    ScriptedLine line;
    ASSERT_EQ(TarvoDllInit("KX720", "TQR41VBL2XC7PD", 16, 16), 0);
    // Because the variable is changed between calls, each call resolves the port afresh.
    // timeout=200 makes the unanswered ping fail quickly with 4.
    setenv("TARVO_COM2", (line.Device() + ":timeout=200").c_str(), 1);
    unsigned char reply[100];
    EXPECT_EQ(Ping_Opt_Board(2, reply), 4);
    EXPECT_TRUE(PortIsFree(line.Device()));
    setenv("TARVO_COM2", (line.Device() + ":baud=12345").c_str(), 1);
    // An unsupported baud rate gives 2, a configuration failure, instead of a line failure.
    EXPECT_EQ(Ping_Opt_Board(2, reply), 2);
    unsetenv("TARVO_COM2");
}
