// SPDX-FileCopyrightText: 2026 The function-plots developers
// SPDX-License-Identifier: MIT

#pragma once

#include <vector>

namespace plots {

/// One sample as handed to a chart series.
struct PlotPoint
{
    double X;
    double Y;
};

/// An ordered run of samples in strictly ascending X; the caller owns it.
using SampleSet = std::vector<PlotPoint>;

/// sin(i * 0.29) for i = -22 ... 22: 45 points from -6.38 to 6.38.
/// X is the nearest double to the decimal i * 0.29; Y is the sine of the
/// extended-precision product, not of the rounded X.
SampleSet SinSamples();

/// sqrt(i) * 1 / i for i = 1 ... 22: 22 points, 1 at i = 1 down to ~0.2132.
SampleSet SqrtSamples();

/// exp(-1 / i) for i = 1 ... 22: 22 points rising from ~0.3679 to ~0.9556.
SampleSet ExpSamples();

} // namespace plots
