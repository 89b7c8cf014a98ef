/*
 * Checks the decimal Number type in two ways. The parameterised test reads rows of operation,
 * operands and expected text from a tab-separated file, looks the operation up in a table of small
 * functions and compares the resulting strings. The separate tests pin down single rules:
 * rounding, null, integer limits and failed conversions. An operation is run only if its name
 * appears in the file, in the table and in the list of test parameters, so the three must be kept
 * in step.
 */
#include "number.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Case
{
    // All columns stay text, so operands and results reach the comparison without a detour through
    // binary floating point. For operations with one operand b is not used.
    std::string op, a, b, expected;
};

std::vector<Case> casesOf(const std::string &op)
{
    std::ifstream in(NUMBER_CASES_FILE);
    std::vector<Case> cases;
    std::string line;
    while (std::getline(in, line)) {
        std::vector<std::string> fields;
        std::stringstream row(line);
        std::string field;
        while (std::getline(row, field, '\t'))
            fields.push_back(field);
        // Short lines are padded with empty fields, because getline yields no field after a
        // trailing tab. Indices 0 to 3 are then valid even for a blank line.
        fields.resize(4);
        if (fields[0] == op)
            cases.push_back({fields[0], fields[1], fields[2], fields[3]});
    }
    return cases;
}

Number operand(const std::string &text)
{
    // "i:42" goes through the integer constructor, while "42" goes through the decimal parser, so
    // the file can reach both ways of making a number.
    if (text.rfind("i:", 0) == 0)
        return Number(std::stoll(text.substr(2)));
    return Number::fromString(text);
}

std::string bits(std::initializer_list<bool> values)
{
    // One digit per answer in the order given: {true, false, true} becomes "101".
    std::string s;
    for (bool v : values)
        s += v ? '1' : '0';
    return s;
}

std::string hexDouble(double d)
{
    char text[64];
    // The %a form is exact, so two doubles that differ in the last bit give different texts, which
    // a rounded decimal form could hide.
    std::snprintf(text, sizeof text, "%a", d);
    return text;
}

using Operation = std::function<std::string(const Case &)>;

const std::map<std::string, Operation> &operations()
{
    // Built once, on first use. The result of each entry must be spelled exactly as in the
    // expected column of the file.
    static const std::map<std::string, Operation> table = {
        {"parse", [](const Case &c) {
             bool ok = false;
             const Number n = Number::fromString(c.a, &ok);
             // The success flag is part of the answer: a parsed 12.5 reads "12.5|1".
             return n.toString() + (ok ? "|1" : "|0");
         }},
        {"add", [](const Case &c) { return (operand(c.a) + operand(c.b)).toString(); }},
        {"sub", [](const Case &c) { return (operand(c.a) - operand(c.b)).toString(); }},
        {"mul", [](const Case &c) { return (operand(c.a) * operand(c.b)).toString(); }},
        {"div", [](const Case &c) { return (operand(c.a) / operand(c.b)).toString(); }},
        {"rem", [](const Case &c) { return (operand(c.a) % operand(c.b)).toString(); }},
        {"neg", [](const Case &c) { return (-operand(c.a)).toString(); }},
        {"abs", [](const Case &c) { return operand(c.a).abs().toString(); }},
        {"floor", [](const Case &c) { return Number::floor(operand(c.a)).toString(); }},
        {"pow", [](const Case &c) { return Number::pow(operand(c.a), std::stoi(c.b)).toString(); }},
        {"round", [](const Case &c) { return operand(c.a).round(std::stoi(c.b)).toString(); }},
        {"cmp", [](const Case &c) {
             const Number x = operand(c.a), y = operand(c.b);
             // Six answers at once show whether the operators agree with each other: 5 against 5
             // gives "010110".
             return bits({x < y, x <= y, x > y, x >= y, x == y, x != y});
         }},
        {"preds", [](const Case &c) {
             const Number x = operand(c.a);
             return bits({x.isNull(), x.isZero(), x.isInteger()});
         }},
        {"toint", [](const Case &c) {
             const Number x = operand(c.a);
             return std::to_string(x.toInt32()) + "|" + std::to_string(x.toUInt32()) + "|" +
                    std::to_string(x.toInt64()) + "|" + std::to_string(x.toUInt64());
         }},
        {"scaled", [](const Case &c) {
             const Number x = operand(c.a);
             const int k = std::stoi(c.b);
             // The second operand is the number of decimal places to shift by before the
             // conversion, so 12.345 with 2 gives 1235.
             return std::to_string(x.toInt64(k)) + "|" + std::to_string(x.toUInt64(k));
         }},
        {"todbl", [](const Case &c) { return hexDouble(operand(c.a).toDouble()); }},
        {"dbl", [](const Case &c) { return Number::fromDouble(std::strtod(c.a.c_str(), nullptr)).toString(); }},
    };
    return table;
}

