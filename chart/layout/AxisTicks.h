// SPDX-FileCopyrightText: 2026 The function-plots developers
// SPDX-License-Identifier: MIT

#pragma once

#include <fpchart/Range.h>

#include <QList>
#include <QString>

/// Axis arithmetic of the chart: automatic ranges, "nice" label steps of
/// 1, 2 or 5 times a power of ten, and compact label texts. Pure functions,
/// so the label layout can be checked without painting.
namespace fpchart::AxisTicks {

/// A label step: mantissa (1, 2 or 5) times 10^exponent.
struct Step
{
    int mantissa = 1;
    int exponent = 0;

    double value() const;
    /// The next coarser step: 1 -> 2 -> 5 -> 10.
    Step next() const;
    /// k times the step, rounded once, so 3 x 0.1 is the double nearest 0.3.
    double multiple(double k) const;

    friend bool operator==(const Step &, const Step &) = default;
};

/// The finest step not smaller than \a minimum (positive; +inf gives a step
/// whose value is +inf).
Step stepAtLeast(double minimum);

/// Number of multiples of \a step within [min, max] (large counts saturate).
qint64 countForStep(double min, double max, Step step);

/// The multiples of \a step within [min, max], ascending; empty when there
/// would be more than \a limit of them or the step is not finite.
QList<double> valuesForStep(double min, double max, Step step, int limit = 100000);

struct Ticks
{
    Step step;
    QList<double> values;
};

/// The finest step giving at most \a maxCount labels in [min, max].
Ticks niceTicks(double min, double max, int maxCount);

/// How many labels of \a labelSize fit on an axis of \a axisLength pixels
/// when each is followed by a gap of \a separationPercent of its size.
/// Negative separations count as 0; the result is never negative.
int maxLabelCount(int axisLength, int labelSize, int separationPercent);

/// Label text of \a value on an axis labelled in \a step whose largest
/// magnitude is \a axisMagnitude; independent of the locale.
QString format(double value, Step step, double axisMagnitude);

/// The axis range for data from \a lo to \a hi: the data's own extent at any
/// magnitude, subnormals included, widened around a single value and to at
/// least minimumSpan(); [-1, 1] for data that is all zero and [0, 1] without
/// data. Always finite and non-empty.
Range autoRange(double lo, double hi, bool valid);

/// The narrowest range worth showing near \a lo and \a hi: 16 ulps of the
/// larger end (16 of the smallest subnormal near zero), where neighbouring
/// doubles still lie whole pixels apart.
double minimumSpan(double lo, double hi);

/// The exponent k for which 2^k brings the larger magnitude of \a a and \a b
/// into [1, 2); 0 when both are 0 or either is not finite. Values of a range
/// scaled by 2^k add and subtract without overflow near the largest doubles
/// and without losing bits among the subnormals, and scaling by a power of
/// two changes no rounding, so results are those of the unscaled arithmetic
/// wherever that has room.
int scaleExponent(double a, double b);

/// Where \a value lies between \a min and \a max as a fraction (0 at min,
/// 1 at max), exact to rounding at every magnitude, from ranges near the
/// double limits to ranges a few subnormals wide; ±infinity where the
/// fraction is beyond the doubles, 0 for an empty range.
double fraction(double value, double min, double max);

} // namespace fpchart::AxisTicks
