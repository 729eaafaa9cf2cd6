// SPDX-FileCopyrightText: 2026 The function-plots developers
// SPDX-License-Identifier: MIT

#include "paint/ExtendedFloat.h"

#include <limits>

namespace fpchart {

namespace {

using Kind = ExtendedFloat::Kind;
using Parts = ExtendedFloat::Parts;

constexpr std::uint64_t kTop = std::uint64_t(1) << 63;

/// An unsigned 128-bit integer, as two halves: every compiler has those.
struct U128
{
    std::uint64_t hi = 0;
    std::uint64_t lo = 0;
};

bool operator<(U128 a, U128 b)
{
    return a.hi != b.hi ? a.hi < b.hi : a.lo < b.lo;
}

U128 operator+(U128 a, U128 b)
{
    const std::uint64_t lo = a.lo + b.lo;
    return {a.hi + b.hi + (lo < a.lo ? 1 : 0), lo};
}

U128 operator-(U128 a, U128 b)
{
    return {a.hi - b.hi - (a.lo < b.lo ? 1 : 0), a.lo - b.lo};
}

U128 shiftLeft(U128 v, int n) // 0 <= n < 128
{
    if (n == 0)
        return v;
    if (n >= 64)
        return {v.lo << (n - 64), 0};
    return {v.hi << n | v.lo >> (64 - n), v.lo << n};
}

/// \a v shifted right by \a n bits; \a sticky is set when a 1 bit is lost.
U128 shiftRight(U128 v, long long n, bool &sticky)
{
    if (n <= 0)
        return v;
    if (n >= 128) {
        sticky = sticky || v.hi != 0 || v.lo != 0;
        return {};
    }
    const int k = static_cast<int>(n);
    if (k >= 64) {
        const std::uint64_t lost = k == 64 ? v.lo : v.lo | v.hi << (128 - k);
        sticky = sticky || lost != 0;
        return {0, k == 64 ? v.hi : v.hi >> (k - 64)};
    }
    sticky = sticky || (v.lo << (64 - k)) != 0;
    return {v.hi >> k, v.lo >> k | v.hi << (64 - k)};
}

int leadingZeros(U128 v)
{
    return v.hi != 0 ? std::countl_zero(v.hi) : 64 + std::countl_zero(v.lo);
}

U128 multiply(std::uint64_t a, std::uint64_t b)
{
    const std::uint64_t a1 = a >> 32, a0 = a & 0xffffffffu;
    const std::uint64_t b1 = b >> 32, b0 = b & 0xffffffffu;
    const std::uint64_t p00 = a0 * b0, p01 = a0 * b1, p10 = a1 * b0, p11 = a1 * b1;
    const std::uint64_t middle = (p00 >> 32) + (p01 & 0xffffffffu) + (p10 & 0xffffffffu);
    return {p11 + (p01 >> 32) + (p10 >> 32) + (middle >> 32), (middle << 32) | (p00 & 0xffffffffu)};
}

/// (hi * 2^64 + lo) / d and its remainder, for hi < d and d's top bit set:
/// the quotient fits in 64 bits. Long division in 32-bit digits, each
/// estimated from the divisor's top digit and corrected (Knuth's algorithm D).
std::uint64_t divide(std::uint64_t hi, std::uint64_t lo, std::uint64_t d, std::uint64_t &rem)
{
    constexpr std::uint64_t b = std::uint64_t(1) << 32;
    const std::uint64_t d1 = d >> 32, d0 = d & 0xffffffffu;
    const std::uint64_t n1 = lo >> 32, n0 = lo & 0xffffffffu;

    std::uint64_t q1 = hi / d1;
    std::uint64_t r = hi - q1 * d1;
    while (q1 >= b || q1 * d0 > (r << 32 | n1)) {
        --q1;
        r += d1;
        if (r >= b)
            break;
    }
    const std::uint64_t mid = (hi << 32 | n1) - q1 * d; // wraps to the true value
    std::uint64_t q0 = mid / d1;
    r = mid - q0 * d1;
    while (q0 >= b || q0 * d0 > (r << 32 | n0)) {
        --q0;
        r += d1;
        if (r >= b)
            break;
    }
    rem = (mid << 32 | n0) - q0 * d;
    return q1 << 32 | q0;
}

ExtendedFloat special(Kind kind, bool negative)
{
    Parts p;
    p.kind = kind;
    p.negative = negative;
    return ExtendedFloat::fromParts(p);
}

ExtendedFloat nan()
{
    return special(Kind::NaN, false);
}

/// The value (sig + sticky) * 2^(exponent - 127), the top bit of sig set,
/// rounded once to the extended format: to nearest, ties to even, with
/// fewer bits below the normal range and infinity above it. \a sticky says
/// that something nonzero lies below sig's last bit.
ExtendedFloat round(bool negative, long long exponent, U128 sig, bool sticky)
{
    if (exponent < ExtendedFloat::kMinExponent) {
        // Denormal: the bits below 2^(kMinExponent - 63) go.
        sig = shiftRight(sig, ExtendedFloat::kMinExponent - exponent, sticky);
        exponent = ExtendedFloat::kMinExponent;
    }
    std::uint64_t m = sig.hi;
    const bool up = sig.lo > kTop || (sig.lo == kTop && (sticky || (m & 1) != 0));
    if (up && ++m == 0) {
        m = kTop;
        ++exponent;
    }
    if (m == 0)
        return special(Kind::Zero, negative);
    if (exponent > ExtendedFloat::kMaxExponent)
        return special(Kind::Infinite, negative);
    // A denormal is kept normalised, its lost bits zero.
    const int shift = std::countl_zero(m);
    Parts p;
    p.kind = Kind::Finite;
    p.negative = negative;
    p.exponent = static_cast<int>(exponent) - shift;
    p.significand = m << shift;
    return ExtendedFloat::fromParts(p);
}

bool magnitudeBelow(const Parts &a, const Parts &b) // both finite
{
    return a.exponent != b.exponent ? a.exponent < b.exponent : a.significand < b.significand;
}

} // namespace

ExtendedFloat operator+(const ExtendedFloat &x, const ExtendedFloat &y)
{
    const Parts a = x.parts();
    const Parts b = y.parts();
    if (a.kind == Kind::NaN || b.kind == Kind::NaN)
        return nan();
    if (a.kind == Kind::Infinite || b.kind == Kind::Infinite) {
        if (a.kind == Kind::Infinite && b.kind == Kind::Infinite && a.negative != b.negative)
            return nan();
        return a.kind == Kind::Infinite ? x : y;
    }
    if (a.kind == Kind::Zero && b.kind == Kind::Zero)
        return special(Kind::Zero, a.negative && b.negative);
    if (a.kind == Kind::Zero)
        return y;
    if (b.kind == Kind::Zero)
        return x;

    // |big| >= |small|; the small one shifted to the big one's exponent.
    const bool swap = magnitudeBelow(a, b);
    const Parts &big = swap ? b : a;
    const Parts &small = swap ? a : b;
    bool sticky = false;
    const U128 s = shiftRight({small.significand, 0},
                              static_cast<long long>(big.exponent) - small.exponent, sticky);
    const U128 g {big.significand, 0};
    long long exponent = big.exponent;
    U128 sig;
    if (big.negative == small.negative) {
        sig = g + s;
        if (sig < g) { // carried out of the top bit
            sig = shiftRight(sig, 1, sticky);
            sig.hi |= kTop;
            ++exponent;
        }
    } else {
        // What the sticky bit stands for is less than one unit of s's last
        // bit: take that unit off, and the rest stays as sticky.
        sig = g - s;
        if (sticky)
            sig = sig - U128 {0, 1};
        if (sig.hi == 0 && sig.lo == 0 && !sticky)
            return ExtendedFloat(); // exact cancellation gives +0
        const int shift = leadingZeros(sig);
        sig = shiftLeft(sig, shift);
        exponent -= shift;
    }
    return round(big.negative, exponent, sig, sticky);
}

ExtendedFloat operator*(const ExtendedFloat &x, const ExtendedFloat &y)
{
    const Parts a = x.parts();
    const Parts b = y.parts();
    const bool negative = a.negative != b.negative;
    if (a.kind == Kind::NaN || b.kind == Kind::NaN)
        return nan();
    if (a.kind == Kind::Infinite || b.kind == Kind::Infinite)
        return a.kind == Kind::Zero || b.kind == Kind::Zero ? nan()
                                                            : special(Kind::Infinite, negative);
    if (a.kind == Kind::Zero || b.kind == Kind::Zero)
        return special(Kind::Zero, negative);
    U128 sig = multiply(a.significand, b.significand); // in [2^126, 2^128)
    long long exponent = static_cast<long long>(a.exponent) + b.exponent;
    if ((sig.hi & kTop) != 0)
        ++exponent;
    else
        sig = shiftLeft(sig, 1);
    return round(negative, exponent, sig, false);
}

ExtendedFloat operator/(const ExtendedFloat &x, const ExtendedFloat &y)
{
    const Parts a = x.parts();
    const Parts b = y.parts();
    const bool negative = a.negative != b.negative;
    if (a.kind == Kind::NaN || b.kind == Kind::NaN)
        return nan();
    if (a.kind == Kind::Infinite)
        return b.kind == Kind::Infinite ? nan() : special(Kind::Infinite, negative);
    if (b.kind == Kind::Infinite)
        return special(Kind::Zero, negative);
    if (b.kind == Kind::Zero)
        return a.kind == Kind::Zero ? nan() : special(Kind::Infinite, negative);
    if (a.kind == Kind::Zero)
        return special(Kind::Zero, negative);
    // The quotient's first 64 bits, with its top bit set, then 64 more and
    // whether anything remains.
    long long exponent = static_cast<long long>(a.exponent) - b.exponent;
    std::uint64_t rem = 0;
    std::uint64_t hi = 0;
    if (a.significand >= b.significand) {
        hi = divide(a.significand >> 1, a.significand << 63, b.significand, rem);
    } else {
        hi = divide(a.significand, 0, b.significand, rem);
        --exponent;
    }
    const std::uint64_t lo = divide(rem, 0, b.significand, rem);
    return round(negative, exponent, {hi, lo}, rem != 0);
}

ExtendedFloat::operator double() const
{
    const Parts &p = m_parts;
    const std::uint64_t sign = p.negative ? kTop : 0;
    switch (p.kind) {
    case Kind::Zero:
        return std::bit_cast<double>(sign);
    case Kind::Infinite:
        return std::bit_cast<double>(
            sign | std::bit_cast<std::uint64_t>(std::numeric_limits<double>::infinity()));
    case Kind::NaN:
        return std::numeric_limits<double>::quiet_NaN();
    case Kind::Finite:
        break;
    }
    if (p.exponent > 1023)
        return std::bit_cast<double>(
            sign | std::bit_cast<std::uint64_t>(std::numeric_limits<double>::infinity()));
    // Bits below the double's last place go: 11 of a normal double, more of a
    // denormal one, all of them (65 or more) where even half the smallest
    // denormal is more than the value.
    const int below = 11 + (p.exponent < -1022 ? -1022 - p.exponent : 0);
    if (below > 64)
        return std::bit_cast<double>(sign);
    std::uint64_t q = below < 64 ? p.significand >> below : 0;
    const std::uint64_t rest = below < 64 ? p.significand << (64 - below) : p.significand;
    if (rest > kTop || (rest == kTop && (q & 1) != 0))
        ++q;
    // A normal double's 53 bits with the leading one added to the exponent
    // field, so that rounding up to 2^53 moves on to the next exponent, and
    // past the largest to infinity; a denormal one's bits as they are, where
    // rounding up to 2^52 reads as the smallest normal double.
    std::uint64_t bits = q;
    if (p.exponent >= -1022)
        bits = (static_cast<std::uint64_t>(p.exponent + 1023) << 52)
            + (q - (std::uint64_t(1) << 52));
    return std::bit_cast<double>(sign | bits);
}

ExtendedFloat::operator long long() const
{
    const Parts &p = m_parts;
    if (p.kind == Kind::Zero || (p.kind == Kind::Finite && p.exponent < 0))
        return 0;
    if (p.kind != Kind::Finite || p.exponent > 62) // only -2^63 fits, as the x87 says
        return std::numeric_limits<long long>::min();
    const std::uint64_t magnitude = p.significand >> (63 - p.exponent);
    return p.negative ? -static_cast<long long>(magnitude) : static_cast<long long>(magnitude);
}

namespace {

/// \a v rounded to an integer: towards -infinity, or +infinity if \a up.
ExtendedFloat roundToInteger(const ExtendedFloat &v, bool up)
{
    Parts p = v.parts();
    if (p.kind != Kind::Finite || p.exponent >= 63)
        return v;
    // Away from zero where the direction points away from it.
    const bool away = p.negative != up;
    if (p.exponent < 0) {
        if (!away)
            return special(Kind::Zero, p.negative);
        return ExtendedFloat(p.negative ? -1 : 1);
    }
    const std::uint64_t fraction = (std::uint64_t(1) << (63 - p.exponent)) - 1;
    if ((p.significand & fraction) == 0)
        return v;
    p.significand &= ~fraction;
    if (away) {
        p.significand += fraction + 1;
        if (p.significand == 0) {
            p.significand = kTop;
            ++p.exponent;
        }
    }
    return ExtendedFloat::fromParts(p);
}

} // namespace

ExtendedFloat ExtendedFloat::floor(const ExtendedFloat &v)
{
    return roundToInteger(v, false);
}

ExtendedFloat ExtendedFloat::ceil(const ExtendedFloat &v)
{
    return roundToInteger(v, true);
}

ExtendedFloat ExtendedFloat::sqrt(const ExtendedFloat &v)
{
    const Parts &p = v.parts();
    if (p.kind == Kind::NaN || (p.negative && p.kind != Kind::Zero))
        return nan();
    if (p.kind != Kind::Finite)
        return v;
    // v = sig * 2^t. With r = sig * 2^64 (t even) or sig * 2^63 (t odd),
    // v = r * 2^(t - 64 or t - 63), an even power, and r's square root
    // has 64 bits with the top one set.
    const long long t = static_cast<long long>(p.exponent) - 63;
    const bool odd = (t & 1) != 0;
    const U128 r = odd ? U128 {p.significand >> 1, p.significand << 63} : U128 {p.significand, 0};
    // Digit by digit: s is the root of r's leading bits, rem what is left.
    U128 s;
    U128 rem;
    for (int i = 63; i >= 0; --i) {
        const std::uint64_t two = i >= 32 ? (r.hi >> (2 * (i - 32))) & 3 : (r.lo >> (2 * i)) & 3;
        rem = shiftLeft(rem, 2) + U128 {0, two};
        const U128 trial = shiftLeft(s, 2) + U128 {0, 1};
        s = shiftLeft(s, 1);
        if (!(rem < trial)) {
            rem = rem - trial;
            s = s + U128 {0, 1};
        }
    }
    // The root lies in [s, s + 1); it is above s + 1/2 exactly when
    // rem = r - s^2 exceeds s, and never on it.
    std::uint64_t fraction = 0;
    if (rem.hi != 0 || rem.lo != 0)
        fraction = s < rem ? kTop | kTop >> 1 : kTop >> 1;
    const long long exponent = (t - (odd ? 63 : 64)) / 2 + 63;
    return round(false, exponent, {s.lo, fraction}, false);
}

} // namespace fpchart