class NumberReference : public ::testing::TestWithParam<std::string>
{
};

// Every operation against Python's decimal module on the same context.
TEST_P(NumberReference, MatchesDecimalModule)
{
    const std::vector<Case> cases = casesOf(GetParam());
    // A file that cannot be opened, or an operation name missing from it, yields no cases and
    // would otherwise pass.
    ASSERT_FALSE(cases.empty());
    // at() throws for a name that is not in the table, where operator[] is not available on a
    // const map.
    const Operation &run = operations().at(GetParam());
    int failures = 0;
    for (const Case &c : cases) {
        std::string got;
        ASSERT_NO_THROW(got = run(c)) << c.a << " " << c.b;
        // Python and printf spell hexadecimal doubles differently.
        const std::string want = c.op == "todbl" ? hexDouble(std::strtod(c.expected.c_str(), nullptr)) : c.expected;
        // Each mismatch is counted, but only the first 20 are printed; the increment runs only
        // when the texts differ.
        if (got != want && ++failures <= 20)
            ADD_FAILURE() << c.op << "(" << c.a << ", " << c.b << "): got " << got << ", want " << want;
    }
    EXPECT_EQ(failures, 0) << "of " << cases.size() << " cases";
}

INSTANTIATE_TEST_SUITE_P(Operations, NumberReference,
                         ::testing::Values("parse", "add", "sub", "mul", "div", "rem", "neg", "abs", "floor",
                                           "pow", "round", "cmp", "preds", "toint", "scaled", "todbl", "dbl"),
                         [](const auto &info) { return info.param; });

TEST(Number, ReceiptFiguresComeOutAsTheRegisterComputesThem)
{
    // The product 99.999 rounds to 100.00 and is written without the trailing zeros.
    EXPECT_EQ((Number::fromString("33.333") * 3).round(2).toString(), "100");
    // Halves go away from zero on both sides. Rounding halves to the even digit would give 2.34
    // and -2.34.
    EXPECT_EQ(Number::fromString("2.345").round(2).toString(), "2.35");
    EXPECT_EQ(Number::fromString("-2.345").round(2).toString(), "-2.35");
    // The sign must not survive a result of zero, or "-0" would be printed.
    EXPECT_EQ(Number::fromString("-0.001").round(2).toString(), "0");
    // Shifted by two places this is 1234.5, and the half goes up; the next line has 1234.4, which
    // goes down.
    EXPECT_EQ(Number::fromString("12.345").toInt64(2), 1235);
    EXPECT_EQ(Number::fromString("12.344").toInt64(2), 1234);
    EXPECT_EQ(Number::fromString("99999999999.99").toInt64(2), 9999999999999);
    // A negative number becomes 0 rather than wrapping to a huge unsigned value.
    EXPECT_EQ(Number(-1).toUInt64(), 0u);
    EXPECT_EQ(Number::floor(Number::fromString("-0.5")).toString(), "-1");
    // Number::floor gives 3 here, where a mathematical floor gives 2, so std::floor is no
    // substitute for it.
    EXPECT_EQ(Number::floor(Number::fromString("2.7")).toString(), "3");
    EXPECT_TRUE(Number::fromString("2.0").isInteger());
    EXPECT_FALSE(Number::fromString("2.5").isInteger());
    EXPECT_EQ(Number::pow(Number(10), -2).toString(), "0.01");
    EXPECT_EQ(Number::pow(Number(2), 0).toString(), "1");
    // Doubles come in with six decimals, trailing zeros included. For 1e20 the 16-digit precision
    // leaves no room for them, hence the exponent form with 15 decimals.
    EXPECT_EQ(Number::fromDouble(0.1).toString(), "0.100000");
    EXPECT_EQ(Number::fromDouble(2.675).toString(), "2.675000");
    EXPECT_EQ(Number::fromDouble(1e20).toString(), "1.000000000000000E+20");
}

