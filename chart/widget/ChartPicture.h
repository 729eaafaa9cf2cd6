// SPDX-FileCopyrightText: 2026 The function-plots developers
// SPDX-License-Identifier: MIT

#pragma once

#include <fpchart/ExportFormats.h>

#include <QByteArray>
#include <QImage>

class QPrinter;

namespace fpchart {

class ChartContext;

/// A chart's picture, drawn through the chart's own render path without
/// what only belongs on screen: as an image, a PNG, SVG or PDF file's bytes,
/// or on paper.
namespace ChartPicture {

/// The chart at \a devicePixelRatio.
QImage image(ChartContext &chart, double devicePixelRatio);

/// The chart in \a format: PNG at the chart's device pixel ratio; SVG and
/// PDF as vector drawings with text as text.
QByteArray imageData(ChartContext &chart, ChartExport::ImageFormat format);

/// The chart on \a printer's page, scaled to fit it, keeping its shape.
void print(ChartContext &chart, QPrinter &printer);

} // namespace ChartPicture

} // namespace fpchart
