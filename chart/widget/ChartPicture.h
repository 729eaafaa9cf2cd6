// SPDX-FileCopyrightText: 2026 The function-plots developers
// SPDX-License-Identifier: MIT

#pragma once

#include <fpchart/ExportFormats.h>

#include <QByteArray>
#include <QImage>
#include <QString>

class QPrinter;
class QWidget;

namespace fpchart {

class ChartContext;

/// A chart's picture, drawn through the chart's own render path without
/// what only belongs on screen: as an image, a PNG, SVG or PDF file's bytes,
/// or on paper.
namespace ChartPicture {

/// The title saved and printed pictures carry: the chart's accessible name
/// where one is set, else its object name.
QString title(const QWidget &chart);

/// What saved and printed pictures name as their creator: the application's
/// name and version, as the application set them.
QString creator();

/// The chart at \a scale image pixels per chart pixel, text and lines drawn
/// at that size. Null when the image is too large to make.
QImage image(ChartContext &chart, double scale);

/// The chart in \a format: PNG at \a scale (0: the screen's device pixel
/// ratio), with the matching resolution; SVG and PDF as vector drawings with
/// text as text. Each carries title() and creator(). Empty when the picture
/// could not be made.
QByteArray imageData(ChartContext &chart, ChartExport::ImageFormat format, double scale = 0);

/// The chart on \a printer's page, scaled to fit it, keeping its shape: a
/// vector drawing, text as text, named title() and made by creator(). A PDF
/// file the printer is to write is written as writeFile() writes; false with
/// the reason in \a error when that failed or the printer could not start.
bool print(ChartContext &chart, QPrinter &printer, QString *error);

} // namespace ChartPicture

} // namespace fpchart