TEST(Number, ConversionFailureIsNullWithTheFlagCleared)
{
    // Starts as true, so the first check shows that a failure really clears the flag and does not
    // merely leave it alone.
    bool ok = true;
    EXPECT_TRUE(Number::fromString("12,5", &ok).isNull());
    EXPECT_FALSE(ok);
    EXPECT_EQ(Number::fromString("12.5", &ok).toString(), "12.5");
    EXPECT_TRUE(ok);
    // The standard's syntax has no blanks or digit separators.
    for (const char *text : {" 1", "1 ", "1_000", "\t5", "1\n"}) {
        EXPECT_TRUE(Number::fromString(text, &ok).isNull()) << text;
        EXPECT_FALSE(ok) << text;
    }
    EXPECT_TRUE(Number(static_cast<const char *>(nullptr)).isNull());
    EXPECT_TRUE(Number::fromDouble(std::nan("")).isNull());
}

TEST(Number, NullComparesUnorderedAndStaysNull)
{
    const Number nil = Number::null();
    const Number five(5);
    // A null passes "greater than" and fails "less than", and is not even equal to itself, so code
    // that compares amounts has to ask isNull() first.
    EXPECT_TRUE(nil > five);
    EXPECT_TRUE(nil >= five);
    EXPECT_FALSE(nil < five);
    EXPECT_FALSE(nil <= five);
    EXPECT_FALSE(nil == nil);
    EXPECT_TRUE(nil != nil);
    // A null converts to 0, so the integer alone does not tell a null from a real zero.
    EXPECT_EQ(nil.toInt64(), 0);
    EXPECT_EQ(nil.toInt64(2), 0);
    Number n(7);
    n.setNull();
    EXPECT_TRUE(n.isNull());
    n.setZero();
    EXPECT_TRUE(n.isZero());
    EXPECT_EQ(n.toString(), "0");
}

TEST(Number, SixtyFourBitIntegersAreHeldExactly)
{
    const long long lowest = std::numeric_limits<long long>::min();
    const long long highest = std::numeric_limits<long long>::max();
    // The lowest value has no positive counterpart in 64 bits, so negating it on the way in would
    // overflow.
    EXPECT_EQ(Number(lowest).toString(), "-9223372036854775808");
    EXPECT_EQ(Number(lowest).toInt64(), lowest);
    EXPECT_EQ(Number(highest).toInt64(), highest);
    EXPECT_EQ(Number(highest).toUInt64(), static_cast<uint64_t>(highest));
    EXPECT_EQ(Number(int64_t{-5}).toInt32(), -5);
    // Arithmetic rounds to 16 digits; the exponent then stays above 0.
    EXPECT_EQ((Number(highest) * 1).toInt64(), 0);
    // Conversion to an integer gives 0 as soon as the exponent is above 0, so "1E3" yields 0 and
    // not 1000. The product above ends the same way: its 19 digits are cut to 9223372036854776
    // with exponent 3.
    EXPECT_EQ(Number::fromString("1E3").toInt32(), 0);
}

TEST(Number, CompoundFormsAssignTheBinaryResult)
{
    Number n = Number::fromString("10.5");
    n += Number(2);
    EXPECT_EQ(n.toString(), "12.5");
    n -= Number::fromString("0.5");
    // The result keeps the decimal place of its operands, so "12.0" is expected and not "12".
    EXPECT_EQ(n.toString(), "12.0");
    n *= Number(3);
    EXPECT_EQ(n.toString(), "36.0");
    n /= Number(8);
    EXPECT_EQ(n.toString(), "4.5");
    n = n;
    EXPECT_EQ(n.toString(), "4.5");
}

}  // namespace
