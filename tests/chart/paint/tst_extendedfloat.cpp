// SPDX-FileCopyrightText: 2026 The function-plots developers
// SPDX-License-Identifier: MIT

// The software extended format the line mapping uses where long double is
// narrower: exact values worked out by hand everywhere, and where this
// machine's long double is the x87 format, the unit's own results for every
// operation on a few hundred operands and all their pairs.

#include "../X87Bits.h"

#include "paint/ExtendedFloat.h"

#include <QTest>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

using fpchart::ExtendedFloat;
using Kind = ExtendedFloat::Kind;
using Parts = ExtendedFloat::Parts;

Q_DECLARE_METATYPE(ExtendedFloat)
Q_DECLARE_METATYPE(Parts)

namespace {

// The leading bit of a 64-bit significand. A finite value is significand * 2^(exponent - 63), so
// kTop with exponent 0 is 1, and kTop | 1 is 1 + 2^-63, the next value up.
constexpr std::uint64_t kTop = std::uint64_t(1) << 63;
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The tables give the significand with its top bit set even for denormal results, whose exponent
// simply goes below -16382.
Parts finite(bool negative, int exponent, std::uint64_t significand)
{
    return {Kind::Finite, negative, exponent, significand};
}

// Builds operands that no double literal can give, such as 1 + 2^-63 or 2^-16380.
ExtendedFloat value(bool negative, int exponent, std::uint64_t significand)
{
    return ExtendedFloat::fromParts(finite(negative, exponent, significand));
}

// Writes the fields as they are stored, without rounding to decimal, so a difference in the last
// bit shows: 1 comes out as +0x8000000000000000 * 2^(0 - 63).
QByteArray describe(const Parts &p)
{
    switch (p.kind) {
    case Kind::Zero:
        return p.negative ? "-0" : "+0";
    case Kind::Infinite:
        return p.negative ? "-inf" : "+inf";
    case Kind::NaN:
        return "nan";
    case Kind::Finite:
        break;
    }
    return QByteArray(p.negative ? "-" : "+") + "0x" + QByteArray::number(p.significand, 16)
        + " * 2^(" + QByteArray::number(p.exponent) + " - 63)";
}

bool same(const Parts &a, const Parts &b)
{
    // Every NaN is the same NaN.
    return a.kind == Kind::NaN ? b.kind == Kind::NaN : a == b;
}

// The first four take two operands, the rest only the first. Tables carry the value as an int.
enum class Op { Add, Subtract, Multiply, Divide, Sqrt, Floor, Ceil };

// For Sqrt, Floor and Ceil, b is ignored. With no default label a compiler can warn when an
// enumerator is left out; the last return is reached only by a value that is not an enumerator.
ExtendedFloat apply(Op op, const ExtendedFloat &a, const ExtendedFloat &b)
{
    switch (op) {
    case Op::Add:
        return a + b;
    case Op::Subtract:
        return a - b;
    case Op::Multiply:
        return a * b;
    case Op::Divide:
        return a / b;
    case Op::Sqrt:
        return ExtendedFloat::sqrt(a);
    case Op::Floor:
        return ExtendedFloat::floor(a);
    case Op::Ceil:
        return ExtendedFloat::ceil(a);
    }
    return {};
}

#ifdef FP_TEST_HAVE_X87

// Has to stay in step with apply(), since results are compared under the same Op. The long double
// overloads of the std functions keep the operands from being narrowed to double.
long double native(Op op, long double a, long double b)
{
    switch (op) {
    case Op::Add:
        return a + b;
    case Op::Subtract:
        return a - b;
    case Op::Multiply:
        return a * b;
    case Op::Divide:
        return a / b;
    case Op::Sqrt:
        return std::sqrt(a);
    case Op::Floor:
        return std::floor(a);
    case Op::Ceil:
        return std::ceil(a);
    }
    return 0;
}

/// Deterministic bits.
struct Bits
{
    // A fixed start, so a failure seen in one run comes back in the next run of the same program.
    std::uint64_t state = 0x9e3779b97f4a7c15u;
    std::uint64_t operator()()
    {
        // A linear congruential step, wrapping modulo 2^64. Its lowest bit merely alternates,
        // because multiplier and increment are both odd, so the shifts and multiplications below
        // mix high bits down before callers take bits() % 4200 or bits() & 1.
        state = state * 6364136223846793005u + 1442695040888963407u;
        std::uint64_t z = state;
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9u;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebu;
        return z ^ (z >> 31);
    }
};

/// Operands that reach every path: the special values, doubles of every
/// kind, values with all 64 bits of significand, near ties, and beyond
/// double's range up to the extended format's own overflow and underflow.
std::vector<long double> operands()
{
    const double specials[] = {0.0,
                               -0.0,
                               1,
                               -1,
                               0.5,
                               3,
                               0.1,
                               9.9,
                               -2.5,
                               99,
                               1e308,
                               -1e308,
                               std::numeric_limits<double>::max(),
                               std::numeric_limits<double>::min(),
                               std::numeric_limits<double>::denorm_min(),
                               -3 * std::numeric_limits<double>::denorm_min(),
                               kInf,
                               -kInf,
                               kNaN,
                               0x1p62,
                               -0x1p63,
                               0x1p63 - 1024,
                               4503599627370497.0};
    // Widening a double to the x87 format is exact, so these arrive unchanged, signed zeros
    // included.
    std::vector<long double> v(std::begin(specials), std::end(specials));
    v.push_back(1.0L / 3);
    v.push_back(-2.0L / 3);
    // The two neighbours of 1: the spacing is 2^-63 above it and 2^-64 below it.
    v.push_back(1 + 0x1p-63L);
    v.push_back(1 - 0x1p-64L);
    v.push_back(0x1p-64L);
    v.push_back(0x1p-65L);
    v.push_back(std::numeric_limits<long double>::max());
    v.push_back(std::numeric_limits<long double>::min());
    v.push_back(std::numeric_limits<long double>::denorm_min());
    v.push_back(-std::numeric_limits<long double>::denorm_min() * 12345);
    // Just under the smallest normal value, so a denormal. Its lowest bit, 2^-16422, is still
    // above the format's last one, 2^-16445, so nothing is lost in building it.
    v.push_back(std::numeric_limits<long double>::min() * (1 - 0x1p-40L));
    v.push_back(0x1p16383L * 1.5L);
    // Still normal, with its last bit at 2^-16443. Dividing it by 8 would put that bit at
    // 2^-16446, where it has to be rounded away.
    v.push_back(0x1p-16380L * (1 + 0x1p-63L));
    Bits bits;
    // Doubles with exponents anywhere, denormal ones among them.
    for (int i = 0; i < 120; ++i) {
        const std::uint64_t b = bits();
        double d = 0;
        std::memcpy(&d, &b, sizeof d);
        // Infinities and NaNs are dropped here, as the special values already hold them.
        if (std::isfinite(d))
            v.push_back(d);
    }
    // Doubles of ordinary size, as a mapping sees them.
    for (int i = 0; i < 60; ++i) {
        // The top 53 bits scaled into [0, 1), which a double holds exactly. Adding 0.5 keeps the
        // factor away from zero, and the exponent then runs from -40 to 39.
        const double m = double(bits() >> 11) * 0x1p-53;
        v.push_back(std::ldexp(m + 0.5, int(bits() % 80) - 40) * ((bits() & 1) != 0 ? -1 : 1));
    }
    // Full significands, exponents from beyond double's range to the ends of
    // the extended one's.
    for (int i = 0; i < 120; ++i) {
        // Setting the top bit makes the significand full width, so m lies in [0.5, 1) and the
        // value's leading bit ends up at 2^(e - 1).
        const long double m = static_cast<long double>(bits() | kTop) * 0x1p-64L;
        int e = 0;
        switch (i % 4) {
        case 0:
            e = int(bits() % 120) - 60;
            break;
        case 1:
            // From -2100 to 2099, past both ends of double's range, where the extended format is
            // still normal.
            e = int(bits() % 4200) - 2100;
            break;
        case 2:
            // From 16344 to 16383, so that products and many sums overflow.
            e = 16383 - int(bits() % 40);
            break;
        default:
            // From -16374 down to -16443. The lower ones are denormal, and ldexp rounds off the
            // bits that no longer fit; none reaches zero, as the leading bit stays at 2^-16444 or
            // above.
            e = -16382 - int(bits() % 70) + 8;
            break;
        }
        v.push_back(std::ldexp(m, e) * ((bits() & 1) != 0 ? -1 : 1));
    }
    // Near ties of a few values: the sums and differences land on and
    // beside the halfway points, some with bits far below the larger
    // operand's last one.
    for (int k = -3; k <= 3; ++k) {
        // Added to 1, these fall around half its spacing: for k below 0 the sum rounds to 1, for k
        // = 0 the tie goes to the even 1, and for k above 0 it rounds to 1 + 2^-63.
        v.push_back(0x1p-64L + k * 0x1p-80L);
        // Seven neighbouring values whose last bits are odd and even in turn, so that ties have to
        // go up as well as down.
        v.push_back(1.5L + k * 0x1p-63L);
    }
    // With s = 64 and m = 1 + 2^-63 the value is 2^-64 + 2^-127. Added to 1 it must round up;
    // losing the far bit would leave a tie, which goes back to 1.
    for (const int s : {63, 64, 65, 66, 100, 127, 128, 130})
        for (const long double m : {1 + 0x1p-63L, 1.5L + 0x1p-63L, 2 - 0x1p-63L})
            v.push_back(std::ldexp(m, -s));
    return v;
}

#endif

} // namespace

