/*
 * Tests how Ovra30Transport frames data for the wire and takes packets apart again, on an
 * in-memory port with no line or register. A packet is FE, two length bytes, an ID, the data and a
 * check byte; write draws the ID from a counter and returns it, and read accepts a packet with the
 * ID it is given or one the register pushed. Failures come as TransportException with a code or,
 * for a missing port or a short write, as a driver error.
 */
#include "linktest.h"

#include <deque>

using namespace Nox::Regn::Ovra;
using regnemu::Bytes;
namespace V3 = regnemu::V3;
using regnemu::V3Emulator;

namespace {

// Bytes in, bytes out, no line: what the transport reads and writes.
struct MemoryPort : AbstractIODevice
{
    int read(void *buffer, int n) override
    {
        if (failReads)
            return -1;
        int i = 0;
        for (; i < n && !in.empty(); ++i) {
            static_cast<unsigned char *>(buffer)[i] = in.front();
            in.pop_front();
        }
        return i;
    }
    int write(const void *data, int n) override
    {
        const unsigned char *p = static_cast<const unsigned char *>(data);
        out.insert(out.end(), p, p + n);
        return shortWrites ? n - 1 : n;
    }
    int init(const Settings &) override { return 0; }
    int open() override { return 0; }
    int close() override { return 0; }
    bool enabled() const override { return true; }
    int clsid() const override { return 0; }
    void feed(const Bytes &b) { in.insert(in.end(), b.begin(), b.end()); }
    std::deque<unsigned char> in;
    Bytes out;
    bool failReads = false;
    bool shortWrites = false;
};

Bytes escaped(uint8_t b)
{
    return toBytes(Ovra30Transport::mask(b));
}

}

TEST(Ovra30Transport, PacketBytesEscapesAndCrc)
{
    CmdBuf digits;
    for (char c = '1'; c <= '9'; ++c)
        digits.push_back(static_cast<unsigned char>(c));
    // The digits 1 to 9 are the usual check input for a CRC; FF for no bytes at all is the
    // starting value.
    EXPECT_EQ(Ovra30Transport::calcCRC(digits), 0xF7);
    EXPECT_EQ(Ovra30Transport::calcCRC(CmdBuf()), 0xFF);

    MemoryPort port;
    Ovra30Transport t;
    t.setPort(&port);
    const int id = t.write(bytes({0x01, 0xFE, 0xFD}), false);
    // The length 3 counts the data without the ID and before escaping. In the data FE becomes FD
    // EE and FD becomes FD ED, so a bare FE marks a start.
    Bytes expected{0xFE, 0x03, 0x00};
    for (uint8_t b : escaped(uint8_t(id)))
        expected.push_back(b);
    expected.insert(expected.end(), {0x01, 0xFD, 0xEE, 0xFD, 0xED});
    // The check covers the ID and the data before escaping and can itself need an escape.
    for (uint8_t b : escaped(Ovra30Transport::calcCRC(bytes({uint8_t(id), 0x01, 0xFE, 0xFD}))))
        expected.push_back(b);
    EXPECT_EQ(port.out, expected);
    // The emulator, framing on its own, agrees.
    EXPECT_EQ(port.out, V3Emulator::packet(uint8_t(id), {0x01, 0xFE, 0xFD}));

    CmdBuf masked = bytes({0xFE, 0x00, 0xFD});
    Ovra30Transport::mask(masked);
    EXPECT_EQ(toBytes(masked), (Bytes{0xFD, 0xEE, 0x00, 0xFD, 0xED}));
}

TEST(Ovra30Transport, LengthLimits)
{
    MemoryPort port;
    Ovra30Transport t;
    t.setPort(&port);
    t.write(CmdBuf(200), false);
    // The length goes out low part first with 7 bits to a byte: 200 = 0x48 + 1 * 128. Neither byte
    // can then look like FE or FD.
    EXPECT_EQ(port.out[1], 0x48);
    EXPECT_EQ(port.out[2], 0x01);
    port.out.clear();
    t.write(CmdBuf(16382), false);
    EXPECT_EQ(port.out[1], 0x7E);
    EXPECT_EQ(port.out[2], 0x7F);
    try {
        t.write(CmdBuf(16383), false);
        ADD_FAILURE() << "no error";
    } catch (const TransportException &e) {
        EXPECT_EQ(e.code(), TooLong);
        EXPECT_STREQ(e.what(), "Ошибка транспортного уровня Овра 3.0 (4)");
    }
}

