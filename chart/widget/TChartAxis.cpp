#include <fpchart/TChartAxis.h>

#include "layout/AxisTicks.h"
#include <fpchart/TChart.h>

#include <QtDebug>

#include <algorithm>
#include <cmath>
#include <limits>

TChartAxis::TChartAxis(Position position, TChart *chart)
    : QObject(chart), m_chart(chart), m_position(position)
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

const ChartLayout::Axis &TChartAxis::laidOut() const
{
    const ChartLayout &layout = m_chart->chartLayout();
    return m_position == Position::Left ? layout.y : layout.x;
}

double TChartAxis::minimum() const
{
    return laidOut().range.min;
}

double TChartAxis::maximum() const
{
    return laidOut().range.max;
}

double TChartAxis::mapToPixel(double value) const
{
    const ChartLayout &layout = m_chart->chartLayout();
    if (layout.plot.isNull())
        return std::numeric_limits<double>::quiet_NaN();
    const QRectF area = layout.view().area;
    const AxisTicks::Range &range = laidOut().range;
    const double f = AxisTicks::fraction(value, range.min, range.max);
    if (m_position == Position::Left)
        return area.bottom() - f * area.height();
    return area.left() + f * area.width();
}

double TChartAxis::mapFromPixel(double pixel) const
{
    const ChartLayout &layout = m_chart->chartLayout();
    if (layout.plot.isNull())
        return std::numeric_limits<double>::quiet_NaN();
    const QRectF area = layout.view().area;
    const AxisTicks::Range &range = laidOut().range;
    const double f = m_position == Position::Left ? (area.bottom() - pixel) / area.height()
                                                  : (pixel - area.left()) / area.width();
    // In halves, so that no span near the double limits overflows.
    const double half = range.max / 2 - range.min / 2;
    return (range.min / 2 + f * half) * 2;
}

QList<double> TChartAxis::labelValues() const
{
    return laidOut().values();
}

QStringList TChartAxis::labelTexts() const
{
    return laidOut().texts();
}

ChartLayoutInput::AxisRange TChartAxis::rangeSetting() const
{
    return {m_automatic, m_minimum, m_maximum, m_labelsSeparation};
}
