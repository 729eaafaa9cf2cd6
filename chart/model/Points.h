// SPDX-FileCopyrightText: 2026 The function-plots developers
// SPDX-License-Identifier: MIT

#pragma once

#include <QRgb>

#include <cstddef>
#include <utility>

namespace fpchart {

class MinMaxPyramid;

/// A read-only view of a series' points, as the line painter and the hit
/// test read them: raw values as they were added, and the factors they are
/// shown with (shown value = raw value × multiplier).
struct Points
{
    const double *x = nullptr;
    const double *y = nullptr;
    std::size_t count = 0;
    /// True when x is non-decreasing: enables the visible-range search and the
    /// per-column reduction.
    bool ascending = false;
    /// Sorted indices of the points whose y is not finite.
    const std::size_t *breaks = nullptr;
    std::size_t breakCount = 0;
    /// Sorted (index, colour) pairs of the points with their own colour; the
    /// colour is that of the segment ending at the point.
    const std::pair<std::size_t, QRgb> *colors = nullptr;
    std::size_t colorCount = 0;
    /// Extremes of y per block, or nullptr: a dense column then reads every
    /// point it holds. The picture is the same either way.
    const MinMaxPyramid *pyramid = nullptr;
    double xMultiplier = 1;
    double yMultiplier = 1;
};

} // namespace fpchart
