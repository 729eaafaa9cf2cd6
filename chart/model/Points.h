// SPDX-FileCopyrightText: 2026 The function-plots developers
// SPDX-License-Identifier: MIT

#pragma once

#include <QRgb>

#include <cstddef>
#include <utility>

namespace fpchart {

class MinMaxPyramid;

/// X values spaced evenly: point i of a view has X = x0 + k * dx with
/// k = first + i, the product and the sum each rounded to double, exactly
/// as that expression is evaluated in double (the component is built
/// without contracting it into one fused multiply-add).
struct EvenX
{
    double x0 = 0;
    double dx = 1;
    std::size_t first = 0;

    double at(std::size_t k) const { return x0 + static_cast<double>(k) * dx; }
};

/// A read-only view of a series' points, as the line painter and the hit
/// test read them: raw values as they were added, and the factors they are
/// shown with (shown value = raw value × multiplier).
struct Points
{
    /// X of each point, or nullptr where X is evenly spaced (see even).
    const double *x = nullptr;
    /// Y of each point; nullptr where the values are floats (yFloat).
    const double *y = nullptr;
    const float *yFloat = nullptr;
    EvenX even;
    std::size_t count = 0;
    /// True when x is non-decreasing: enables the visible-range search and the
    /// per-column reduction.
    bool ascending = false;
    /// Sorted indices of the points whose y is not finite, each plus
    /// indexBase.
    const std::size_t *breaks = nullptr;
    std::size_t breakCount = 0;
    /// Sorted (index + indexBase, colour) pairs of the points with their own
    /// colour; the colour is that of the segment ending at the point.
    const std::pair<std::size_t, QRgb> *colors = nullptr;
    std::size_t colorCount = 0;
    /// What breaks and colours add to a point's index: a store that drops
    /// points at its front moves it rather than every index it holds.
    std::size_t indexBase = 0;
    /// Extremes of y per block, or nullptr: a dense column then reads every
    /// point it holds. The picture is the same either way.
    const MinMaxPyramid *pyramid = nullptr;
    double xMultiplier = 1;
    double yMultiplier = 1;
};

/// X values read from an array.
struct ArrayX
{
    const double *values;
    double operator[](std::size_t i) const { return values[i]; }
    const void *address(std::size_t i) const { return values + i; }
};

/// X values computed from their index.
struct EvenlySpacedX
{
    EvenX even;
    double operator[](std::size_t i) const { return even.at(even.first + i); }
    const void *address(std::size_t) const { return nullptr; }
};

/// Y values read from an array of doubles or floats.
template<typename T> struct ArrayY
{
    const T *values;
    double operator[](std::size_t i) const { return static_cast<double>(values[i]); }
    const T *data() const { return values; }
};

/// Calls \a f(xs, ys) with the accessors that read \a points' values, so
/// that code reading them is compiled once for each kind of storage.
template<typename F> decltype(auto) visitPoints(const Points &points, F &&f)
{
    if (points.x)
        return f(ArrayX {points.x}, ArrayY<double> {points.y});
    if (points.yFloat)
        return f(EvenlySpacedX {points.even}, ArrayY<float> {points.yFloat});
    return f(EvenlySpacedX {points.even}, ArrayY<double> {points.y});
}

} // namespace fpchart
