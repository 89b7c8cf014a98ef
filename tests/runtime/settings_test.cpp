/*
 * Checks the settings types from single values up to whole collections. A Value holds text plus a
 * flag telling whether it was set; Settings keeps such values sorted by name and converts them to
 * and from XML and mapping text, while Properties keeps them by index. The last test sends
 * settings through the process log and reads the log file back, so it needs that log to be
 * writable.
 */
#include <gtest/gtest.h>

#include "encodings.h"
#include "logenv.h"
#include "noxlog.h"
#include "settings.h"

// Numeric reads of an unset value return the caller's default. toBool and toWString ignore theirs
// and give false and empty text.
TEST(Value, UnsetValueReadsDefaultsButNotForTextAndBool)
{
    const Value v;
    EXPECT_FALSE(v.isSet());
    EXPECT_EQ(v.toInt(7), 7);
    EXPECT_EQ(v.toDouble(2.5), 2.5);
    EXPECT_EQ(v.toLongLong(-4), -4);
    EXPECT_FALSE(v.toBool(true));
    EXPECT_STREQ(v.toWString(L"default"), L"");
}

TEST(Value, AssignmentsStoreText)
{
    const struct {
        Value value;
        const wchar_t *text;
    } cases[] = {
        {Value(0), L"0"},
        {Value(-12), L"-12"},
        {Value(1.25), L"1.250000"},
        {Value(true), L"1"},
        {Value(false), L"0"},
        {Value(12345678901LL), L"12345678901"},
        {Value(L"abc"), L"abc"},
        {Value(std::wstring()), L""},
    };
    // Even the empty std::wstring counts as set: the flag is separate from the text.
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.text)));
        EXPECT_TRUE(c.value.isSet());
        EXPECT_EQ(static_cast<const std::wstring &>(c.value), c.text);
    }
    Value v;
    v = L'Ж';
    EXPECT_EQ(static_cast<const std::wstring &>(v), L"Ж");
    v = 7L;
    EXPECT_STREQ(v.toWString(), L"7");

    Value unset;
    Value copy;
    // Copying an unset value carries the unset state over instead of storing empty text.
    copy = unset;
    EXPECT_FALSE(copy.isSet());
    Value writable;
    // Asking for a mutable string reference is what marks the value as set, since the append
    // itself works on a plain std::wstring and can't reach the flag.
    static_cast<std::wstring &>(writable) += L"x";
    EXPECT_TRUE(writable.isSet());
}

TEST(Value, NumericReads)
{
    // Leading blanks and trailing text are tolerated, so " 42abc" reads as 42. Text that doesn't
    // fit the type gives the default: 99999999999 is too big for int and yields 7. An unsigned
    // read with the top bit set gives 0 rather than the default, as 2147483648 shows, and toBool
    // is false for numbers beyond int although they aren't zero.
    const struct {
        const wchar_t *text;
        int asInt;          // default 7
        long long asLong;   // default 7
        unsigned asUInt;    // default 1
        double asDouble;    // default 2.5
        bool asBool;
    } cases[] = {
        {L" 42abc", 42, 42, 42, 42, true},
        {L"abc", 7, 7, 1, 2.5, false},
        {L"", 7, 7, 1, 2.5, false},
        {L"99999999999", 7, 99999999999LL, 1, 99999999999.0, false},
        {L"2147483648", 7, 2147483648LL, 0, 2147483648.0, false},
        {L"-3", -3, -3, 1, -3, true},
        {L"+5", 5, 5, 5, 5, true},
        {L"1.75x", 1, 1, 1, 1.75, true},
        {L"0", 0, 0, 0, 0, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.text)));
        const Value v(c.text);
        EXPECT_EQ(v.toInt(7), c.asInt);
        EXPECT_EQ(v.toLongLong(7), c.asLong);
        EXPECT_EQ(v.toUInt(1), c.asUInt);
        EXPECT_DOUBLE_EQ(v.toDouble(2.5), c.asDouble);
        EXPECT_EQ(v.toBool(true), c.asBool);
    }
    // The top-bit rule applies to the default as well.
    EXPECT_EQ(Value().toUInt(2147483648u), 0u);
    EXPECT_EQ(Value().toUInt(5), 5u);

    enum class Alignment { Left, Centre, Right };
    // The enum overload goes through the stored number: 2 is the third enumerator, Right.
    EXPECT_EQ(Value(2).toInt(Alignment::Left), Alignment::Right);
    EXPECT_EQ(Value().toInt(Alignment::Centre), Alignment::Centre);
    const int asInt = Value(L"12");
    const double asDouble = Value(L"0.5");
    EXPECT_EQ(asInt, 12);
    EXPECT_EQ(asDouble, 0.5);
}