TEST(Ovra30Transport, IdCountersAreShared)
{
    int id = Ovra30Transport::nextID();
    for (int guard = 0; id != 220 && guard < 300; ++guard)
        id = Ovra30Transport::nextID();
    EXPECT_EQ(id, 220);
    EXPECT_EQ(Ovra30Transport::nextID(), 0);
    EXPECT_EQ(Ovra30Transport::nextID(), 1);

    // Earlier tests in the same run may have moved this counter, so either ID can come first;
    // after that they alternate, and currentAsyncID reads without moving on.
    const int a = Ovra30Transport::nextAsyncID();
    ASSERT_TRUE(a == V3::AsyncArmA || a == V3::AsyncArmB);
    EXPECT_EQ(Ovra30Transport::nextAsyncID(), a == V3::AsyncArmA ? V3::AsyncArmB : V3::AsyncArmA);
    EXPECT_EQ(Ovra30Transport::nextAsyncID(), a);
    EXPECT_EQ(Ovra30Transport::currentAsyncID(), a);
}

TEST(Ovra30Transport, ReadingPackets)
{
    const int asyncId = Ovra30Transport::nextAsyncID();
    const Bytes good = V3Emulator::packet(7, {V3::Result, 'U', 0x00, 0xFE});
    // Inserts bytes at an index of a copy. In good, index 5 lies between the status byte and U, so
    // an FE there breaks into the data, and FD 00 is an escape that is neither EE nor ED.
    auto with = [](Bytes b, size_t at, Bytes insert) {
        b.insert(b.begin() + long(at), insert.begin(), insert.end());
        return b;
    };
    // The ID is judged before emptiness: an empty packet gives ForeignPacket with ID 6 and
    // EmptyPacket with the expected 7. Silence or noise gives NoStart, whereas a packet that
    // breaks off gives PortFailure.
    const struct {
        const char *name;
        Bytes wire;
        int error;   // 0: the data come back
        bool async;
    } cases[] = {
        {"good", good, 0, false},
        {"line noise first", with(good, 0, {0x00, 0x55, 0xFD}), 0, false},
        {"pushed by the register", V3Emulator::packet(V3::Pushed, {V3::AsyncResult, V3::AsyncArmA, 'x'}), 0, true},
        {"bad check", V3Emulator::packet(7, {V3::Result}, true), BadCheck, false},
        {"older id", V3Emulator::packet(6, {V3::Result}), ForeignPacket, false},
        {"asynchronous id", V3Emulator::packet(uint8_t(asyncId), {V3::Result}), ForeignPacket, false},
        {"empty of another id", V3Emulator::packet(6, {}), ForeignPacket, false},
        {"empty with the expected id", V3Emulator::packet(7, {}), EmptyPacket, false},
        {"nothing", {}, NoStart, false},
        {"noise only", {0x01, 0x02}, NoStart, false},
        {"cut short", {0xFE, 0x03}, PortFailure, false},
        {"cut in the data", {0xFE, 0x03, 0x00, 0x07, 0xA3}, PortFailure, false},
        {"start inside", with(good, 5, {0xFE}), StartInPacket, false},
        {"bad escape", with(good, 5, {0xFD, 0x00}), BadEscape, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        MemoryPort port;
        port.feed(c.wire);
        Ovra30Transport t;
        t.setPort(&port);
        // Starts as true so that false afterwards shows that read has set it.
        bool async = true;
        int error = 0;
        CmdBuf data;
        try {
            data = t.read(30, async, 7);
        } catch (const TransportException &e) {
            error = e.code();
        }
        EXPECT_EQ(error, c.error);
        if (error == 0) {
            EXPECT_EQ(async, c.async);
            EXPECT_FALSE(data.is_empty());
        }
    }
    EXPECT_NE(logText().find("oldid transport (06)"), std::string::npos);
    EXPECT_NE(logText().find("Пустой пакет (07)"), std::string::npos);

    MemoryPort port;
    Ovra30Transport t;
    t.setPort(&port);
    bool async = false;
    port.feed(good);
    EXPECT_EQ(toBytes(t.read(30, async, 7)), (Bytes{V3::Result, 'U', 0x00, 0xFE}));
    port.failReads = true;
    try {
        t.read(30, async, 7);
        ADD_FAILURE() << "no error";
    } catch (const TransportException &e) {
        EXPECT_EQ(e.code(), PortFailure);
    }
}

TEST(Ovra30Transport, PortFaultsAreDriverErrors)
{
    Ovra30Transport t;
    bool async = false;
    // Both directions need a port first and stop at InitFailed without one. Further down, a write
    // that reports one byte too few counts as a lost link.
    EXPECT_EQ(codeOf([&] { t.write(bytes({1}), false); }), Nox::Result::InitFailed);
    EXPECT_EQ(codeOf([&] { t.read(10, async, 0); }), Nox::Result::InitFailed);
    MemoryPort port;
    port.shortWrites = true;
    t.setPort(&port);
    EXPECT_EQ(codeOf([&] { t.write(bytes({1}), false); }), Nox::Result::NoLink);
}
