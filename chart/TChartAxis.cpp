#include "chart/TChartAxis.h"

#include "chart/AxisTicks.h"
#include "chart/TChart.h"

#include <algorithm>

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
