#pragma once

#include <QString>

class TChart;

/// What assistive technology is told about a chart: role Chart, its caption
/// as name, and per series its title, point count and the ranges shown.
namespace ChartAccessible {

/// Makes charts report through the interface below; safe to call often.
void install();

/// The chart's caption: its accessible name when one is set, else the text
/// of its first child label, else its title.
QString name(const TChart &chart);

/// For each series "Title: N points, x a … b, y c … d" (the part of its
/// extent inside the view), joined by "; "; "no points" without any.
QString description(const TChart &chart);

} // namespace ChartAccessible
