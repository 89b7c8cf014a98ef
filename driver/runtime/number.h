#pragma once

#include <cstdint>
#include <string>

// Exact decimal number: 16 significant digits, exponents -383..384 with
// clamping, ties rounded away from zero. Integers built from 64-bit values are
// held exactly until an arithmetic operation rounds them. No operation throws:
// invalid text gives a NaN ("null"), invalid operations give NaN or infinity.
class Number
{
public:
    Number();
    Number(int value);
    Number(long value);
    Number(long long value);
    explicit Number(const char *text);
    explicit Number(const std::string &text);

    static Number fromString(const std::string &text, bool *ok = nullptr);
    static Number fromDouble(double value);
    static Number null();

    void setNull();
    void setZero();

    bool isNull() const;
    bool isZero() const;
    bool isInteger() const;

    std::string toString() const;
    double toDouble() const;
    int32_t toInt32() const;
    uint32_t toUInt32() const;
    int64_t toInt64() const;
    uint64_t toUInt64() const;
    int64_t toInt64(int scale) const;
    uint64_t toUInt64(int scale) const;

    Number operator+(const Number &other) const;
    Number operator-(const Number &other) const;
    Number operator*(const Number &other) const;
    Number operator/(const Number &other) const;
    Number operator%(const Number &other) const;
    Number &operator+=(const Number &other);
    Number &operator-=(const Number &other);
    Number &operator*=(const Number &other);
    Number &operator/=(const Number &other);
    Number operator-() const;
    Number abs() const;

    static Number floor(const Number &value);
    static Number pow(const Number &x, int n);
    Number &round(int places);

    bool operator<(const Number &other) const;
    bool operator<=(const Number &other) const;
    bool operator>(const Number &other) const;
    bool operator>=(const Number &other) const;
    bool operator==(const Number &other) const;
    bool operator!=(const Number &other) const;

private:
    using Coefficient = unsigned __int128;
    enum class Kind : unsigned char { Finite, Infinite, QuietNaN, SignalingNaN };
    // Compare result: -1, 0, 1, or Unordered when an operand is a NaN.
    enum { Unordered = 2 };

    Number(Kind kind, bool negative, Coefficient coefficient, int exponent);

    static Number rounded(bool negative, Coefficient coefficient, long long exponent, unsigned &conditions);
    static Number parse(const std::string &text, unsigned &conditions);
    static Number quietNaN(const Number &nan, unsigned &conditions);
    static bool propagateNaN(const Number &a, const Number *b, Number &result, unsigned &conditions);
    static Number add(const Number &a, const Number &b, bool subtract);
    static Number integral(const Number &value);
    int compare(const Number &other) const;
    bool isNaN() const;
    bool wholeValue(__int128 &value) const;
    template <typename T>
    T fitted() const;

    Kind kind_;
    bool negative_;
    int exponent_;
    Coefficient coefficient_;  // the NaN payload for NaNs
};
