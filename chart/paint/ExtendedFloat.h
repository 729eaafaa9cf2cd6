// SPDX-FileCopyrightText: 2026 The function-plots developers
// SPDX-License-Identifier: MIT

#pragma once

#include <bit>
#include <cstdint>

namespace fpchart {

/// A binary floating-point number in the x87 extended format (a 64-bit
/// significand and a 15-bit exponent), computed in software with integers.
/// Every operation rounds its exact result once, to nearest with ties to
/// even, as the x87 unit does at its full precision, so the results are the
/// bits a native x87 long double gives, including gradual underflow and
/// overflow to infinity. The line mapping uses it where long double is
/// narrower, so that columns and pictures come out the same everywhere.
/// NaN payloads are not kept: every NaN is the same quiet NaN.
///
/// Plain C++, free of Qt, so that other platforms' builds can check it.
class ExtendedFloat
{
public:
    /// What a value is; a finite nonzero one has a significand.
    enum class Kind : std::uint8_t { Zero, Finite, Infinite, NaN };

    /// The value as sign, exponent and significand: a finite one is
    /// significand * 2^(exponent - 63), the significand's top bit set.
    struct Parts
    {
        Kind kind = Kind::Zero;
        bool negative = false;
        int exponent = 0;
        std::uint64_t significand = 0;
        friend bool operator==(const Parts &, const Parts &) = default;
    };

    /// The smallest and largest exponent of a normal value; smaller values
    /// are denormal and have fewer significant bits.
    static constexpr int kMinExponent = -16382;
    static constexpr int kMaxExponent = 16383;

    constexpr ExtendedFloat() = default;
    // Implicit, as a long double converts from them, and exact.
    constexpr ExtendedFloat(double d);
    constexpr ExtendedFloat(long long v);
    constexpr ExtendedFloat(int v) : ExtendedFloat(static_cast<long long>(v)) { }

    /// The nearest double, ties to even; beyond its range an infinity.
    explicit operator double() const;
    /// Rounded towards zero; the value must fit in a long long.
    explicit operator long long() const;

    constexpr Parts parts() const { return m_parts; }
    /// The value \a p describes, which must be one of the format: a finite
    /// one with the significand's top bit set, its exponent at most
    /// kMaxExponent, and below kMinExponent (a denormal) with the bits it
    /// cannot hold zero.
    static constexpr ExtendedFloat fromParts(const Parts &p)
    {
        ExtendedFloat e;
        e.m_parts = p;
        return e;
    }

    friend ExtendedFloat operator+(const ExtendedFloat &a, const ExtendedFloat &b);
    friend ExtendedFloat operator-(const ExtendedFloat &a, const ExtendedFloat &b)
    {
        return a + -b;
    }
    friend ExtendedFloat operator*(const ExtendedFloat &a, const ExtendedFloat &b);
    friend ExtendedFloat operator/(const ExtendedFloat &a, const ExtendedFloat &b);
    friend constexpr ExtendedFloat operator-(ExtendedFloat a)
    {
        a.m_parts.negative = !a.m_parts.negative;
        return a;
    }

    friend constexpr bool operator==(const ExtendedFloat &a, const ExtendedFloat &b)
    {
        return a.ordered(b) && order(a, b) == 0;
    }
    friend constexpr bool operator!=(const ExtendedFloat &a, const ExtendedFloat &b)
    {
        return !(a == b);
    }
    friend constexpr bool operator<(const ExtendedFloat &a, const ExtendedFloat &b)
    {
        return a.ordered(b) && order(a, b) < 0;
    }
    friend constexpr bool operator>(const ExtendedFloat &a, const ExtendedFloat &b)
    {
        return b < a;
    }
    friend constexpr bool operator<=(const ExtendedFloat &a, const ExtendedFloat &b)
    {
        return a.ordered(b) && order(a, b) <= 0;
    }
    friend constexpr bool operator>=(const ExtendedFloat &a, const ExtendedFloat &b)
    {
        return b <= a;
    }

