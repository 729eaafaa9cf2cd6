// SPDX-FileCopyrightText: 2026 The function-plots developers
// SPDX-License-Identifier: MIT

#include <fpchart/TChartAxis.h>

#include "layout/ChartLayout.h"
#include "view/ViewRange.h"
#include "widget/ChartContext.h"

#include <QtDebug>

#include <algorithm>
#include <cmath>
#include <limits>

using namespace fpchart;

namespace {

const ChartLayout::Axis &laidOut(const ChartContext &chart, TChartAxis::Position position)
{
    const ChartLayout &layout = chart.layout();
    return position == TChartAxis::Position::Left ? layout.y : layout.x;
}

} // namespace

TChartAxis::TChartAxis(Position position, const ChartContext &chart, QObject *parent)
    : QObject(parent), m_chart(chart), m_position(position)
{
}

TChartAxis::Position TChartAxis::position() const
{
    return m_position;
}

int TChartAxis::labelsSeparation() const
{
    return m_labelsSeparation;
}

void TChartAxis::setLabelsSeparation(int percent)
{
    percent = std::max(percent, 0);
    if (m_labelsSeparation == percent)
        return;
    m_labelsSeparation = percent;
    Q_EMIT changed();
}

bool TChartAxis::automatic() const
{
    return m_automatic;
}

void TChartAxis::setAutomatic(bool on)
{
    if (m_automatic == on)
        return;
    if (!on) {
        m_minimum = minimum();
        m_maximum = maximum();
    }
    m_automatic = on;
    Q_EMIT changed();
}

void TChartAxis::setRange(double minimum, double maximum)
{
    if (!std::isfinite(minimum) || !std::isfinite(maximum) || !(minimum < maximum)) {
        qWarning("TChartAxis::setRange: refused [%g, %g]: the ends must be finite and ascending",
                 minimum, maximum);
        return;
    }
    if (!m_automatic && m_minimum == minimum && m_maximum == maximum)
        return;
    m_automatic = false;
    m_minimum = minimum;
    m_maximum = maximum;
    Q_EMIT changed();
}

double TChartAxis::minimum() const
{
    return laidOut(m_chart, m_position).range.min;
}

double TChartAxis::maximum() const
{
    return laidOut(m_chart, m_position).range.max;
}

double TChartAxis::mapToPixel(double value) const
{
    const ChartLayout &layout = m_chart.layout();
    if (layout.plot.isNull())
        return std::numeric_limits<double>::quiet_NaN();
    const PlotView view = layout.view();
    return m_position == Position::Left ? ViewRange::pixelY(view, value)
                                        : ViewRange::pixelX(view, value);
}

double TChartAxis::mapFromPixel(double pixel) const
{
    const ChartLayout &layout = m_chart.layout();
    if (layout.plot.isNull())
        return std::numeric_limits<double>::quiet_NaN();
    const PlotView view = layout.view();
    return m_position == Position::Left ? ViewRange::valueY(view, pixel)
                                        : ViewRange::valueX(view, pixel);
}

QList<double> TChartAxis::labelValues() const
{
    return laidOut(m_chart, m_position).values();
}

QStringList TChartAxis::labelTexts() const
{
    return laidOut(m_chart, m_position).texts();
}

AxisSetting TChartAxis::setting() const
{
    return {m_automatic, {m_minimum, m_maximum}, m_labelsSeparation};
}
