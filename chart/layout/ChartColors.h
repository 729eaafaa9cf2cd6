// SPDX-FileCopyrightText: 2026 The function-plots developers
// SPDX-License-Identifier: MIT

#pragma once

#include <QColor>
#include <QPalette>

/// Every colour a chart paints with, by name, and what each means here.
///
/// System colours follow the widget's palette, so a chart matches its style;
/// the fixed ones mean the same on any palette. Ink drawn on a
/// fill is chosen for that fill: the palette's text on a palette fill, and a
/// fixed dark (or, on a dark fixed fill, light) ink on a fixed fill.
namespace fpchart::ChartColors {

enum class Name {
    // From the palette.
    clBtnFace, // face of buttons and panels: the chart panel
    clBtnText, // text on clBtnFace: title, axes, ticks and their labels
    clWindowText, // text on a window; the captions on a chart use it
    clBtnHighlight, // the lit edges of a bevel
    clBtnShadow, // the shaded edges of a bevel, and the legend's shadow
    // Fixed.
    clWhite, // the default back and bottom walls, the legend box
    clBlack, // ink on light fixed fills: wall outlines, legend text and outline
    clRed, // the default colour of a series
    clGray, // grid lines
    clPaleYellow, // the default left wall, so the 3-D box reads as a box
};

/// The colour of \a name; the system names are read from \a palette.
QColor color(Name name, const QPalette &palette);

/// Perceived lightness from 0 (black) to 1 (white), weighted as the eye
/// sees the three primaries.
double lightness(const QColor &color);

/// Least lightness difference between text and its background for the text
/// to read well.
constexpr double kReadableContrast = 0.4;

/// Black or white, whichever stands out more on \a fill.
QColor inkOn(const QColor &fill);

/// \a preferred if it reads on \a fill, otherwise inkOn(fill): a palette
/// whose own text colour fails on its fill still gives readable text.
QColor readableOn(const QColor &preferred, const QColor &fill);

/// Grid lines on \a surface: clGray where it shows, otherwise a grey halfway
/// between the surface and its ink.
QColor gridOn(const QColor &surface);

} // namespace fpchart::ChartColors
