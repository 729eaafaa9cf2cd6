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

/// The axis range for data from \a lo to \a hi: the data's own extent, widened
/// around a single value, and [0, 1] without data. Always finite and
/// non-empty.
Range autoRange(double lo, double hi, bool valid);

/// Where \a value lies between \a min and \a max as a fraction (0 at min,
/// 1 at max), computed without overflow for ranges near the double limits.
double fraction(double value, double min, double max);

} // namespace fpchart::AxisTicks
