// SPDX-FileCopyrightText: 2026 The function-plots developers
// SPDX-License-Identifier: MIT

#pragma once

#include <QChar>
#include <QString>

namespace fpchart {

class ChartContext;

namespace ChartData {

/// Every point of every series the chart draws: a header line with the
/// series' names, then one line per point index holding each series' X and
/// Y, separated by \a separator (tab or comma; comma quotes what needs it).
/// Numbers are the raw values in their shortest form that reads back to the
/// same double.
QString text(const ChartContext &chart, QChar separator);

} // namespace ChartData

} // namespace fpchart
