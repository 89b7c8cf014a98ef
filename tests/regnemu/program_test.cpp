// The register emulator program as other processes use it: where it listens,
// its control lines, scanner frames in front of an answer, a dropped
// connection, and the log of what the register did.
#include "emulatorprocess.h"
#include "registermodel.h"
#include "testfiles.h"
#include "v2emulator.h"
#include "waituntil.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace {

using regnemu::Bytes;
using regnemu::V2Emulator;

// The driver's end of a loopback connection, byte by byte with bounded waits.
class Host
{
public:
    explicit Host(int port) : fd_(::socket(AF_INET, SOCK_STREAM, 0))
    {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(uint16_t(port));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        connected_ = ::connect(fd_, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0;
    }
    ~Host() { ::close(fd_); }
    bool connected() const { return connected_; }
    void send(const Bytes &bytes) { ASSERT_EQ(::write(fd_, bytes.data(), bytes.size()), ssize_t(bytes.size())); }
    // n bytes, fewer when the line stays quiet or closes.
    Bytes read(size_t n)
    {
        Bytes got;
        while (got.size() < n) {
            pollfd p{fd_, POLLIN, 0};
            uint8_t b;
            if (::poll(&p, 1, kBoundedWaitMs) <= 0 || ::recv(fd_, &b, 1, 0) != 1)
                break;
            got.push_back(b);
        }
        return got;
    }
    // Whether the register closed the connection.
    bool closedByPeer()
    {
        pollfd p{fd_, POLLIN, 0};
        uint8_t b;
        return ::poll(&p, 1, kBoundedWaitMs) == 1 && ::recv(fd_, &b, 1, 0) == 0;
    }
    // The driver's half of a command: the line asked for, the frame taken.
    void sendCommand(const Bytes &command)
    {
        send({V2Emulator::ENQ});
        ASSERT_EQ(read(1), Bytes{V2Emulator::ACK});
        Bytes body(2, 0x00);  // the password, then the command
        for (uint8_t b : command)
            body.push_back(b);
        send(V2Emulator::frame(body));
        ASSERT_EQ(read(1), Bytes{V2Emulator::ACK});
        send({V2Emulator::EOT});
    }
    // One answer exchange the register starts: its ENQ, the frame, its EOT.
    Bytes takeAnswer(size_t frameSize)
    {
        if (read(1) != Bytes{V2Emulator::ENQ})
            return {};
        send({V2Emulator::ACK});
        const Bytes frame = read(frameSize);
        send({V2Emulator::ACK});
        if (read(1) != Bytes{V2Emulator::EOT})
            return {};
        return frame;
    }

private:
    int fd_;
    bool connected_ = false;
};

TEST(RegnEmulatorProgram, ScannerFrameComesBeforeTheAnswer)
{
    const TempFolder folder;
    const std::string log = folder.file("register.log");
    EmulatorProcess emulator({REGN_EMULATOR, "--tcp", "--log", log});
    ASSERT_TRUE(emulator.started());
    EXPECT_EQ(emulator.where().rfind("127.0.0.1:", 0), 0u) << emulator.where();
    Host host(emulator.port());
    ASSERT_TRUE(host.connected());

    ASSERT_EQ(emulator.control("scanner 34 32 03"), "ok scanner");
    host.sendCommand({0x13});
    // The scanner's bytes (the 03 stuffed), then the beep's own answer.
    const Bytes scanner = V2Emulator::frame({0xFE, '4', '2', 0x03});
    EXPECT_EQ(host.takeAnswer(scanner.size()), scanner);
    const Bytes answer = V2Emulator::frame({'U', 0x00});
    EXPECT_EQ(host.takeAnswer(answer.size()), answer);
    // Only once: the next answer comes alone.
    host.sendCommand({regnemu::Cmd::PrintLine, 'H', 'i'});
    EXPECT_EQ(host.takeAnswer(answer.size()), answer);
    EXPECT_TRUE(waitUntil([&] {
        return readFile(log) == "CMD 13 -> 55 00\nCMD 4C 48 69 -> 55 00\nPRINT Hi\n";
    })) << readFile(log);

    ASSERT_EQ(emulator.control("drop"), "ok drop");
    EXPECT_TRUE(host.closedByPeer());
    // The register takes the next connection.
    Host again(emulator.port());
    ASSERT_TRUE(again.connected());
    again.send({V2Emulator::ENQ});
    EXPECT_EQ(again.read(1), Bytes{V2Emulator::ACK});
}

// Each model names itself in the device-metrics and status answers, and only
// the fiscal-storage model takes the fiscal storage's commands.
TEST(RegnEmulatorProgram, ServesTheChosenModel)
{
    const struct {
        std::vector<std::string> arguments;
        Bytes metrics;
        Bytes propertyAnswer;
    } models[] = {
        {{REGN_EMULATOR, "--tcp"},
         {0x00, 0x01, 0x00, 27, 0x00, 0x00, 0x03, 0x01, 0x00, 0x03, 0x46, 0x8C, 0xA5, 0xE0},
         {'U', regnemu::RegisterModel::UnknownCommand}},
        {{REGN_EMULATOR, "--tcp", "--model", "61"},
         {0x00, 0x01, 0x00, 61, 0x00, 0x00, 0x04, 0x02, 0x00, 0x05, 0x12, 0x8A, 0x8A, 0x92, 0x2D, 0x94, 0x8D},
         {'U', 0x00}},
    };
    for (const auto &m : models) {
        SCOPED_TRACE(m.arguments.size());
        EmulatorProcess emulator(m.arguments);
        ASSERT_TRUE(emulator.started());
        Host host(emulator.port());
        ASSERT_TRUE(host.connected());
        host.sendCommand({regnemu::Cmd::DeviceMetrics});
        EXPECT_EQ(host.takeAnswer(V2Emulator::frame(m.metrics).size()), V2Emulator::frame(m.metrics));
        // A fiscal property of one block: tag 1055, one byte.
        host.sendCommand({regnemu::Cmd::WriteFiscalProperty, 0x00, 0x01, 0x00, 0x1F, 0x04, 0x01, 0x00, 0x01});
        const Bytes property = V2Emulator::frame(m.propertyAnswer);
        EXPECT_EQ(host.takeAnswer(property.size()), property);
    }
    // The classic register's status answer: its model at byte 14, the point at 28.
    EmulatorProcess classic({REGN_EMULATOR, "--tcp"});
    ASSERT_TRUE(classic.started());
    Host host(classic.port());
    ASSERT_TRUE(host.connected());
    Bytes status(30);
    status[0] = 'D';
    status[14] = 27;
    status[28] = 2;
    host.sendCommand({regnemu::Cmd::Status});
    EXPECT_EQ(host.takeAnswer(V2Emulator::frame(status).size()), V2Emulator::frame(status));
}

TEST(RegnEmulatorProgram, RefusesWhatItCannotDo)
{
    {
        EmulatorProcess emulator({REGN_EMULATOR, "--pty", "--protocol", "3"});
        ASSERT_TRUE(emulator.started());
        EXPECT_EQ(emulator.where().rfind("/dev/", 0), 0u) << emulator.where();
        const struct {
            const char *line;
            const char *answer;
        } cases[] = {
            {"scanner 3", "error cannot do \"scanner 3\""},
            {"push zz", "error cannot do \"push zz\""},
            {"drop", "error cannot do \"drop\""},  // a pseudo-terminal has no connection
            {"reboot", "error cannot do \"reboot\""},
            {"push fe 01", "ok push"},
        };
        for (const auto &c : cases)
            EXPECT_EQ(emulator.control(c.line), c.answer) << c.line;
        EXPECT_EQ(emulator.control("quit"), "ok quit");
        EXPECT_EQ(emulator.finish(), 0);
    }
    const std::vector<std::string> badLines[] = {
        {REGN_EMULATOR},
        {REGN_EMULATOR, "--tcp", "--pty"},
        {REGN_EMULATOR, "--tcp", "--protocol", "1"},
        {REGN_EMULATOR, "--tcp", "--log"},
        // Only the models it serves.
        {REGN_EMULATOR, "--tcp", "--model", "30"},
        {REGN_EMULATOR, "--tcp", "--model", "61x"},
        {REGN_EMULATOR, "--tcp", "--model"},
    };
    for (const auto &arguments : badLines) {
        EmulatorProcess emulator(arguments);
        EXPECT_FALSE(emulator.started());
        EXPECT_EQ(emulator.finish(), 2) << arguments.size();
    }
}

}  // namespace
