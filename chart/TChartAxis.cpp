/*
 * Holds the settings of one chart axis and converts between data values and widget pixels. The
 * range, label values and label texts on show are asked of the chart through axisState() at the
 * time of the call, while this class stores the label gap, the automatic flag and the range that
 * was set. The setters compare first and emit changed() when a setting really differs.
 */
#include "chart/TChartAxis.h"

#include "chart/AxisTicks.h"
#include "chart/TChart.h"

#include <QRectF>
#include <QtDebug>

#include <algorithm>
#include <cmath>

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
    // Clamping comes before the comparison, so passing -5 while 0 is stored counts as no change
    // and emits nothing.
    percent = std::max(percent, 0);
    if (m_labelsSeparation == percent)
        return;
    m_labelsSeparation = percent;
    Q_EMIT changed();
}

namespace {

// The same pixel-centre area the chart maps its series into.
QRectF mappingArea(const QRect &plot)
{
    // A plot 101 pixels wide starting at x = 10 gives the span 10.5 to 110.5, from the centre of
    // its first pixel to the centre of its last.
    return QRectF(plot.left() + 0.5, plot.top() + 0.5, plot.width() - 1, plot.height() - 1);
}

} // namespace

bool TChartAxis::automatic() const
{
    return m_automatic;
}

void TChartAxis::setAutomatic(bool on)
{
    if (m_automatic == on)
        return;
    if (!on) {
        // Keep showing what is shown now.
        const TChart::AxisState state = m_chart->axisState(this);
        m_minimum = state.min;
        m_maximum = state.max;
    }
    m_automatic = on;
    Q_EMIT changed();
}

void TChartAxis::setRange(double minimum, double maximum)
{
    if (!std::isfinite(minimum) || !std::isfinite(maximum) || !(minimum < maximum)) {
        qWarning("TChartAxis::setRange: refused [%g, %g]", minimum, maximum);
        return;
    }
    // While the axis is automatic, even an equal stored range goes on, because the flag must still
    // be turned off.
    if (!m_automatic && m_minimum == minimum && m_maximum == maximum)
        return;
    m_automatic = false;
    m_minimum = minimum;
    m_maximum = maximum;
    Q_EMIT changed();
}

double TChartAxis::mapToPixel(double value) const
{
    const TChart::AxisState state = m_chart->axisState(this);
    const QRectF area = mappingArea(m_chart->plotRect());
    const double f = AxisTicks::fraction(value, state.min, state.max);
    return m_position == Position::Bottom ? area.left() + f * area.width()
                                          : area.bottom() - f * area.height();
}

double TChartAxis::mapFromPixel(double pixel) const
{
    const TChart::AxisState state = m_chart->axisState(this);
    const QRectF area = mappingArea(m_chart->plotRect());
    const double length = m_position == Position::Bottom ? area.width() : area.height();
    // A plot one pixel wide or high has no length to divide by, so every pixel then stands for the
    // minimum.
    if (!(length > 0))
        return state.min;
    const double f = m_position == Position::Bottom ? (pixel - area.left()) / length
                                                    : (area.bottom() - pixel) / length;
    const double span = state.max - state.min;
    // With a range of 0 to 10 and a pixel halfway along, f is 0.5 and the result is 5.
    if (std::isfinite(span))
        return state.min + f * span;
    // Ranges wider than the largest double: work in halves.
    return 2 * (state.min / 2 + f * (state.max / 2 - state.min / 2));
}

double TChartAxis::minimum() const
{
    return m_chart->axisState(this).min;
}

double TChartAxis::maximum() const
{
    return m_chart->axisState(this).max;
}

QList<double> TChartAxis::labelValues() const
{
    return m_chart->axisState(this).values;
}

QStringList TChartAxis::labelTexts() const
{
    return m_chart->axisState(this).texts;
}

QList<double> TChartAxis::labelValues(double min, double max, int axisLength, int labelSize) const
{
    return AxisTicks::niceTicks(min, max,
                                AxisTicks::maxLabelCount(axisLength, labelSize, m_labelsSeparation))
        .values;
}