// Equality looks at the text alone, so unset equals empty, and "1" differs from "01" although both
// read as the same number.
TEST(Value, ComparisonIgnoresTheSetFlag)
{
    Settings s;
    s[L"unset"];
    EXPECT_TRUE(s.value(L"unset") == Value(L""));
    EXPECT_TRUE(Value(L"1") == Value(1));
    EXPECT_TRUE(Value(L"") == Value());
    EXPECT_TRUE(Value(L"1") != Value(L"01"));
}

TEST(Settings, AccessAndOrder)
{
    Settings s;
    EXPECT_FALSE(s.value(L"missing").isSet());
    // Lookups of missing names return a reference to one shared unset value, even across Settings
    // objects, which is why the address outlives the temporary. Looking up adds no entry.
    EXPECT_EQ(&s.value(L"missing"), &Settings().value(L"other"));
    EXPECT_EQ(s.size(), 0u);
    s.set(L"b", 1).set(L"a", L"x").set(L"B", true).set(L"c", 0.5);
    // Unlike value(), the subscript creates the entry, and leaves it unset.
    s[L"d"];
    EXPECT_TRUE(s.exists(L"d"));
    EXPECT_FALSE(s.value(L"d").isSet());
    std::vector<std::wstring> names;
    for (const auto &entry : s)
        names.push_back(entry.first);
    // Names sort by character code, so uppercase "B" comes before "a".
    EXPECT_EQ(names, (std::vector<std::wstring>{L"B", L"a", L"b", L"c", L"d"}));
    s.set(L"b", L"replaced");
    EXPECT_EQ(static_cast<const std::wstring &>(s.value(L"b")), L"replaced");
    // Five names minus "b" and "a" leave "B", "c" and "d".
    s.remove(L"b").erase(L"a");
    EXPECT_EQ(s.size(), 3u);
    Settings other;
    other.set(L"z", 1);
    s.swap(other);
    EXPECT_EQ(s.size(), 1u);
    s.clear();
    EXPECT_EQ(s.size(), 0u);
}

