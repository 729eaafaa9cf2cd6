// SPDX-FileCopyrightText: 2026 The function-plots developers
// SPDX-License-Identifier: MIT

#pragma once

// Data for the chart component's tests, made here in plain double
// arithmetic: the curves of the three charts the component is first used
// for (a sine, 1/sqrt(i) and exp(-1/i)), without anything of the program
// that plots them.

#include <cmath>
#include <vector>

namespace chartsamples {

struct Point
{
    double x;
    double y;
};

/// sin(x) at x = i * 0.29 for i = -22 ... 22: 45 points from -6.38 to 6.38,
/// each x the double nearest the decimal.
inline std::vector<Point> sine()
{
    std::vector<Point> points;
    for (int i = -22; i <= 22; ++i) {
        const double x = i * 29 / 100.0;
        points.push_back({x, std::sin(x)});
    }
    return points;
}

/// sqrt(i) * 1 / i for i = 1 ... 22: 22 points, 1 at i = 1 down to ~0.2132.
inline std::vector<Point> inverseRoot()
{
    std::vector<Point> points;
    for (int i = 1; i <= 22; ++i)
        points.push_back({double(i), std::sqrt(double(i)) * 1 / i});
    return points;
}

/// exp(-1 / i) for i = 1 ... 22: 22 points rising from ~0.3679 to ~0.9556.
inline std::vector<Point> expInverse()
{
    std::vector<Point> points;
    for (int i = 1; i <= 22; ++i)
        points.push_back({double(i), std::exp(-1.0 / i)});
    return points;
}

} // namespace chartsamples
