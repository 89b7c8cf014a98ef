#!/usr/bin/env python3
"""Writes the reference table for the Number tests from Python's decimal module.

One case a line, tab-separated: operation, first operand, second operand,
expected result. An operand "i:N" is the 64-bit integer N; any other operand is
text read by Number::fromString. The composite operations (pow, round, scaled
conversions, fromDouble) follow the same steps as Number, on the same context.
"""
import decimal
import random
import sys
from decimal import Decimal, ROUND_HALF_UP

ctx = decimal.Context(prec=16, rounding=ROUND_HALF_UP, Emax=384, Emin=-383, clamp=1, traps=[])
FAILURES = (decimal.InvalidOperation, decimal.DivisionByZero, decimal.Overflow, decimal.Underflow)


def operand(text):
    if text.startswith("i:"):
        return Decimal(int(text[2:]))
    return ctx.create_decimal(text)


def parse(text):
    ctx.clear_flags()
    value = ctx.create_decimal(text)
    ok = not any(ctx.flags[f] for f in FAILURES)
    ctx.clear_flags()
    return "%s|%d" % (value, ok)


def power(x, n):
    if n < 0:
        return ctx.divide(Decimal(1), power(x, -n))
    if n == 0:
        return Decimal(1)
    if n == 1:
        return x
    if n % 2:
        return ctx.multiply(power(x, n - 1), x)
    half = power(x, n // 2)
    return ctx.multiply(half, half)


def floor(x):
    return x.to_integral_value(rounding=ROUND_HALF_UP, context=ctx)


def round_places(x, k):
    p = power(Decimal(10), k)
    r = ctx.divide(floor(ctx.multiply(x, p)), p)
    return r.copy_abs() if r.is_zero() else r


def fitted(x, low, high):
    r = floor(x)
    if not r.is_finite() or r.as_tuple().exponent != 0:
        return 0
    v = int(r)
    return v if low <= v <= high else 0


I32, U32 = (-2**31, 2**31 - 1), (0, 2**32 - 1)
I64, U64 = (-2**63, 2**63 - 1), (0, 2**64 - 1)


def conversions(x):
    return "|".join(str(fitted(x, *r)) for r in (I32, U32, I64, U64))


def scaled(x, k):
    r = round_places(ctx.multiply(x, power(Decimal(10), k)), 0)
    return "%d|%d" % (fitted(r, *I64), fitted(r, *U64))


def comparisons(a, b):
    c = ctx.compare(a, b)
    if c.is_nan():
        bits = (0, 0, 1, 1, 0, 1)
    else:
        c = int(c)
        bits = (c < 0, c <= 0, c > 0, c >= 0, c == 0, c != 0)
    return "".join("1" if b else "0" for b in bits)


def predicates(x):
    zero = ctx.compare(x, Decimal(0))
    whole = ctx.compare(floor(x), x)
    return "%d%d%d" % (x.is_nan(), not zero.is_nan() and zero == 0, not whole.is_nan() and whole == 0)


def to_double(x):
    return float(str(x)).hex()


BINARY = {
    "add": ctx.add,
    "sub": ctx.subtract,
    "mul": ctx.multiply,
    "div": ctx.divide,
    "rem": ctx.remainder,
}

# Values with ties, signs, zeros, specials, range edges and 64-bit edges.
VALUES = [
    "0", "-0", "0.00", "-0E+5", "0E-400", "1", "-1", "2", "3", "-3", "7", "10", "0.1", "0.5", "-0.5",
    "1.5", "2.5", "-2.5", "2.4", "2.7", "2.345", "-2.345", "-0.001", "-0.004", "0.005", "12.345",
    "12.344", "33.333", "99.999", "99999999999.99", "1E3", "1.0E+3", "1000", "123.456",
    "9999999999999999", "9999999999999999E+369", "1E+384", "-1E+384", "1E-383", "1E-398",
    "1.234567890123456E-390", "5E-399", "0.3333333333333333", "1234567890123456", "12345678901234567",
    "Infinity", "-Infinity", "NaN", "-NaN", "NaN42", "sNaN", "-sNaN7",
    "i:9223372036854775807", "i:-9223372036854775808", "i:9007199254740993", "i:2147483647",
    "i:-2147483648", "i:4294967295", "i:1000000000000000005", "i:-999999999999999999",
    "i:1000000000000000500", "i:-1000000000000000500", "1E-300", "-1E-300",
]

PARSE = [
    "12.5", "12,5", "", "+", "-", ".", ".5", "5.", "-.5", "+1.5e3", "1e", "1e+", "e5", "1E+2.5", "1.2.3",
    "0x10", "abc", "1a", "Inf", "inf", "INFINITY", "-Infinity", "+inf", "infinit", "infinityx",
    "NaN", "nan", "-nan", "NAN5", "NaN007", "sNaN", "snan12", "NaN123456789012345",
    "NaN1234567890123456", "NaNx", "sNaN-1", "12345678901234565", "12345678901234575",
    "-12345678901234565", "0.12345678901234565", "123456789012345678901234567890123456789012345678901",
    "1.00000000000000050000000000000000000000000000000001", "0." + "0" * 60 + "1", "1E+384",
    "9.999999999999999E+384", "9.9999999999999995E+384", "1E+385", "-1E+9999", "1E-383", "1E-398",
    "1E-399", "5E-399", "4.9E-399", "-1E-9999999", "0E+9999", "-0E-9999", "1E+369", "12E+368",
    "0.0000001", "000123.4500", "1E999999999999",
]

DOUBLES = [0.1, 2.675, 1e20, -0.0, 1e-7, -1e-7, 5e-7, 12.345, -12.345, 0.0000005, 1.5e300,
           -1.5e300, 123456789.123456789, 9007199254740993.0, 1e16, 99999999999.99,
           float("inf"), float("-inf"), 33.333, 2.5, -2.5]


def random_values(rng, count):
    values = []
    for _ in range(count):
        digits = "".join(rng.choice("0123456789") for _ in range(rng.randint(1, 19)))
        exponent = rng.choice([rng.randint(-20, 20), rng.randint(-400, -370), rng.randint(360, 390)])
        values.append("%s%sE%+d" % (rng.choice(["", "-"]), digits, exponent))
    # Halves at every position rounding looks at.
    for k in range(1, 20):
        values.append("1" * k + "5" + "0" * rng.randint(0, 3))
        values.append("-0." + "9" * k + "5")
    return values


def main(path):
    rng = random.Random(20261218)
    rows = []
    for text in PARSE + VALUES[:50] + random_values(rng, 60):
        rows.append(("parse", text, "", parse(text)))
    every = VALUES + random_values(rng, 40)
    for a in every:
        x = operand(a)
        rows.append(("neg", a, "", str(ctx.minus(x))))
        rows.append(("abs", a, "", str(ctx.abs(x))))
        rows.append(("floor", a, "", str(floor(x))))
        rows.append(("preds", a, "", predicates(x)))
        rows.append(("toint", a, "", conversions(x)))
        if x.is_finite():
            rows.append(("todbl", a, "", to_double(x)))
        for k in (-3, -1, 0, 1, 2, 3, 6, 20):
            rows.append(("round", a, str(k), str(round_places(x, k))))
        for k in (0, 2, 3, 6):
            rows.append(("scaled", a, str(k), scaled(x, k)))
        for n in (-3, -2, -1, 0, 1, 2, 3, 7, 16, 17, 400, -400):
            rows.append(("pow", a, str(n), str(power(x, n))))
    pairs = [(a, b) for a in VALUES for b in VALUES]
    randoms = random_values(rng, 200)
    pairs += list(zip(randoms[0::2], randoms[1::2]))
    pairs += [(a, rng.choice(VALUES)) for a in randoms]
    for a, b in pairs:
        x, y = operand(a), operand(b)
        for name, op in BINARY.items():
            rows.append((name, a, b, str(op(x, y))))
        rows.append(("cmp", a, b, comparisons(x, y)))
    for d in DOUBLES:
        rows.append(("dbl", d.hex(), "", str(ctx.create_decimal("%.6f" % d))))
    with open(path, "w") as out:
        for row in rows:
            out.write("\t".join(row) + "\n")


if __name__ == "__main__":
    main(sys.argv[1])