// Qt Test runs a slot once for each row that the slot of the same name with _data added has filled
// in. The slots without such a partner run once.
class tst_ExtendedFloat : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void knownValues_data();
    void knownValues();
    void toDouble_data();
    void toDouble();
    void comparisons();
    void matchesTheX87Unit_data();
    void matchesTheX87Unit();
    void conversionsMatchTheX87Unit();
};

void tst_ExtendedFloat::knownValues_data()
{
    QTest::addColumn<int>("op");
    QTest::addColumn<ExtendedFloat>("a");
    QTest::addColumn<ExtendedFloat>("b");
    QTest::addColumn<Parts>("expected");

    // A value streamed into a row must have exactly the column's type, hence the casts to int.
    const auto add = int(Op::Add), sub = int(Op::Subtract), mul = int(Op::Multiply);
    const auto div = int(Op::Divide);
    // Fills column b for the operations with one operand, as each row needs a value for each
    // column.
    const ExtendedFloat none;
    // Worked out with exact rationals, rounded by hand to 64 bits.
    QTest::newRow("1/3") << div << ExtendedFloat(1) << ExtendedFloat(3)
                         << finite(false, -2, 0xaaaaaaaaaaaaaaabu);
    // The dividend is the double nearest 0.1, not a tenth, which is why the digits end in aab
    // where 1/30 would end in 889.
    QTest::newRow("0.1/3") << div << ExtendedFloat(0.1) << ExtendedFloat(3)
                           << finite(false, -5, 0x8888888888888aabu);
    // Both numbers are converted before subtracting. The difference needs bits down to 2^-55, more
    // than a double near 9.8 can hold, but fits in 64 bits exactly.
    QTest::newRow("99/(9.9-0.1), as a mapping's scale")
        << div << ExtendedFloat(99) << ExtendedFloat(9.9) - ExtendedFloat(0.1)
        << finite(false, 3, 0xa1a1f58d0fac66deu);
    // The product takes 54 bits, one more than a double has, so double arithmetic would have to
    // round it.
    QTest::newRow("0.1*3, exact") << mul << ExtendedFloat(0.1) << ExtendedFloat(3)
                                  << finite(false, -2, 0x9999999999999c00u);
    QTest::newRow("1e308 squared, beyond double")
        << mul << ExtendedFloat(1e308) << ExtendedFloat(1e308)
        << finite(false, 2046, 0x9e6e366733f8565cu);
    QTest::newRow("1e-308 squared, below double")
        << mul << ExtendedFloat(1e-308) << ExtendedFloat(-1e-308)
        << finite(true, -2047, 0xced42ec885d9d130u);
    // Adding 2^-64 lands halfway between two values 2^-63 apart. Here the lower one, kTop, is even
    // and stays; in the next row kTop | 1 is odd, so the sum goes up to kTop | 2.
    QTest::newRow("half an ulp above one, tie to even")
        << add << ExtendedFloat(1) << ExtendedFloat(0x1p-64) << finite(false, 0, kTop);
    QTest::newRow("half an ulp above an odd one, tie to even")
        << add << value(false, 0, kTop | 1) << ExtendedFloat(0x1p-64) << finite(false, 0, kTop | 2);
    // Past the tie by only 2^-116, a bit that must still count although it lies far below the
    // result's last place.
    QTest::newRow("just over half an ulp")
        << add << ExtendedFloat(1) << ExtendedFloat(0x1p-64 * (1 + 0x1p-52))
        << finite(false, 0, kTop | 1);
    QTest::newRow("far below an ulp, taken off")
        << sub << ExtendedFloat(1) << ExtendedFloat(0x1p-100) << finite(false, 0, kTop);
    // Below 1 the spacing is 2^-64, so taking off a little more than 2^-65 gives 1 - 2^-64, all
    // ones with exponent -1.
    QTest::newRow("just over half an ulp below one, taken off")
        << sub << ExtendedFloat(1) << ExtendedFloat(0x1p-65 * (1 + 0x1p-52))
        << finite(false, -1, ~std::uint64_t(0));
    // 1 - 2^-65 - 2^-128 lies just below the tie between 1 - 2^-64 and 1.
    QTest::newRow("below the tie by a bit beyond the sum's own")
        << sub << ExtendedFloat(1) << value(false, -65, kTop | 1)
        << finite(false, -1, ~std::uint64_t(0));
    // Equal operands subtract to +0 when rounding to nearest, whatever their sign, while the next
    // row's sum of two negative zeros keeps its sign.
    QTest::newRow("cancelling to +0")
        << sub << ExtendedFloat(-1.1) << ExtendedFloat(-1.1) << Parts {Kind::Zero, false, 0, 0};
    QTest::newRow("-0 + -0") << add << ExtendedFloat(-0.0) << ExtendedFloat(-0.0)
                             << Parts {Kind::Zero, true, 0, 0};
    // One low bit survives the subtraction and has to be shifted up to the top, lowering the
    // exponent to -52.
    QTest::newRow("cancelling to the last bits")
        << sub << ExtendedFloat(1 + 0x1p-52) << ExtendedFloat(1) << finite(false, -52, kTop);
    QTest::newRow("overflow to infinity")
        << mul << value(false, 16000, kTop) << ExtendedFloat(0x1p1000) << Parts {Kind::Infinite};
    // 2^-16390 (1 + 2^-63): the denormal's last bit is 2^-16445.
    QTest::newRow("gradual underflow drops the low bits")
        << mul << value(false, -16380, kTop | 1) << ExtendedFloat(0x1p-10)
        << finite(false, -16390, kTop);
    // The product is 2^-16447, a quarter of the smallest denormal 2^-16445.
    QTest::newRow("below half the smallest denormal")
        << mul << value(false, -16380, kTop) << ExtendedFloat(0x1p-67) << Parts {Kind::Zero};
    // The product is -2^-16446 * (1 + 2^-63), just over half the smallest denormal, so it rounds
    // away from zero; exactly half would tie to zero.
    QTest::newRow("half the smallest denormal and more")
        << mul << value(false, -16380, kTop | 1) << ExtendedFloat(-0x1p-66)
        << finite(true, -16445, kTop);
    QTest::newRow("0 * inf") << mul << ExtendedFloat(0.0) << ExtendedFloat(kInf)
                             << Parts {Kind::NaN};
    QTest::newRow("inf - inf") << sub << ExtendedFloat(kInf) << ExtendedFloat(kInf)
                               << Parts {Kind::NaN};
    QTest::newRow("1/-0") << div << ExtendedFloat(1) << ExtendedFloat(-0.0)
                          << Parts {Kind::Infinite, true};
    QTest::newRow("sqrt 2") << int(Op::Sqrt) << ExtendedFloat(2) << none
                            << finite(false, 0, 0xb504f333f9de6484u);
    QTest::newRow("sqrt of 2^-1074")
        << int(Op::Sqrt) << ExtendedFloat(0x1p-1074) << none << finite(false, -537, kTop);
    QTest::newRow("floor -0.5") << int(Op::Floor) << ExtendedFloat(-0.5) << none
                                << finite(true, 0, kTop);
    QTest::newRow("ceil -0.5 is -0")
        << int(Op::Ceil) << ExtendedFloat(-0.5) << none << Parts {Kind::Zero, true, 0, 0};
    // All ones with exponent 62 is 2^63 - 0.5, so the lowest bit is the half. Floor clears it;
    // ceil in the next row carries through the whole significand, giving kTop with exponent 63.
    QTest::newRow("floor of 2^63 - 0.5") << int(Op::Floor) << value(false, 62, ~std::uint64_t(0))
                                         << none << finite(false, 62, ~std::uint64_t(0) << 1);
    QTest::newRow("ceil of 2^63 - 0.5, carried")
        << int(Op::Ceil) << value(false, 62, ~std::uint64_t(0)) << none << finite(false, 63, kTop);
}

