// SPDX-FileCopyrightText: 2026 The function-plots developers
// SPDX-License-Identifier: MIT

#include "plots/SampleSets.h"

#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdint>

// Every intermediate is carried with a 64-bit significand and rounded to a
// double once, where the point is formed; with a 53-bit significand 42 of the
// 89 points come out one ulp off (the abscissa 0.87 among them), and a wider
// one could round some of them differently again. Where long
// double is the x87 format it does this natively; anywhere else (MSVC, Apple
// silicon, quad-precision long double on aarch64 Linux) software floating
// point with the same significand takes its place, and the build can ask for
// it on x87 machines too, to compare the two.
#if !defined(FP_PORTABLE_EXTENDED)
#if LDBL_MANT_DIG == 64
#define FP_PORTABLE_EXTENDED 0
#else
#define FP_PORTABLE_EXTENDED 1
#endif
#endif

#if FP_PORTABLE_EXTENDED
#include <boost/multiprecision/cpp_bin_float.hpp>
#elif LDBL_MANT_DIG != 64
#error "long double is not the x87 extended format here: build with FP_PORTABLE_EXTENDED=1"
#endif

namespace plots {
namespace {

#if FP_PORTABLE_EXTENDED

namespace mp = boost::multiprecision;

// The x87 extended format: 64-bit significand, 15-bit exponent. Its
// arithmetic and its conversions round correctly to nearest, as the x87 does.
using Extended = mp::cpp_bin_float_double_extended;
// sqrt, sin and exp are evaluated with twice the significand and rounded to
// Extended once: correctly rounded unless a result lies within 2^-128 of a
// rounding boundary, which none of these does.
using Wide = mp::number<
    mp::backends::cpp_bin_float<128, mp::backends::digit_base_2, void, std::int32_t, -16382, 16383>,
    mp::et_off>;
using Double = mp::cpp_bin_float_double;

Extended extendedSqrt(const Extended &v)
{
    return Extended(mp::sqrt(Wide(v)));
}

Extended extendedSin(const Extended &v)
{
    return Extended(mp::sin(Wide(v)));
}

Extended extendedExp(const Extended &v)
{
    return Extended(mp::exp(Wide(v)));
}

// Rounded to 53 bits first, so the conversion itself is exact.
double toDouble(const Extended &v)
{
    return Double(v).convert_to<double>();
}

#else

using Extended = long double;

Extended extendedSqrt(Extended v)
{
    return std::sqrt(v);
}

Extended extendedSin(Extended v)
{
    return std::sin(v);
}

Extended extendedExp(Extended v)
{
    return std::exp(v);
}

double toDouble(Extended v)
{
    return static_cast<double>(v);
}

#endif

constexpr int kSinFirst = -22;
constexpr int kSinLast = 22;

constexpr int kCountFirst = 1;
constexpr int kCountLast = 22;

constexpr std::size_t kSinCount = kSinLast - kSinFirst + 1;
constexpr std::size_t kCountedCount = kCountLast - kCountFirst + 1;

// The extended value nearest to 0.29: one correctly rounded division.
Extended sinStep()
{
    return Extended(29) / Extended(100);
}

PlotPoint roundedPoint(const Extended &x, const Extended &y)
{
    return PlotPoint {toDouble(x), toDouble(y)};
}

} // namespace

SampleSet SinSamples()
{
    const Extended step = sinStep();
    SampleSet set;
    set.reserve(kSinCount);
    for (int i = kSinFirst; i <= kSinLast; ++i) {
        const Extended t = Extended(i) * step;
        set.push_back(roundedPoint(t, extendedSin(t)));
    }
    return set;
}

SampleSet SqrtSamples()
{
    SampleSet set;
    set.reserve(kCountedCount);
    for (int i = kCountFirst; i <= kCountLast; ++i) {
        const Extended n = Extended(i);
        set.push_back(roundedPoint(n, extendedSqrt(n) * Extended(1) / n));
    }
    return set;
}

SampleSet ExpSamples()
{
    SampleSet set;
    set.reserve(kCountedCount);
    for (int i = kCountFirst; i <= kCountLast; ++i) {
        const Extended n = Extended(i);
        set.push_back(roundedPoint(n, extendedExp(Extended(-1) / n)));
    }
    return set;
}

} // namespace plots
