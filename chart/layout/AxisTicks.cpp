// SPDX-FileCopyrightText: 2026 The function-plots developers
// SPDX-License-Identifier: MIT

#include "layout/AxisTicks.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace fpchart::AxisTicks {

namespace {

constexpr double kMax = std::numeric_limits<double>::max();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Relative extent below which the data counts as one value: labels could not
// tell the ends apart.
constexpr double kFlat = 1e-12;

// Powers of ten that a double holds exactly, so 0.1 x 3 rounds like 0.3.
double powerOfTen(int exponent)
{
    static constexpr std::array<double, 23> exact {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                                   1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                                   1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    const int magnitude = std::abs(exponent);
    if (magnitude < static_cast<int>(exact.size()))
        return exact[static_cast<std::size_t>(magnitude)];
    return std::pow(10.0, magnitude);
}

double halfSpan(double min, double max)
{
    return max / 2 - min / 2;
}

// (max - min) / parts, exact to rounding at every magnitude; +inf beyond the
// doubles.
double span(double min, double max, double parts = 1)
{
    const int k = scaleExponent(min, max);
    return std::ldexp((std::ldexp(max, k) - std::ldexp(min, k)) / parts, -k);
}

} // namespace

double Step::value() const
{
    return multiple(1);
}

Step Step::next() const
{
    switch (mantissa) {
    case 1:
        return {2, exponent};
    case 2:
        return {5, exponent};
    default:
        return {1, exponent + 1};
    }
}

double Step::multiple(double k) const
{
    const double digits = k * mantissa;
    if (exponent >= 0)
        return digits * powerOfTen(exponent);
    if (exponent >= -308)
        return digits / powerOfTen(exponent);
    // 10^-309 and below are not normal doubles; scale in two parts.
    return digits / powerOfTen(-300) / powerOfTen(exponent + 300);
}

Step stepAtLeast(double minimum)
{
    if (!(minimum > 0))
        return {1, -320};
    if (std::isinf(minimum))
        return {1, 309};
    // Start one decade low in case log10 rounds up, then walk up.
    Step step {1, static_cast<int>(std::floor(std::log10(minimum))) - 1};
    for (int i = 0; i < 8 && step.value() < minimum * (1 - 1e-12); ++i)
        step = step.next();
    return step;
}

namespace {

// First and last k with k * step in [min, max]; a little slack so a range
// ending on a multiple (0.3 / 0.1 = 2.9999999999999996) keeps its end label.
bool multipliers(double min, double max, double step, double *first, double *last)
{
    if (!(step > 0) || std::isinf(step))
        return false;
    *first = std::ceil(min / step - 1e-9);
    *last = std::floor(max / step + 1e-9);
    // Beyond 2^53 neighbouring multipliers are the same double: such a step
    // cannot label a range, and counting through it would never end.
    constexpr double kExact = 9007199254740992.0;
    return std::abs(*first) < kExact && std::abs(*last) < kExact;
}

} // namespace

qint64 countForStep(double min, double max, Step step)
{
    double first = 0;
    double last = 0;
    if (!multipliers(min, max, step.value(), &first, &last) || last < first)
        return 0;
    const double count = last - first + 1;
    return count > 1e15 ? qint64(1e15) : static_cast<qint64>(count);
}

QList<double> valuesForStep(double min, double max, Step step, int limit)
{
    QList<double> values;
    double first = 0;
    double last = 0;
    if (!multipliers(min, max, step.value(), &first, &last) || last < first
        || last - first + 1 > limit)
        return values;
    values.reserve(static_cast<qsizetype>(last - first + 1));
    // Near the resolution of the doubles a multiple may round onto its
    // neighbour or just outside the range; such labels are left out.
    const double slack = halfSpan(min, max) * 2e-9;
    for (double k = first; k <= last; ++k) {
        const double v = step.multiple(k);
        if (std::isfinite(v) && v >= min - slack && v <= max + slack
            && (values.isEmpty() || v > values.last()))
            values.append(v == 0 ? 0.0 : v); // no "-0"
    }
    return values;
}

Ticks niceTicks(double min, double max, int maxCount)
{
    Ticks ticks;
    if (maxCount <= 0 || !std::isfinite(min) || !std::isfinite(max) || !(max > min))
        return ticks;
    // maxCount labels need at least span / maxCount between them.
    Step step = stepAtLeast(span(min, max, maxCount));
    for (int i = 0; i < 64; ++i) {
        if (!std::isfinite(step.value()))
            return ticks;
        if (countForStep(min, max, step) <= maxCount)
            break;
        step = step.next();
    }
    ticks.step = step;
    ticks.values = valuesForStep(min, max, step);
    return ticks;
}

int maxLabelCount(int axisLength, int labelSize, int separationPercent)
{
    if (axisLength <= 0)
        return 0;
    const double size = std::max(labelSize, 1);
    const double gap = size * std::max(separationPercent, 0) / 100.0;
    return static_cast<int>(std::floor(axisLength / (size + gap)));
}

QString format(double value, Step step, double axisMagnitude)
{
    if (value == 0 || !std::isfinite(value))
        return value == 0 ? QStringLiteral("0") : QString();
    // Plain decimals for everyday magnitudes, with as many places as the step
    // has; otherwise a short exponent form.
    if (axisMagnitude < 1e7 && step.exponent >= -6) {
        QString text = QString::number(value, 'f', std::max(0, -step.exponent));
        if (text.contains(QLatin1Char('.'))) {
            while (text.endsWith(QLatin1Char('0')))
                text.chop(1);
            if (text.endsWith(QLatin1Char('.')))
                text.chop(1);
        }
        return text;
    }
    const int magnitude = static_cast<int>(std::floor(std::log10(std::abs(value))));
    const int digits = std::clamp(magnitude - step.exponent + 1, 1, 17);
    QString text = QString::number(value, 'g', digits);
    // "1e+06" -> "1e6", "2.5e-05" -> "2.5e-5"
    const qsizetype e = text.indexOf(QLatin1Char('e'));
    if (e >= 0) {
        QString mantissa = text.left(e);
        QString exponent = text.mid(e + 1);
        const bool negative = exponent.startsWith(QLatin1Char('-'));
        if (negative || exponent.startsWith(QLatin1Char('+')))
            exponent.remove(0, 1);
        while (exponent.size() > 1 && exponent.startsWith(QLatin1Char('0')))
            exponent.remove(0, 1);
        text
            = mantissa + QLatin1Char('e') + (negative ? QStringLiteral("-") : QString()) + exponent;
    }
    return text;
}

Range autoRange(double lo, double hi, bool valid)
{
    if (!valid || !std::isfinite(lo) || !std::isfinite(hi))
        return {0, 1};
    if (lo > hi)
        std::swap(lo, hi);
    const double magnitude = std::max(std::abs(lo), std::abs(hi));
    if (magnitude == 0)
        return {-1, 1};
    const double narrowest = minimumSpan(lo, hi);
    const double width = span(lo, hi);
    if (width > magnitude * kFlat && width >= narrowest)
        return {lo, hi};
    // One value (a single point, a constant): a tenth of it either side, and
    // never less than the narrowest range around it.
    const int k = scaleExponent(lo, hi);
    const double centre = std::ldexp(std::ldexp(lo, k) / 2 + std::ldexp(hi, k) / 2, -k);
    const double pad = std::max(std::abs(centre) / 10, narrowest / 2);
    return {std::max(centre - pad, -kMax), std::min(centre + pad, kMax)};
}

double minimumSpan(double lo, double hi)
{
    const double magnitude = std::max(std::abs(lo), std::abs(hi));
    const double ulp = magnitude < kMax ? std::nextafter(magnitude, kMax) - magnitude
                                        : magnitude - std::nextafter(magnitude, 0.0);
    return 16 * ulp;
}

int scaleExponent(double a, double b)
{
    const double magnitude = std::max(std::abs(a), std::abs(b));
    if (!(magnitude > 0) || !std::isfinite(magnitude))
        return 0;
    return -std::ilogb(magnitude);
}

double fraction(double value, double min, double max)
{
    const int k = scaleExponent(min, max);
    const double lo = std::ldexp(min, k);
    const double width = std::ldexp(max, k) - lo;
    if (!(width > 0) || !std::isfinite(width))
        return 0;
    const double f = (std::ldexp(value, k) - lo) / width;
    return std::isfinite(f) ? f : (f > 0 ? kInf : -kInf);
}

} // namespace fpchart::AxisTicks
