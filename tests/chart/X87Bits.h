// SPDX-FileCopyrightText: 2026 The function-plots developers
// SPDX-License-Identifier: MIT

#pragma once

// A native x87 long double read and written as the sign, exponent and
// significand the software extended format keeps, byte by byte from its
// memory layout, independently of either's arithmetic.

#include "paint/ExtendedFloat.h"

#include <bit>
#include <cfloat>
#include <cstdint>
#include <cstring>

#if LDBL_MANT_DIG == 64 && LDBL_MAX_EXP == 16384
#define FP_TEST_HAVE_X87 1

/// The ten bytes: the significand with its explicit leading bit, then the
/// sign and the 15-bit biased exponent.
inline fpchart::ExtendedFloat::Parts x87Parts(long double v)
{
    using Kind = fpchart::ExtendedFloat::Kind;
    unsigned char bytes[sizeof(long double)] = {};
    std::memcpy(bytes, &v, sizeof v);
    std::uint64_t significand = 0;
    std::memcpy(&significand, bytes, 8);
    const unsigned top = unsigned(bytes[8]) | unsigned(bytes[9]) << 8;
    const bool negative = (top & 0x8000) != 0;
    const int biased = int(top & 0x7fff);
    if (biased == 0x7fff)
        return {(significand << 1) == 0 ? Kind::Infinite : Kind::NaN, negative, 0, 0};
    if (significand == 0)
        return {Kind::Zero, negative, 0, 0};
    if (biased == 0) { // denormal: significand * 2^(-16382 - 63)
        const int shift = std::countl_zero(significand);
        return {Kind::Finite, negative, fpchart::ExtendedFloat::kMinExponent - shift,
                significand << shift};
    }
    return {Kind::Finite, negative, biased - 16383, significand};
}

/// The long double of \a p, which must be a value of the format: below the
/// normal range its low bits must be zero.
inline long double x87Value(const fpchart::ExtendedFloat::Parts &p)
{
    using Kind = fpchart::ExtendedFloat::Kind;
    std::uint64_t significand = 0;
    unsigned top = p.negative ? 0x8000 : 0;
    switch (p.kind) {
    case Kind::Zero:
        break;
    case Kind::Infinite:
        significand = std::uint64_t(1) << 63;
        top |= 0x7fff;
        break;
    case Kind::NaN:
        significand = std::uint64_t(3) << 62;
        top |= 0x7fff;
        break;
    case Kind::Finite:
        if (p.exponent < fpchart::ExtendedFloat::kMinExponent) {
            significand = p.significand >> (fpchart::ExtendedFloat::kMinExponent - p.exponent);
        } else {
            significand = p.significand;
            top |= unsigned(p.exponent + 16383);
        }
        break;
    }
    unsigned char bytes[sizeof(long double)] = {};
    std::memcpy(bytes, &significand, 8);
    bytes[8] = static_cast<unsigned char>(top & 0xff);
    bytes[9] = static_cast<unsigned char>(top >> 8);
    long double v = 0;
    std::memcpy(&v, bytes, sizeof v);
    return v;
}

#endif