void tst_ExtendedFloat::knownValues()
{
    QFETCH(int, op);
    QFETCH(ExtendedFloat, a);
    QFETCH(ExtendedFloat, b);
    QFETCH(Parts, expected);
    const Parts got = apply(Op(op), a, b).parts();
    QVERIFY2(same(got, expected),
             QByteArray(describe(got) + " instead of " + describe(expected)).constData());
}

void tst_ExtendedFloat::toDouble_data()
{
    QTest::addColumn<ExtendedFloat>("v");
    QTest::addColumn<double>("expected");
    // A double keeps the top 53 of the 64 bits, so bit 10 is half of its last place, and 1 << 10
    // alone is a tie. The shift binds tighter than the |.
    QTest::newRow("tie, to even below") << value(false, 0, kTop | 1 << 10) << 1.0;
    QTest::newRow("tie, to even above") << value(false, 0, kTop | 3 << 10) << 1 + 0x1p-51;
    QTest::newRow("above the tie") << value(true, 0, kTop | 1 << 10 | 1) << -(1 + 0x1p-52);
    QTest::newRow("rounding up to the next power") << value(false, 5, ~std::uint64_t(0)) << 64.0;
    // 1.5 * 2^-1074 lies between one and two units of the smallest denormal, and the tie goes to
    // the even two. The bits kept here are far fewer than 53.
    QTest::newRow("denormal, tie to even") << value(false, -1074, kTop | kTop >> 1) << 0x1p-1073;
    QTest::newRow("denormal, above the tie") << value(false, -1075, kTop | 1) << 0x1p-1074;
    QTest::newRow("half the smallest denormal, to zero") << value(false, -1075, kTop) << 0.0;
    // Rounds up out of the denormals into 2^-1022.
    QTest::newRow("up to the smallest normal")
        << value(false, -1023, ~std::uint64_t(0)) << std::numeric_limits<double>::min();
    QTest::newRow("beyond the largest") << value(true, 1024, kTop) << -kInf;
    QTest::newRow("rounding past the largest") << value(false, 1023, ~std::uint64_t(0)) << kInf;
    // The 53 kept bits are all ones and the dropped ones are 0x3ff, one short of the half 0x400,
    // so this stays finite where the row above overflows.
    QTest::newRow("largest, rounded down") << value(false, 1023, ~std::uint64_t(0) << 11 | 0x3ff)
                                           << std::numeric_limits<double>::max();
    QTest::newRow("-0") << ExtendedFloat(-0.0) << -0.0;
}

