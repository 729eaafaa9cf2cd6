// SPDX-FileCopyrightText: 2026 The function-plots developers
// SPDX-License-Identifier: MIT

#pragma once

// The line series of Form1. They are not widgets, so Unit1.ui cannot hold
// them; this table does, and TForm1 creates them from it with the form.

#include "window/Unit1.h"
#include <fpchart/TChartValueList.h>

#include <QColor>

#include <array>
#include <string_view>

struct ValueListLayout
{
    std::string_view name;
    double multiplier;
    TChartValueList::Order order;
    bool dateTime;
};

struct SeriesLayout
{
    TFastLineSeries *TForm1::*series;
    std::string_view name;
    TChart *TForm1::*chart; // the chart that draws the series
    std::string_view title; // UTF-8; empty: none
    QRgb seriesColor;
    QRgb linePenColor;
    bool marksVisible;
    int marksArrowLength;
    ValueListLayout xValues;
    ValueListLayout yValues;
};

inline constexpr QRgb kClRed = 0xFFFF0000;
inline constexpr ValueListLayout kXValues {"X", 1.0, TChartValueList::loAscending, false};
inline constexpr ValueListLayout kYValues {"Y", 1.0, TChartValueList::loNone, false};

inline constexpr std::array<SeriesLayout, 3> kUnit1Series {{
    {&TForm1::Series1, "Series1", &TForm1::Chart1, "Sin(x)", kClRed, kClRed, false, 8, kXValues,
     kYValues},
    // Series2 belongs to Chart3 and Series3 to Chart2.
    {&TForm1::Series2, "Series2", &TForm1::Chart3, "", kClRed, kClRed, false, 8, kXValues,
     kYValues},
    {&TForm1::Series3, "Series3", &TForm1::Chart2, "", kClRed, kClRed, false, 8, kXValues,
     kYValues},
}};
