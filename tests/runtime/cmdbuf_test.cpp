/*
 * Checks a byte buffer that carries a time-out along with its bytes: building, joining, cutting
 * and indexing it, often with arguments out of range. Refused arguments must leave the buffer as
 * it was or give an empty one. Contents are compared as vectors through bytes(), and the last test
 * also counts lines in the log, because an index out of range is reported there.
 */
#include <gtest/gtest.h>

#include "cmdbuf.h"
#include "encodings.h"
#include "logenv.h"
#include "noxlog.h"

namespace {

std::vector<unsigned char> bytes(const CmdBuf &b)
{
    return std::vector<unsigned char>(b.begin(), b.end());
}

typedef std::vector<unsigned char> Bytes;

const Bytes Four = {1, 2, 3, 4};

} // namespace

TEST(CmdBuf, ConstructionAndTimeout)
{
    const unsigned char raw[] = {7, 8};
    EXPECT_EQ(bytes(CmdBuf(3)), (Bytes{0, 0, 0}));
    EXPECT_TRUE(CmdBuf(-3).is_empty());
    EXPECT_EQ(bytes(CmdBuf(raw, 2)), (Bytes{7, 8}));
    EXPECT_TRUE(CmdBuf(raw, -1).is_empty());
    EXPECT_TRUE(CmdBuf(nullptr, 2).is_empty());

    CmdBuf timed(Four);
    timed.set_timeout(500);
    timed.add_timeout(20);
    CmdBuf copy(timed);
    EXPECT_EQ(copy.timeout(), 520);
    EXPECT_EQ(bytes(copy), Four);
    copy.clear();
    EXPECT_TRUE(copy.is_empty());
    EXPECT_EQ(copy.timeout(), 0);

    CmdBuf other(raw, 2);
    // The time-outs change places together with the bytes: 520 moves to other, and timed takes
    // over the 0 of a buffer that never had one set.
    other.swap(timed);
    EXPECT_EQ(other.timeout(), 520);
    EXPECT_EQ(timed.timeout(), 0);
    EXPECT_EQ(bytes(timed), (Bytes{7, 8}));
    timed.swap(timed);
    EXPECT_EQ(bytes(timed), (Bytes{7, 8}));
}

TEST(CmdBuf, AddingSumsTimeouts)
{
    CmdBuf two(Bytes{1, 2});
    two.set_timeout(100);
    // An empty buffer still counts through its time-out: 100 + 50 gives 150 while the bytes stay
    // {1, 2}.
    CmdBuf none;
    none.set_timeout(50);
    const CmdBuf sum = two + none;
    EXPECT_EQ(bytes(sum), (Bytes{1, 2}));
    EXPECT_EQ(sum.timeout(), 150);
    two += none;
    EXPECT_EQ(bytes(two), (Bytes{1, 2}));
    EXPECT_EQ(two.timeout(), 150);
    two += two; // appending itself doubles it
    EXPECT_EQ(bytes(two), (Bytes{1, 2, 1, 2}));
    EXPECT_EQ(two.timeout(), 300);

    two.append(nullptr, 3);
    const unsigned char one = 9;
    two.append(&one, 0);
    EXPECT_EQ(two.size(), 4);
}

TEST(CmdBuf, InsertRules)
{
    const unsigned char extra[] = {0xA, 0xB};
    const struct {
        Bytes start;
        int pos;
        unsigned count;
        Bytes result;
    } cases[] = {
        {{1, 2, 3}, 3, 1, {1, 2, 3}},      // the end is refused
        {{1, 2, 3}, -1, 1, {1, 2, 3}},
        {{1, 2, 3}, 0, 2, {0xA, 0xB, 1, 2, 3}},
        {{1, 2, 3}, 2, 1, {1, 2, 0xA, 3}},
        {{}, 5, 2, {0xA, 0xB}},            // an empty buffer takes them anywhere
        {{1, 2, 3}, 1, 0, {1, 2, 3}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.pos);
        CmdBuf b(c.start);
        b.insert(c.pos, extra, c.count);
        EXPECT_EQ(bytes(b), c.result);
    }
    CmdBuf b(Bytes{1});
    b.insert(0, static_cast<unsigned char>(5));
    b.insert(0, nullptr, 4);
    EXPECT_EQ(bytes(b), (Bytes{5, 1}));
}

