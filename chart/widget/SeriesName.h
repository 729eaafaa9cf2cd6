// SPDX-FileCopyrightText: 2026 The function-plots developers
// SPDX-License-Identifier: MIT

#pragma once

#include <fpchart/TFastLineSeries.h>

#include <QString>

namespace fpchart {

/// The name a series goes by in the legend, the readout, exported data and
/// what assistive technology is told: its title, or else its object name.
inline QString seriesName(const TFastLineSeries &series)
{
    return series.title().isEmpty() ? series.objectName() : series.title();
}

} // namespace fpchart
