// SPDX-FileCopyrightText: 2026 The function-plots developers
// SPDX-License-Identifier: MIT

#pragma once

#include "plots/PlotTargets.h"

#include <QColor>
#include <QString>

#include <array>
#include <cstdint>
#include <string_view>

class QLabel;
class QWidget;
class TChart;
class TFastLineSeries;
class TForm1;

/// UTF-8 text from the plot commands and the series table, as Qt takes it.
QString fromUtf8(std::string_view text);

/// The colour a plot command asks for, as the series takes it: an invalid
/// colour for the series' own, otherwise the RGB value (the top byte, which
/// holds no colour, is ignored).
QColor seriesPointColour(std::uint32_t colour);

/// The plot commands' view of a chart panel.
class ChartAdapter final : public plots::ChartTarget
{
public:
    explicit ChartAdapter(TChart &chart) : m_chart(&chart) { }

    void setTitleVisible(bool visible) override;
    void setBottomAxisLabelsSeparation(int percent) override;
    void setMarginTop(int percent) override;

private:
    TChart *m_chart;
};

/// The plot commands' view of a caption label. Setting the text also renews
/// the accessible name of the chart the label sits in.
class LabelAdapter final : public plots::LabelTarget
{
public:
    explicit LabelAdapter(QLabel &label) : m_label(&label) { }

    void setCaption(std::string_view text) override;

private:
    QLabel *m_label;
};

/// The plot commands' view of a line series.
class SeriesAdapter final : public plots::SeriesTarget
{
public:
    explicit SeriesAdapter(TFastLineSeries &series) : m_series(&series) { }

    void clear() override;
    int addXY(double x, double y, std::string_view label, std::uint32_t colour) override;

private:
    TFastLineSeries *m_series;
};

/// The exit command's view of the main window.
class WindowAdapter final : public plots::WindowTarget
{
public:
    explicit WindowAdapter(QWidget &window) : m_window(&window) { }

    void close() override;

private:
    QWidget *m_window;
};

/// The components of Form1 under the names the plot commands use. It refers
/// to the form's components and must not outlive them.
class Form1Targets final : public plots::FormTargets
{
public:
    explicit Form1Targets(TForm1 &form);

    plots::ChartTarget &chart(plots::ChartId id) override;
    plots::LabelTarget &label(plots::LabelId id) override;
    plots::SeriesTarget &series(plots::SeriesId id) override;
    plots::WindowTarget &window() override;

private:
    std::array<ChartAdapter, 3> m_charts;
    std::array<LabelAdapter, 3> m_labels;
    std::array<SeriesAdapter, 3> m_series;
    WindowAdapter m_window;
};