void tst_ExtendedFloat::toDouble()
{
    QFETCH(ExtendedFloat, v);
    QFETCH(double, expected);
    const double got = static_cast<double>(v);
    // Comparing bits tells -0 from 0 and allows no tolerance, whereas QCOMPARE on doubles is a
    // fuzzy comparison.
    QCOMPARE(std::bit_cast<std::uint64_t>(got), std::bit_cast<std::uint64_t>(expected));
}

void tst_ExtendedFloat::comparisons()
{
    const ExtendedFloat nan(kNaN);
    QVERIFY(!(nan < nan) && !(nan == nan) && nan != nan && !(nan >= ExtendedFloat(0)));
    QVERIFY(ExtendedFloat(0.0) == ExtendedFloat(-0.0));
    QVERIFY(ExtendedFloat(-kInf) < ExtendedFloat(-1e308));
    QVERIFY(ExtendedFloat(-1) < ExtendedFloat(-0.0));
    // One unit in the last place decides the order, and for the negative pair on the next line it
    // decides the other way round.
    QVERIFY(value(false, 0, kTop | 1) > ExtendedFloat(1));
    QVERIFY(value(true, 0, kTop | 1) < ExtendedFloat(-1));
    QVERIFY(value(false, -16400, kTop) > ExtendedFloat(0));
    QVERIFY(ExtendedFloat(0x1p-1074) < ExtendedFloat(0x1p-1073));
    // The conversion truncates towards zero, where floor would give -3.
    QCOMPARE(static_cast<long long>(ExtendedFloat(-2.9)), -2LL);
    QCOMPARE(static_cast<long long>(ExtendedFloat(-0x1p63)), std::numeric_limits<long long>::min());
    // 2^63 - 1 needs 63 significant bits, so it survives the way in and back; a double would round
    // it to 2^63.
    QCOMPARE(static_cast<long long>(ExtendedFloat(std::numeric_limits<long long>::max())),
             std::numeric_limits<long long>::max());
}