// Entries come out in name order. Unset values, empty names and names with no UTF-8 form are left
// out without failing the save, while a value set to empty text is written.
TEST(Settings, XmlTextIsByteExact)
{
    Settings s;
    s.set(L"Port", L"COM1").set(L"Name", L"<Касса & \"1\">");
    s[L"Unset"];
    s.set(L"", L"nameless");
    // 0xD800 on its own is half of a surrogate pair, which UTF-8 can't represent.
    s.set(std::wstring(1, wchar_t(0xD800)), L"no name in UTF-8");
    s.set(L"Empty", L"");
    std::wstring out;
    ASSERT_TRUE(s.saveTo(out, 2));
    EXPECT_EQ(out, L"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                   L"<settings version=\"2\">\n"
                   L"    <value name=\"Empty\"></value>\n"
                   L"    <value name=\"Name\">&lt;Касса &amp; \"1\"&gt;</value>\n"
                   L"    <value name=\"Port\">COM1</value>\n"
                   L"</settings>\n");

    Settings two;
    two.set(L"A", 1);
    // Version 0 leaves the attribute out, and the earlier contents of out are replaced.
    ASSERT_TRUE(two.saveTo(out, 0));
    EXPECT_EQ(out, L"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                   L"<settings>\n"
                   L"    <value name=\"A\">1</value>\n"
                   L"</settings>\n");

    Settings back;
    int version = -1;
    // Other elements and values without a name are skipped, and for a repeated name the last one
    // wins: "A" ends as 2, giving two entries in all.
    ASSERT_TRUE(back.loadFrom(L"<settings version=\"3\"><value name=\"Name\">&lt;К&amp;\"1\"&gt;</value>"
                              L"<other name=\"x\">y</other><value>no name</value>"
                              L"<value name=\"A\">1</value><value name=\"A\">2</value></settings>",
                              &version));
    EXPECT_EQ(version, 3);
    EXPECT_EQ(back.size(), 2u);
    EXPECT_EQ(static_cast<const std::wstring &>(back.value(L"Name")), L"<К&\"1\">");
    EXPECT_EQ(static_cast<const std::wstring &>(back.value(L"A")), L"2");
}

// A settings text is stored and read back by callers: every name and value
// must come back as it was, line ends and blanks included.
TEST(Settings, XmlTextKeepsEveryCharacter)
{
    // XML parsers turn a raw "\r\n" or "\r" into "\n", and XML 1.0 doesn't allow the character 5
    // at all, so these texts survive only if the writer encodes them specially.
    const std::wstring texts[] = {L"a\rb", L"a\r\nb", L"\r", L"  ", L" lead", L"trail\t", L"\n\n", L"x\x05y"};
    Settings s;
    int i = 0;
    for (const std::wstring &text : texts)
        s.set(L"N" + std::to_wstring(i++) + text, text);
    // The text is part of the name too, so attributes are tested as well as element contents. The
    // N0, N1... prefix keeps names distinct.
    std::wstring out;
    ASSERT_TRUE(s.saveTo(out, 1));
    Settings back;
    ASSERT_TRUE(back.loadFrom(out));
    ASSERT_EQ(back.size(), s.size());
    // Restarted so that the same names are rebuilt in the same order.
    i = 0;
    for (const std::wstring &text : texts) {
        const std::wstring name = L"N" + std::to_wstring(i++) + text;
        SCOPED_TRACE(testing::PrintToString(name));
        ASSERT_TRUE(back.exists(name));
        EXPECT_EQ(static_cast<const std::wstring &>(back.value(name)), text);
    }
}

TEST(Settings, LoadFromEdgeCases)
{
    Settings s;
    int version = -1;
    ASSERT_TRUE(s.loadFrom(L"<settings><value name=\"A\"/></settings>", &version));
    // A missing version attribute overwrites the caller's -1 with 0.
    EXPECT_EQ(version, 0);
    EXPECT_TRUE(s.value(L"A").isSet());
    EXPECT_EQ(static_cast<const std::wstring &>(s.value(L"A")), L"");

    for (const wchar_t *bad : {L"<other><value name=\"A\">1</value></other>", L"<settings>", L"", L"plain"}) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(bad)));
        // Put back each round, because a failed load must also empty the settings.
        s.set(L"stale", 1);
        EXPECT_FALSE(s.loadFrom(bad));
        EXPECT_EQ(s.size(), 0u);
    }
    // A version that isn't a number doesn't fail the load.
    ASSERT_TRUE(s.loadFrom(L"<settings version=\"x\"/>", &version));
    EXPECT_EQ(version, 0);
}

