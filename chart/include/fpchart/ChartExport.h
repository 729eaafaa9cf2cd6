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

/// The chart at \a scale image pixels per chart pixel (2 for a picture twice
/// as wide and high), text and lines drawn at that size. Null when an image
/// that large cannot be made.
FPCHART_EXPORT QImage image(TChart &chart, double scale);

/// The chart in \a format: PNG at \a scale (0: the screen's device pixel
/// ratio); SVG and PDF as vector drawings with text as text and each series
/// as the polyline the screen shows. Every format carries the chart's name
/// (its accessible name, else its object name) as title and the
/// application's name and version as creator. Empty when the picture could
/// not be made.
FPCHART_EXPORT QByteArray imageData(TChart &chart, ImageFormat format, double scale);

/// As imageData(chart, format, 0): a PNG at the screen's device pixel ratio.
FPCHART_EXPORT QByteArray imageData(TChart &chart, ImageFormat format);

/// The chart on \a printer's page, scaled to fit it, keeping its shape, as
/// vectors and text with the same title and creator as a saved picture. A PDF
/// file the printer is to write is written whole or not at all (as
/// writeFile() writes). False, with the reason in \a error when given, if the
/// file could not be written or the printer did not start.
FPCHART_EXPORT bool print(TChart &chart, QPrinter &printer, QString *error);

/// As print(chart, printer, nullptr), for a caller that need not know
/// whether it worked.
FPCHART_EXPORT void print(TChart &chart, QPrinter &printer);

/// Every point of every series: a header line with the series' titles, then
/// one line per point index holding each series' X and Y, separated by
/// \a separator (tab or comma; comma quotes what needs it). Numbers are the
/// raw values, in their shortest form that reads back to the same double.
FPCHART_EXPORT QString dataText(const TChart &chart, QChar separator);

} // namespace fpchart::ChartExport