void tst_ExtendedFloat::matchesTheX87Unit_data()
{
    QTest::addColumn<int>("op");
    QTest::newRow("+") << int(Op::Add);
    QTest::newRow("-") << int(Op::Subtract);
    QTest::newRow("*") << int(Op::Multiply);
    QTest::newRow("/") << int(Op::Divide);
    QTest::newRow("sqrt") << int(Op::Sqrt);
    QTest::newRow("floor") << int(Op::Floor);
    QTest::newRow("ceil") << int(Op::Ceil);
}

// Every operation on every pair of operands gives the unit's bits.
void tst_ExtendedFloat::matchesTheX87Unit()
{
#ifdef FP_TEST_HAVE_X87
    QFETCH(int, op);
    const Op o = Op(op);
    const std::vector<long double> v = operands();
    // With one operand the inner loop runs once and v[0] is only a placeholder.
    const bool binary = o == Op::Add || o == Op::Subtract || o == Op::Multiply || o == Op::Divide;
    int checked = 0;
    for (std::size_t i = 0; i < v.size(); ++i)
        for (std::size_t j = 0; j < (binary ? v.size() : 1); ++j) {
            // The operands go over as parts rather than through double, so all 64 bits and the
            // full exponent range arrive.
            const ExtendedFloat a = ExtendedFloat::fromParts(x87Parts(v[i]));
            const ExtendedFloat b = ExtendedFloat::fromParts(x87Parts(v[j]));
            const Parts expected = x87Parts(native(o, v[i], v[j]));
            const Parts got = apply(o, a, b).parts();
            if (!same(got, expected))
                QFAIL(qPrintable(QStringLiteral("operands %1 and %2: %3 instead of %4")
                                     .arg(QString::fromLatin1(describe(a.parts())),
                                          QString::fromLatin1(describe(b.parts())),
                                          QString::fromLatin1(describe(got)),
                                          QString::fromLatin1(describe(expected)))));
            ++checked;
        }
    // Guards against a list that has come out too short. Operations with one operand make one
    // check per value, and the list has at most 374, so losing a group of 120 would fail here.
    QVERIFY(checked > 300);
#else
    QSKIP("long double is not the x87 format here");
#endif
}

