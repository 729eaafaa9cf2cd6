// SPDX-FileCopyrightText: 2026 The function-plots developers
// SPDX-License-Identifier: MIT

#pragma once

#include "model/Points.h"

#include <fpchart/Range.h>

#include <cstddef>

namespace fpchart {

/// How many of \a points show inside the ranges \a x and \a y, ends
/// included, at their values as shown (raw values times the multipliers); a
/// point whose Y is not finite shows nowhere. Where X ascends, only the
/// points within \a x are looked at, found by binary search, and runs of
/// them that the min/max pyramid puts wholly inside or outside \a y are
/// counted without reading them; so a view of a long series costs about as
/// much as the curve crossing the edges of \a y, not as its points.
std::size_t countInView(const Points &points, Range x, Range y);

} // namespace fpchart