TEST(CmdBuf, RemoveMidRightResize)
{
    // The range must lie wholly inside: position 2 with length 3 would end at 5 in a buffer of 4,
    // so nothing is removed, not even the two bytes that exist.
    const struct {
        int pos, len;
        Bytes result;
    } removals[] = {{1, 2, {1, 4}}, {2, 3, Four}, {1, 0, Four}, {-1, 2, Four}, {0, 4, {}}, {3, -1, Four}};
    for (const auto &c : removals) {
        SCOPED_TRACE(c.pos);
        CmdBuf b(Four);
        b.remove(c.pos, c.len);
        EXPECT_EQ(bytes(b), c.result);
    }

    CmdBuf four(Four);
    four.set_timeout(70);
    // Unlike remove, mid shortens a length that is too long: from position 2 only two bytes are
    // left, so 10 acts as 2. right does the same with 9.
    EXPECT_EQ(bytes(four.mid(2, 10)), (Bytes{3, 4}));
    EXPECT_EQ(bytes(four.mid(1, 2)), (Bytes{2, 3}));
    EXPECT_TRUE(four.mid(4, 1).is_empty());
    EXPECT_TRUE(four.mid(1, -1).is_empty());
    EXPECT_TRUE(four.mid(-1, 2).is_empty());
    EXPECT_EQ(bytes(four.right(9)), Four);
    EXPECT_EQ(bytes(four.right(1)), (Bytes{4}));
    EXPECT_TRUE(four.right(-2).is_empty());
    // A part starts with no time-out, even one that covers the whole buffer; the 70 of the source
    // is not inherited.
    EXPECT_EQ(four.mid(0, 4).timeout(), 0);
    EXPECT_EQ(four.right(4).timeout(), 0);

    CmdBuf b(Four);
    b.resize(2);
    EXPECT_EQ(bytes(b), (Bytes{1, 2}));
    b = CmdBuf(Four);
    b.resize(6, 0xFF);
    EXPECT_EQ(bytes(b), (Bytes{1, 2, 3, 4, 0xFF, 0xFF}));
    // A negative size is ignored, not taken as 0, so the six bytes stay.
    b.resize(-1);
    EXPECT_EQ(b.size(), 6);
}

TEST(CmdBuf, OutOfRangeIndexStaysInsideAndIsLogged)
{
    CmdBuf empty;
    EXPECT_EQ(empty.data(), nullptr);
    EXPECT_EQ(empty.const_data(), nullptr);

    const std::string logName = Nox::Utils::Encodings::wstr_to_utf8(log().fileName());
    auto complaints = [&logName] {
        const std::string text = readFile(logName);
        const std::string line = "Ошибка работы с буфером команд";
        size_t count = 0;
        for (size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1))
            ++count;
        return count;
    };
    // The log may already hold such lines, so only the growth from this count is compared.
    const size_t before = complaints();
    CmdBuf four(Four);
    EXPECT_EQ(four[3], 4);
    EXPECT_EQ(complaints(), before);
    EXPECT_EQ(four[4], 0);
    EXPECT_EQ(complaints(), before + 1);
    four[4] = 0x55; // written to a scratch byte, not past the end
    four[-1] = 0x66;
    empty[0] = 0x77;
    EXPECT_EQ(bytes(four), Four);
    // Reads 0 although 0x55 was just written through the same index: a stray write must not come
    // back in a later read.
    const CmdBuf &constant = four;
    EXPECT_EQ(constant[4], 0);
    four[0] = 9;
    EXPECT_EQ(four.const_data()[0], 9);
}