// Into and out of double and long long, and comparisons, as the unit does.
void tst_ExtendedFloat::conversionsMatchTheX87Unit()
{
#ifdef FP_TEST_HAVE_X87
    const std::vector<long double> v = operands();
    for (const long double a : v) {
        const ExtendedFloat e = ExtendedFloat::fromParts(x87Parts(a));
        const auto d = static_cast<double>(a);
        const auto got = static_cast<double>(e);
        QVERIFY2(std::isnan(d)
                     ? std::isnan(got)
                     : std::bit_cast<std::uint64_t>(got) == std::bit_cast<std::uint64_t>(d),
                 describe(e.parts()).constData());
        // Goes back the other way: the rounded double must widen to the same parts in both.
        // Infinities are included.
        if (!std::isnan(d))
            QVERIFY(same(ExtendedFloat(d).parts(), x87Parts(static_cast<long double>(d))));
        // Keeps the cast to long long in range, where it is defined. Infinities and NaN fail this
        // test too and are skipped.
        if (std::abs(a) < 0x1p62L) {
            QCOMPARE(static_cast<long long>(e), static_cast<long long>(a));
            const auto n = static_cast<long long>(a);
            QVERIFY(same(ExtendedFloat(n).parts(), x87Parts(static_cast<long double>(n))));
        }
        // Runs over ordered pairs, each value with itself among them, so both a < b and b < a are
        // seen, and NaN must make all but != false.
        for (const long double b : v) {
            const ExtendedFloat f = ExtendedFloat::fromParts(x87Parts(b));
            const bool ok = (e < f) == (a < b) && (e <= f) == (a <= b) && (e == f) == (a == b)
                && (e != f) == (a != b) && (e > f) == (a > b) && (e >= f) == (a >= b);
            QVERIFY2(
                ok,
                QByteArray(describe(e.parts()) + " against " + describe(f.parts())).constData());
        }
    }
#else
    QSKIP("long double is not the x87 format here");
#endif
}

// Runs the tests without creating an application object. The moc output is included below because
// the Q_OBJECT class is defined in this source and not in a header.
QTEST_APPLESS_MAIN(tst_ExtendedFloat)
#include "tst_extendedfloat.moc"