    /// The largest integer not above \a v, and the smallest not below it.
    static ExtendedFloat floor(const ExtendedFloat &v);
    static ExtendedFloat ceil(const ExtendedFloat &v);
    static ExtendedFloat sqrt(const ExtendedFloat &v);
    static constexpr ExtendedFloat abs(ExtendedFloat v)
    {
        v.m_parts.negative = false;
        return v;
    }
    static constexpr bool isfinite(const ExtendedFloat &v)
    {
        return v.m_parts.kind == Kind::Zero || v.m_parts.kind == Kind::Finite;
    }

private:
    constexpr bool ordered(const ExtendedFloat &other) const
    {
        return m_parts.kind != Kind::NaN && other.m_parts.kind != Kind::NaN;
    }
    /// -1, 0 or 1 as \a a is below, equal to or above \a b; neither is NaN.
    static constexpr int order(const ExtendedFloat &a, const ExtendedFloat &b);
    /// 0 for zero, 1 for finite, 2 for infinite: how large, sign aside.
    static constexpr int rank(Kind k) { return k == Kind::Zero ? 0 : k == Kind::Finite ? 1 : 2; }

    Parts m_parts;
};

constexpr ExtendedFloat::ExtendedFloat(double d)
{
    const auto bits = std::bit_cast<std::uint64_t>(d);
    const auto biased = static_cast<int>((bits >> 52) & 0x7ff);
    const std::uint64_t fraction = bits & ((std::uint64_t(1) << 52) - 1);
    m_parts.negative = (bits >> 63) != 0;
    if (biased == 0x7ff) {
        m_parts.kind = fraction == 0 ? Kind::Infinite : Kind::NaN;
    } else if (biased == 0) {
        if (fraction != 0) {
            // Denormal: normalised here, as the extended exponent reaches.
            const int shift = std::countl_zero(fraction);
            m_parts.kind = Kind::Finite;
            m_parts.significand = fraction << shift;
            m_parts.exponent = 63 - shift - 1074;
        }
    } else {
        m_parts.kind = Kind::Finite;
        m_parts.significand = (fraction | std::uint64_t(1) << 52) << 11;
        m_parts.exponent = biased - 1023;
    }
}

constexpr ExtendedFloat::ExtendedFloat(long long v)
{
    if (v == 0)
        return;
    const std::uint64_t magnitude
        = v < 0 ? std::uint64_t(0) - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
    const int shift = std::countl_zero(magnitude);
    m_parts.kind = Kind::Finite;
    m_parts.negative = v < 0;
    m_parts.significand = magnitude << shift;
    m_parts.exponent = 63 - shift;
}

constexpr int ExtendedFloat::order(const ExtendedFloat &a, const ExtendedFloat &b)
{
    const Parts &p = a.m_parts;
    const Parts &q = b.m_parts;
    const bool pZero = p.kind == Kind::Zero;
    const bool qZero = q.kind == Kind::Zero;
    if (pZero && qZero)
        return 0;
    // Below zero, above zero, and zero itself, whose sign does not count.
    const int ps = pZero ? 0 : p.negative ? -1 : 1;
    const int qs = qZero ? 0 : q.negative ? -1 : 1;
    if (ps != qs)
        return ps < qs ? -1 : 1;
    int magnitude = 0; // of |a| against |b|
    if (rank(p.kind) != rank(q.kind))
        magnitude = rank(p.kind) < rank(q.kind) ? -1 : 1;
    else if (p.kind == Kind::Finite && p.exponent != q.exponent)
        magnitude = p.exponent < q.exponent ? -1 : 1;
    else if (p.kind == Kind::Finite && p.significand != q.significand)
        magnitude = p.significand < q.significand ? -1 : 1;
    return ps < 0 ? -magnitude : magnitude;
}

} // namespace fpchart
