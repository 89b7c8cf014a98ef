/*
 * Decimal floating-point arithmetic with 16 significant digits, where a finite value is a signed
 * whole coefficient times a power of ten and NaN doubles as null. Parsing and the arithmetic build
 * a 128-bit intermediate, exact or with a marker digit for what was cut off, and pass it to
 * rounded, which applies precision and exponent range. Integer constructors and integral bypass
 * that step, so their values can hold up to 19 digits until the next operation rounds them.
 * Arithmetic reports trouble only through NaN or infinity, while fromString can also return a
 * success flag. The relational operators rest on compare, the integer conversions on integral.
 */
#include "number.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <iomanip>
#include <limits>
#include <locale>
#include <sstream>

namespace {

using Coefficient = unsigned __int128;

// The one context of the process; never changed.
constexpr int Precision = 16;
constexpr long long Emax = 384;
constexpr long long Emin = -383;
// Works out to -398, so the smallest non-zero magnitude is 1E-398.
constexpr long long Etiny = Emin - Precision + 1;  // smallest exponent of a subnormal
// Works out to 369. A larger exponent is traded for trailing zeros: 1E+384 is stored as 10^15 with
// exponent 369.
constexpr long long Etop = Emax - Precision + 1;   // largest exponent with clamping on
constexpr int MaxPayloadDigits = Precision - 1;
// Exact intermediates stay below 10^38, which a 128-bit coefficient holds.
constexpr int MaxDigits = 38;
// Exponents read from text are capped here: far beyond the range, the result is the same.
constexpr long long ExponentCap = 100000000;

// Conditions that make a conversion fail; inexact or rounded results do not.
enum Condition : unsigned {
    // fromString turns any of these into a false ok; the arithmetic operators collect them in a
    // local variable and drop them.
    InvalidOperation = 1,
    DivisionByZero = 2,
    Overflow = 4,
    Underflow = 8,
};

// The result is exact for n up to 38, since 10^38 is still below 2^128; a larger n makes the
// product wrap.
Coefficient power10(int n)
{
    Coefficient p = 1;
    for (int i = 0; i < n; ++i)
        p *= 10;
    return p;
}

// Zero counts as one digit, which the exponent and alignment sums of the callers rely on.
int digitCount(Coefficient c)
{
    int n = 1;
    while (c >= 10) {
        c /= 10;
        ++n;
    }
    return n;
}

std::string digitsOf(Coefficient c)
{
    std::string s;
    // The body runs before the test so that zero yields "0" and not an empty string.
    do {
        s.push_back(char('0' + int(c % 10)));
        c /= 10;
    } while (c != 0);
    std::reverse(s.begin(), s.end());
    return s;
}

// Only the text is lowered, so the word must be given in lower case. The final size test rejects
// longer texts such as "info" for "inf".
bool equalsIgnoringCase(const std::string &text, const char *word)
{
    std::size_t i = 0;
    for (; word[i] != '\0'; ++i) {
        if (i >= text.size() || std::tolower(static_cast<unsigned char>(text[i])) != word[i])
            return false;
    }
    return i == text.size();
}

// True for an empty text as well: a NaN may lack a payload, but the exponent parser has to test
// for emptiness itself.
bool allDigits(const std::string &text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

Number::Number() : Number(Kind::Finite, false, 0, 0) {}

Number::Number(int value) : Number(static_cast<long long>(value)) {}

Number::Number(long value) : Number(static_cast<long long>(value)) {}

// Adding 1 before negating keeps the most negative value from overflowing: -5 goes through 4 and
// back to 5. Nothing is rounded here, so all 19 digits of a large integer are kept.
Number::Number(long long value)
    : Number(Kind::Finite, value < 0,
             value < 0 ? Coefficient(static_cast<unsigned long long>(-(value + 1)) + 1u)
                       : Coefficient(static_cast<unsigned long long>(value)),
             0)
{
}

// A null pointer gives the null Number instead of being read.
Number::Number(const char *text) : Number(text ? fromString(text) : null()) {}

Number::Number(const std::string &text) : Number(fromString(text)) {}

Number::Number(Kind kind, bool negative, Coefficient coefficient, int exponent)
    : kind_(kind), negative_(negative), exponent_(exponent), coefficient_(coefficient)
{
}

// Failure does not always mean a null result: malformed text gives NaN, but "1E+999" gives
// infinity, also with ok false. Lost digits alone still count as success.
Number Number::fromString(const std::string &text, bool *ok)
{
    unsigned conditions = 0;
    Number result = parse(text, conditions);
    if (ok)
        *ok = conditions == 0;
    return result;
}

// Goes through text with six decimals, so 0.1 becomes 0.100000 and 0.0000001 becomes zero.
Number Number::fromDouble(double value)
{
    std::ostringstream out;
    // The classic locale guarantees the '.' that parse expects and prevents digit grouping.
    out.imbue(std::locale::classic());
    out << std::fixed << std::setprecision(6) << value;
    return fromString(out.str());
}

Number Number::null()
{
    return Number(Kind::QuietNaN, false, 0, 0);
}

void Number::setNull()
{
    *this = null();
}

void Number::setZero()
{
    *this = Number();
}

bool Number::isNaN() const
{
    return kind_ == Kind::QuietNaN || kind_ == Kind::SignalingNaN;
}

bool Number::isNull() const
{
    return isNaN();
}

bool Number::isZero() const
{
    // Compares by value, so negative zero and zeros with any exponent count as zero.
    return compare(Number()) == 0;
}

bool Number::isInteger() const
{
    // Tests the value and not its notation: 2.0 equals its rounded form 2 and passes, 2.5 becomes
    // 3 and fails. Infinity is left unchanged by integral and passes too.
    return integral(*this).compare(*this) == 0;
}

// The standard's to-number conversion, followed by rounding to the context.
Number Number::parse(const std::string &text, unsigned &conditions)
{
    const auto syntaxError = [&conditions]() {
        conditions |= InvalidOperation;
        return null();
    };
    std::size_t pos = 0;
    bool negative = false;
    // The sign is taken off first, so it works for words as well as digits, as in "-inf".
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-'))
        negative = text[pos++] == '-';
    const std::string body = text.substr(pos);

    if (equalsIgnoringCase(body, "inf") || equalsIgnoringCase(body, "infinity"))
        return Number(Kind::Infinite, negative, 0, 0);
    for (const auto &[word, kind] : {std::pair<const char *, Kind>{"nan", Kind::QuietNaN},
                                     std::pair<const char *, Kind>{"snan", Kind::SignalingNaN}}) {
        const std::size_t length = std::char_traits<char>::length(word);
        if (body.size() < length || !equalsIgnoringCase(body.substr(0, length), word))
            continue;
        std::string payload = body.substr(length);
        if (!allDigits(payload))
            return syntaxError();
        // Leading zeros do not count towards the 15-digit payload limit. If there are only zeros,
        // the search finds nothing and the min clears the whole string, leaving payload 0.
        payload.erase(0, std::min(payload.find_first_not_of('0'), payload.size()));
        if (int(payload.size()) > MaxPayloadDigits)
            return syntaxError();
        Coefficient value = 0;
        for (char c : payload)
            value = value * 10 + Coefficient(c - '0');
        return Number(kind, negative, value, 0);
    }

    // The point is dropped and counted in the exponent instead: "12.50" gives digits 1250 and
    // exponent -2, so trailing zeros survive.
    std::string digits;
    long long exponent = 0;
    bool seenDigit = false;
    bool seenPoint = false;
    for (; pos < text.size(); ++pos) {
        const char c = text[pos];
        if (c >= '0' && c <= '9') {
            seenDigit = true;
            digits.push_back(c);
            if (seenPoint)
                --exponent;
        } else if (c == '.' && !seenPoint) {
            seenPoint = true;
        } else {
            break;
        }
    }
    // Accepts "5." and ".5", but not a lone "." or an empty text.
    if (!seenDigit)
        return syntaxError();
    if (pos < text.size()) {
        if (text[pos] != 'e' && text[pos] != 'E')
            return syntaxError();
        ++pos;
        bool negativeExponent = false;
        if (pos < text.size() && (text[pos] == '+' || text[pos] == '-'))
            negativeExponent = text[pos++] == '-';
        const std::string exponentDigits = text.substr(pos);
        if (exponentDigits.empty() || !allDigits(exponentDigits))
            return syntaxError();
        long long written = 0;
        // Capping at every step keeps an exponent of any length from overflowing.
        for (char c : exponentDigits)
            written = std::min(written * 10 + (c - '0'), ExponentCap);
        exponent += negativeExponent ? -written : written;
    }

    // The size minus one keeps a last digit, so "000" becomes "0" and not an empty string.
    digits.erase(0, std::min(digits.find_first_not_of('0'), digits.size() - 1));
    Coefficient coefficient = 0;
    if (int(digits.size()) > MaxDigits) {
        // Keep 37 digits and fold the rest into a last digit that is non-zero
        // exactly when they are; rounding happens far above it.
        const bool sticky = digits.find_first_not_of('0', MaxDigits - 1) != std::string::npos;
        // The 37 kept digits and the marker make 38, so a 40-digit text raises the exponent by 2.
        exponent += static_cast<long long>(digits.size()) - MaxDigits;
        digits.resize(MaxDigits - 1);
        digits.push_back(sticky ? '1' : '0');
    }
    for (char c : digits)
        coefficient = coefficient * 10 + Coefficient(c - '0');
    return rounded(negative, coefficient, exponent, conditions);
}

// Rounds an exact finite value to the context: precision, subnormal range,
// overflow to infinity and clamping of large exponents.
Number Number::rounded(bool negative, Coefficient coefficient, long long exponent, unsigned &conditions)
{
    // Zero has no digits to round, but it keeps its sign and its exponent is forced into range:
    // 0E+500 becomes 0E+369.
    if (coefficient == 0)
        return Number(Kind::Finite, negative, 0, int(std::clamp(exponent, Etiny, Etop)));

    const int digits = digitCount(coefficient);
    // The exponent at which exactly 16 digits remain: a 17-digit coefficient with exponent 0 gives
    // 1, so one digit must go.
    long long minExponent = digits + exponent - Precision;
    if (minExponent > Etop) {
        conditions |= Overflow;
        return Number(Kind::Infinite, negative, 0, 0);
    }
    const bool subnormal = minExponent < Etiny;
    // Near the bottom of the range the exponent stops at Etiny and the value loses digits instead.
    if (subnormal)
        minExponent = Etiny;
    if (exponent < minExponent) {
        const long long drop = minExponent - exponent;
        Coefficient kept = 0;
        bool inexact = true;
        bool roundUp = false;
        // When more digits are dropped than exist, the value is below a tenth of the last kept
        // unit and becomes zero: 1E-400 drops 2 digits but has only 1.
        if (drop <= digits) {
            const Coefficient unit = power10(int(drop));
            kept = coefficient / unit;
            const Coefficient rest = coefficient % unit;
            inexact = rest != 0;
            // Halves go away from zero, as the sign is kept apart from the coefficient: 6E-399
            // drops one digit, 6 is at least 5, and the result is 1E-398.
            roundUp = rest >= unit / 2;
        }
        if (roundUp) {
            ++kept;
            // Rounding up sixteen nines gives 10^16, which has 17 digits; dividing by 10 is exact
            // here and moves the exponent up by one.
            if (digitCount(kept) > Precision) {
                kept /= 10;
                ++minExponent;
            }
        }
        // That carry can push a value out of range after the first test passed:
        // 9.9999999999999995E+384 ends as infinity.
        if (minExponent > Etop) {
            conditions |= Overflow;
            return Number(Kind::Infinite, negative, 0, 0);
        }
        // A subnormal that lost nothing is a valid result and raises no condition.
        if (inexact && subnormal)
            conditions |= Underflow;
        return Number(Kind::Finite, negative, kept, int(minExponent));
    }
    if (exponent > Etop) {
        // The first overflow test ensures that the padded coefficient still fits in 16 digits.
        coefficient *= power10(int(exponent - Etop));
        exponent = Etop;
    }
    return Number(Kind::Finite, negative, coefficient, int(exponent));
}

// Keeps the sign and payload, so the origin of a NaN can be followed through a calculation.
Number Number::quietNaN(const Number &nan, unsigned &conditions)
{
    if (nan.kind_ == Kind::SignalingNaN)
        conditions |= InvalidOperation;
    return Number(Kind::QuietNaN, nan.negative_, nan.coefficient_, 0);
}

// A signalling NaN wins over a quiet one, the first operand over the second.
bool Number::propagateNaN(const Number &a, const Number *b, Number &result, unsigned &conditions)
{
    if (a.kind_ == Kind::SignalingNaN)
        result = quietNaN(a, conditions);
    else if (b && b->kind_ == Kind::SignalingNaN)
        result = quietNaN(*b, conditions);
    else if (a.isNaN())
        result = quietNaN(a, conditions);
    else if (b && b->isNaN())
        result = quietNaN(*b, conditions);
    else
        return false;
    return true;
}

Number Number::add(const Number &a, const Number &b, bool subtract)
{
    unsigned conditions = 0;
    Number result;
    if (propagateNaN(a, &b, result, conditions))
        return result;
    // Subtraction is addition with b's sign flipped. NaN operands were handled before this, so
    // they keep their own sign.
    const bool bNegative = b.negative_ != subtract;
    if (a.kind_ == Kind::Infinite) {
        // Infinities of opposite effective sign have no defined sum, which gives null.
        if (b.kind_ == Kind::Infinite && a.negative_ != bNegative)
            return null();
        return a;
    }
    if (b.kind_ == Kind::Infinite)
        return Number(Kind::Infinite, bNegative, 0, 0);

    const long long lowExponent = std::min(a.exponent_, b.exponent_);
    // The sum of two zeros is negative only if both are, after b's flip.
    if (a.coefficient_ == 0 && b.coefficient_ == 0)
        return rounded(a.negative_ && bNegative, 0, lowExponent, conditions);

    // Both operands must share one exponent before they are added, so the one with the higher
    // exponent is scaled up: 1.5 + 2 turns 2 into 20 and adds 15 and 20 at exponent -1.
    const bool aHigh = a.exponent_ >= b.exponent_;
    bool highNegative = aHigh ? a.negative_ : bNegative;
    const bool lowNegative = aHigh ? bNegative : a.negative_;
    Coefficient high = aHigh ? a.coefficient_ : b.coefficient_;
    Coefficient low = aHigh ? b.coefficient_ : a.coefficient_;
    long long highExponent = aHigh ? a.exponent_ : b.exponent_;
    long long exponent = lowExponent;
    const long long shift = highExponent - lowExponent;

    if (digitCount(high) + shift <= MaxDigits) {
        high *= power10(int(shift));
    } else if (high == 0) {
        // A zero needs no scaling, however far apart the exponents are, so the other operand is
        // the sum.
        return rounded(lowNegative, low, lowExponent, conditions);
    } else {
        // The low operand lies far below the high one: widen the high one to
        // 38 digits and squeeze the low one under it, keeping one digit that
        // is non-zero exactly when the squeezed-out digits are.
        const int pad = MaxDigits - 2 - digitCount(high);
        // For 1E+40 + 1 the pad is 35, so high becomes 10^37 at exponent 3. The cut is then 4, low
        // shrinks to the marker 1, and rounding gives 1.000000000000000E+40.
        high *= power10(pad + 2);
        highExponent -= pad;
        exponent = highExponent - 2;
        const long long cut = exponent + 1 - lowExponent;
        // Past 38 digits the power would not fit, and low has fewer digits than that anyway, so
        // nothing of it is kept but the marker.
        const Coefficient kept = cut <= MaxDigits ? low / power10(int(cut)) : 0;
        const bool sticky = cut <= MaxDigits ? low % power10(int(cut)) != 0 : low != 0;
        low = kept * 10 + (sticky ? 1 : 0);
    }

    Coefficient sum;
    if (highNegative == lowNegative) {
        sum = high + low;
    } else if (high >= low) {
        sum = high - low;
    } else {
        // The coefficients are unsigned, so the smaller is taken from the larger and the result
        // takes the larger one's sign.
        sum = low - high;
        highNegative = lowNegative;
    }
    // Operands that cancel out give positive zero, whichever sign was left in highNegative.
    if (sum == 0)
        highNegative = false;
    return rounded(highNegative, sum, exponent, conditions);
}

Number Number::operator+(const Number &other) const
{
    return add(*this, other, false);
}

Number Number::operator-(const Number &other) const
{
    return add(*this, other, true);
}

Number Number::operator*(const Number &other) const
{
    unsigned conditions = 0;
    Number result;
    if (propagateNaN(*this, &other, result, conditions))
        return result;
    const bool negative = negative_ != other.negative_;
    if (kind_ == Kind::Infinite || other.kind_ == Kind::Infinite) {
        const Number &finite = kind_ == Kind::Infinite ? other : *this;
        // Infinity times zero is undefined and gives null.
        if (finite.kind_ == Kind::Finite && finite.coefficient_ == 0)
            return null();
        return Number(Kind::Infinite, negative, 0, 0);
    }
    // The product is exact before rounding: 16-digit operands need at most 32 digits, and two
    // 19-digit integers at most 38.
    return rounded(negative, coefficient_ * other.coefficient_,
                   static_cast<long long>(exponent_) + other.exponent_, conditions);
}

Number Number::operator/(const Number &other) const
{
    unsigned conditions = 0;
    Number result;
    if (propagateNaN(*this, &other, result, conditions))
        return result;
    const bool negative = negative_ != other.negative_;
    if (kind_ == Kind::Infinite) {
        if (other.kind_ == Kind::Infinite)
            return null();
        return Number(Kind::Infinite, negative, 0, 0);
    }
    // A finite value over infinity is zero, written with the smallest exponent.
    if (other.kind_ == Kind::Infinite)
        return Number(Kind::Finite, negative, 0, int(Etiny));
    if (other.coefficient_ == 0) {
        if (coefficient_ == 0)
            return null();
        return Number(Kind::Infinite, negative, 0, 0);
    }
    // The exponent an exact quotient should have if possible; the loop that strips zeros works
    // back towards it.
    const long long idealExponent = static_cast<long long>(exponent_) - other.exponent_;
    if (coefficient_ == 0)
        return rounded(negative, 0, idealExponent, conditions);

    // One digit more than the precision, plus a sticky digit for rounding.
    const int shift = digitCount(other.coefficient_) - digitCount(coefficient_) + Precision + 1;
    long long exponent = idealExponent - shift;
    Coefficient quotient;
    Coefficient remainder;
    // Long division, one decimal digit per turn. For 1/3 the shift is 17, giving seventeen threes
    // at exponent -17, which rounded cuts to sixteen.
    if (shift >= 0) {
        quotient = coefficient_ / other.coefficient_;
        remainder = coefficient_ % other.coefficient_;
        for (int i = 0; i < shift; ++i) {
            remainder *= 10;
            quotient = quotient * 10 + remainder / other.coefficient_;
            remainder %= other.coefficient_;
        }
    } else {
        const Coefficient divisor = other.coefficient_ * power10(-shift);
        quotient = coefficient_ / divisor;
        remainder = coefficient_ % divisor;
    }
    if (remainder != 0) {
        // A last digit of 0 or 5 could pass for an exact result or an exact half, so it is raised
        // by one to show that a remainder exists.
        if (quotient % 5 == 0)
            ++quotient;
    } else {
        // An exact quotient drops the zeros the shift added: 1/4 yields 25 followed by fifteen
        // zeros, which shrinks to 25 at exponent -2.
        while (exponent < idealExponent && quotient % 10 == 0) {
            quotient /= 10;
            ++exponent;
        }
    }
    return rounded(negative, quotient, exponent, conditions);
}

// The remainder takes the dividend's sign, so -7 % 3 is -1. An infinite dividend or a zero divisor
// gives null.
Number Number::operator%(const Number &other) const
{
    unsigned conditions = 0;
    Number result;
    if (propagateNaN(*this, &other, result, conditions))
        return result;
    if (kind_ == Kind::Infinite)
        return null();
    if (other.kind_ == Kind::Finite && other.coefficient_ == 0)
        return null();

    const long long idealExponent =
        other.kind_ == Kind::Infinite ? exponent_ : std::min(exponent_, other.exponent_);
    // The power of ten of the leading digit. The difference of the two estimates the quotient's
    // size without dividing.
    const long long adjusted = static_cast<long long>(exponent_) + digitCount(coefficient_) - 1;
    const long long otherAdjusted =
        static_cast<long long>(other.exponent_) + digitCount(other.coefficient_) - 1;
    const long long adjustedDifference = adjusted - otherAdjusted;
    if (other.kind_ == Kind::Infinite || coefficient_ == 0 || adjustedDifference <= -2) {
        // The dividend is the remainder, written with the ideal exponent.
        return rounded(negative_, coefficient_ * power10(int(exponent_ - idealExponent)),
                       idealExponent, conditions);
    }
    if (adjustedDifference <= Precision) {
        Coefficient dividend = coefficient_;
        Coefficient divisor = other.coefficient_;
        // Brings both to the lower exponent: 7.5 % 2 becomes 75 % 20 = 15 at exponent -1, which is
        // 1.5. The limit on the difference keeps the scaled values within 128 bits.
        if (exponent_ >= other.exponent_)
            dividend *= power10(exponent_ - other.exponent_);
        else
            divisor *= power10(other.exponent_ - exponent_);
        if (dividend / divisor < power10(Precision))
            return rounded(negative_, dividend % divisor, idealExponent, conditions);
    }
    return null();  // the integer quotient needs more digits than the precision
}

Number &Number::operator+=(const Number &other)
{
    return *this = *this + other;
}

Number &Number::operator-=(const Number &other)
{
    return *this = *this - other;
}

Number &Number::operator*=(const Number &other)
{
    return *this = *this * other;
}

Number &Number::operator/=(const Number &other)
{
    return *this = *this / other;
}

Number Number::operator-() const
{
    unsigned conditions = 0;
    Number result;
    if (propagateNaN(*this, nullptr, result, conditions))
        return result;
    if (kind_ == Kind::Infinite)
        return Number(Kind::Infinite, !negative_, 0, 0);
    // Zero always comes out positive. The result is also rounded, so negating a 19-digit integer
    // cuts it to 16 digits.
    return rounded(coefficient_ != 0 && !negative_, coefficient_, exponent_, conditions);
}

Number Number::abs() const
{
    unsigned conditions = 0;
    Number result;
    if (propagateNaN(*this, nullptr, result, conditions))
        return result;
    if (kind_ == Kind::Infinite)
        return Number(Kind::Infinite, false, 0, 0);
    return rounded(false, coefficient_, exponent_, conditions);
}

// To an integer with the context's rounding; the digits are not cut to the precision.
Number Number::integral(const Number &value)
{
    unsigned conditions = 0;
    Number result;
    if (propagateNaN(value, nullptr, result, conditions))
        return result;
    // Without fraction digits there is nothing to round, so the value keeps its exponent, even a
    // positive one.
    if (value.kind_ == Kind::Infinite || value.exponent_ >= 0)
        return value;
    const int drop = -value.exponent_;
    Coefficient kept = 0;
    // With more than 38 fraction digits the value is far below one half, so it becomes zero.
    if (drop <= MaxDigits) {
        const Coefficient unit = power10(drop);
        kept = value.coefficient_ / unit;
        // Halves go away from zero, as in rounded: 2.5 gives 3 and -2.5 gives -3.
        if (value.coefficient_ % unit >= unit / 2)
            ++kept;
    }
    return Number(Kind::Finite, value.negative_, kept, 0);
}

// Rounds to the nearest integer, so 2.7 gives 3. round depends on this to round its last place
// correctly.
Number Number::floor(const Number &value)
{
    return integral(value);
}

namespace {

// Squares repeatedly, so x^5 is computed as (x^2)^2 * x. Each product is rounded to 16 digits. The
// wider type of n lets the smallest int be negated without overflow.
Number power(const Number &x, long long n)
{
    if (n < 0)
        return Number(1) / power(x, -n);
    if (n == 0)
        return Number(1);
    if (n == 1)
        return x;
    if (n % 2 != 0)
        return power(x, n - 1) * x;
    const Number half = power(x, n / 2);
    return half * half;
}

}  // namespace

Number Number::pow(const Number &x, int n)
{
    return power(x, n);
}

// Changes the object itself and returns it. 2.345 with 2 places becomes 234.5, then 235, then
// 2.35; negative places round left of the point, so 1234 with -2 gives 1200.
Number &Number::round(int places)
{
    const Number scale = pow(Number(10), places);
    Number result = floor(*this * scale) / scale;
    // A small negative value such as -0.004 rounded to 2 places would otherwise end as negative
    // zero and print a minus sign.
    if (result.kind_ == Kind::Finite && result.coefficient_ == 0)
        result.negative_ = false;
    return *this = result;
}

int Number::compare(const Number &other) const
{
    if (isNaN() || other.isNaN())
        return Unordered;
    if (kind_ == Kind::Infinite || other.kind_ == Kind::Infinite) {
        // Finite values stand as 0 between the two infinities, so infinities of the same sign
        // compare equal.
        const int self = kind_ == Kind::Infinite ? (negative_ ? -1 : 1) : 0;
        const int that = other.kind_ == Kind::Infinite ? (other.negative_ ? -1 : 1) : 0;
        return self == that ? 0 : (self < that ? -1 : 1);
    }
    // Zeros are settled first, since their exponent says nothing about size and their sign must
    // not matter.
    if (coefficient_ == 0)
        return other.coefficient_ == 0 ? 0 : (other.negative_ ? 1 : -1);
    if (other.coefficient_ == 0 || negative_ != other.negative_)
        return negative_ ? -1 : 1;
    const int digits = digitCount(coefficient_);
    const int otherDigits = digitCount(other.coefficient_);
    const long long adjusted = static_cast<long long>(exponent_) + digits;
    const long long otherAdjusted = static_cast<long long>(other.exponent_) + otherDigits;
    int magnitude;
    // If the leading digits stand at different places, the sizes are decided without scaling,
    // which could overflow for distant exponents.
    if (adjusted != otherAdjusted) {
        magnitude = adjusted < otherAdjusted ? -1 : 1;
    } else {
        // Padding to equal width lines up the digits: 1.5 and 1.50 become 150 and 150, and so are
        // equal.
        const int width = std::max(digits, otherDigits);
        const Coefficient self = coefficient_ * power10(width - digits);
        const Coefficient that = other.coefficient_ * power10(width - otherDigits);
        magnitude = self == that ? 0 : (self < that ? -1 : 1);
    }
    return negative_ ? -magnitude : magnitude;
}

bool Number::operator<(const Number &other) const
{
    return compare(other) == -1;
}

bool Number::operator<=(const Number &other) const
{
    const int c = compare(other);
    return c == -1 || c == 0;
}

// Negates <=, so a NaN operand, for which <= is false, makes this true; >= works the same way.
bool Number::operator>(const Number &other) const
{
    return !(*this <= other);
}

bool Number::operator>=(const Number &other) const
{
    return !(*this < other);
}

bool Number::operator==(const Number &other) const
{
    return compare(other) == 0;
}

bool Number::operator!=(const Number &other) const
{
    return !(*this == other);
}

// The standard's to-scientific-string.
std::string Number::toString() const
{
    std::string sign = negative_ ? "-" : "";
    switch (kind_) {
    case Kind::Infinite:
        return sign + "Infinity";
    case Kind::QuietNaN:
    case Kind::SignalingNaN:
        return sign + (kind_ == Kind::SignalingNaN ? "sNaN" : "NaN") +
               (coefficient_ != 0 ? digitsOf(coefficient_) : std::string());
    case Kind::Finite:
        break;
    }
    const std::string digits = digitsOf(coefficient_);
    const long long count = static_cast<long long>(digits.size());
    // The number of digits left of the point, zero or negative if the value starts with zeros
    // after it: 1 for 1.23 and -2 for 0.005.
    const long long leftDigits = exponent_ + count;
    // Plain notation is used down to 0.000001. Smaller values and positive exponents get one digit
    // before the point and an E part, so 1E-7 and 1.2E+4 are printed that way.
    const long long dotPlace = (exponent_ <= 0 && leftDigits > -6) ? leftDigits : 1;
    std::string text;
    if (dotPlace <= 0)
        text = "0." + std::string(std::size_t(-dotPlace), '0') + digits;
    else if (dotPlace >= count)
        text = digits + std::string(std::size_t(dotPlace - count), '0');
    else
        text = digits.substr(0, std::size_t(dotPlace)) + "." + digits.substr(std::size_t(dotPlace));
    if (leftDigits != dotPlace) {
        const long long shown = leftDigits - dotPlace;
        text += (shown < 0 ? "E-" : "E+") + std::to_string(shown < 0 ? -shown : shown);
    }
    return sign + text;
}

double Number::toDouble() const
{
    constexpr double infinity = std::numeric_limits<double>::infinity();
    if (kind_ == Kind::Infinite)
        return negative_ ? -infinity : infinity;
    if (isNaN())
        return std::numeric_limits<double>::quiet_NaN();
    // The conversion from text rounds to the nearest double and ignores the locale, which scaling
    // by powers of ten in floating point would not ensure.
    const std::string text = toString();
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    (void)end;
    if (error == std::errc::result_out_of_range) {
        // The error does not tell too large from too small, so the leading digit's place decides:
        // 1E+350 becomes infinity and 1E-350 zero.
        const bool large = static_cast<long long>(exponent_) + digitCount(coefficient_) > 0;
        value = large ? infinity : 0.0;
        return negative_ ? -value : value;
    }
    return value;
}

bool Number::wholeValue(__int128 &value) const
{
    // The fraction is rounded before the tests, so 2.5 converts to 3. The limit of 20 digits is
    // the width of the largest unsigned 64-bit value; the exact range is left to fitted.
    const Number whole = integral(*this);
    // Digits above the precision are kept only up to 64-bit magnitudes.
    if (whole.kind_ != Kind::Finite || whole.exponent_ != 0 || digitCount(whole.coefficient_) > 20)
        return false;
    value = whole.negative_ ? -static_cast<__int128>(whole.coefficient_) : static_cast<__int128>(whole.coefficient_);
    return true;
}

template <typename T>
T Number::fitted() const
{
    __int128 value = 0;
    // The comparison is made in signed 128 bits, so -1 is correctly found to be below an unsigned
    // type's minimum. A value that does not fit gives 0, which callers cannot tell from a real
    // zero.
    if (!wholeValue(value) || value < std::numeric_limits<T>::min() || value > std::numeric_limits<T>::max())
        return 0;
    return static_cast<T>(value);
}

int32_t Number::toInt32() const
{
    return fitted<int32_t>();
}

uint32_t Number::toUInt32() const
{
    return fitted<uint32_t>();
}

int64_t Number::toInt64() const
{
    return fitted<int64_t>();
}

uint64_t Number::toUInt64() const
{
    return fitted<uint64_t>();
}

int64_t Number::toInt64(int scale) const
{
    // Gives the value in units of 10^-scale: 12.345 with scale 2 becomes 1234.5 and then 1235.
    Number scaled = *this * pow(Number(10), scale);
    return scaled.round(0).toInt64();
}

uint64_t Number::toUInt64(int scale) const
{
    Number scaled = *this * pow(Number(10), scale);
    return scaled.round(0).toUInt64();
}