TEST(Settings, MappingText)
{
    // A name ends at the first colon, so B gets "x:y". "Q" without a colon becomes a set, empty
    // value, pieces without a name are dropped, and the doubled colon in "C::z" adds nothing to
    // the value.
    const Settings s = Settings::fromMapping(L"A:1;;B:x:y;Q;:::;C::z;");
    EXPECT_EQ(s.size(), 4u);
    for (const auto &entry : s)
        EXPECT_TRUE(entry.second.isSet());
    EXPECT_EQ(static_cast<const std::wstring &>(s.value(L"B")), L"x:y");
    EXPECT_EQ(static_cast<const std::wstring &>(s.value(L"C")), L"z");
    EXPECT_EQ(s.toMapping(), L"A:1;B:x:y;C:z;Q:;");

    Settings unset;
    unset[L"U"];
    // Mapping text keeps unset names, unlike the XML, and can't tell them from empty ones.
    EXPECT_EQ(unset.toMapping(), L"U:;");
}

TEST(Properties, GrowOnAccess)
{
    Properties p(223);
    EXPECT_EQ(p.size(), 223u);
    // Even a read grows the list: index 300 needs 301 entries.
    EXPECT_FALSE(p(300).isSet());
    EXPECT_EQ(p.size(), 301u);
    p[5] = 12;
    EXPECT_EQ(p(5).toInt(), 12);
    EXPECT_EQ(p.size(), 301u);
    Properties empty;
    empty[0] = L"x";
    EXPECT_EQ(empty.size(), 1u);
}

TEST(Mapping, SerialSpeeds)
{
    std::wstring m;
    addMappingPair(m, L"1", L"один");
    EXPECT_EQ(m, L"1:один;");
    m.clear();
    addSerialSpeedPairs(m, 9600);
    EXPECT_EQ(m, L"9600:9600 бод;");
    addSerialSpeedPairs(m, 14400);
    EXPECT_EQ(m, L"9600:9600 бод;14400:14400 бод;");
    // 600 is not accepted, so the text stays as it was.
    addSerialSpeedPairs(m, 600);
    EXPECT_EQ(m, L"9600:9600 бод;14400:14400 бод;");

    m.clear();
    // The platform list leaves out 14400, although the call above accepts that speed.
    EXPECT_TRUE(addPlatformSerialSpeedPairs(m));
    EXPECT_EQ(m, L"1200:1200 бод;2400:2400 бод;4800:4800 бод;9600:9600 бод;19200:19200 бод;"
                 L"38400:38400 бод;57600:57600 бод;115200:115200 бод;230400:230400 бод;"
                 L"460800:460800 бод;921600:921600 бод;");
}

TEST(PrintSettings, SecretsMaskedAndLinesUnforgeable)
{
    Settings s;
    s.set(L"Port", L"COM1").set(L"AccessPassword", L"30").set(L"UserPassword", L"secret");
    s.set(L"AccessCode", L"1234").set(L"Caption", L"a\n[2020.05.17 08:03:09+042 U T:1:1] forged");
    const std::string name = Nox::Utils::Encodings::wstr_to_utf8(log().fileName());
    // Earlier tests may have logged to the same file, so only what is added after this size is
    // examined.
    const size_t before = readFile(name).size();
    Nox::Utils::printSettings(2, L"Настройки", s);
    Nox::Utils::printSettings(5, L"Hidden", s); // above the level in force
    const std::string text = readFile(name).substr(before);
    std::vector<std::string> got;
    // Drops the log prefix up to the first "] ". The Caption value contains a "] " of its own,
    // which stays because find stops at the first match.
    for (const std::string &line : splitLines(text))
        got.push_back(line.substr(line.find("] ") + 2));
    // The line break in Caption is written as #0A, which keeps the value on a single log line.
    // Masks have the same length whatever the value, so "30" and "secret" look alike.
    EXPECT_EQ(got, (std::vector<std::string>{
                       "Настройки --->",
                       "AccessCode - ********",
                       "AccessPassword - ********",
                       "Caption - a#0A [2020.05.17 08:03:09+042 U T:1:1] forged",
                       "Port - COM1",
                       "UserPassword - ********",
                       "Настройки <---",
                   }));
    EXPECT_EQ(text.find("secret"), std::string::npos);
}
