// SPDX-FileCopyrightText: 2026 The function-plots developers
// SPDX-License-Identifier: MIT

#pragma once

#include <fpchart/ExportFormats.h>
#include <fpchart/fpchart_export.h>

#include <QByteArray>
#include <QChar>
#include <QImage>
#include <QString>

class QPrinter;
class TChart;

/// Getting a chart out of the program: as a picture (PNG, SVG, PDF, on the
/// clipboard, on paper) or as the numbers of its series. Pictures are the
/// chart's own, drawn without the readout, rubber band or focus frame.
namespace fpchart::ChartExport {

/// The chart as it shows on screen, at \a devicePixelRatio.
FPCHART_EXPORT QImage image(TChart &chart, double devicePixelRatio);

/// The chart in \a format: PNG at the chart's device pixel ratio; SVG and
/// PDF as vector drawings with text as text and each series as the polyline
/// the screen shows.
FPCHART_EXPORT QByteArray imageData(TChart &chart, ImageFormat format);

/// The chart on \a printer's page, scaled to fit it, keeping its shape.
FPCHART_EXPORT void print(TChart &chart, QPrinter &printer);

/// Every point of every series: a header line with the series' titles, then
/// one line per point index holding each series' X and Y, separated by
/// \a separator (tab or comma; comma quotes what needs it). Numbers are the
/// raw values, in their shortest form that reads back to the same double.
FPCHART_EXPORT QString dataText(const TChart &chart, QChar separator);

} // namespace fpchart::ChartExport
