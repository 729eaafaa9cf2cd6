/*
 * Puts a chart's caption and point total into words for assistive technology and stores them on
 * the chart as its accessible name and description.
 */
#include "window/ChartDescription.h"

#include "chart/TChart.h"
#include "chart/TFastLineSeries.h"

#include <QLabel>

QString chartDescription(const QString &caption, int points)
{
    if (points == 0)
        return QStringLiteral("%1: no points").arg(caption);
    if (points == 1)
        return QStringLiteral("%1: 1 point").arg(caption);
    return QStringLiteral("%1: %2 points").arg(caption).arg(points);
}

void describeChart(TChart &chart)
{
    const auto *label = chart.findChild<QLabel *>(QString(), Qt::FindDirectChildrenOnly);
    const QString caption = label ? label->text() : QString();
    // The total runs over all the chart's series, so two series of 20 and 5 points are described
    // as "25 points".
    int points = 0;
    for (const TFastLineSeries *series : chart.seriesList())
        points += series->count();

    // Only changes are announced to assistive technology.
    if (chart.accessibleName() != caption)
        chart.setAccessibleName(caption);
    const QString description = chartDescription(caption, points);
    if (chart.accessibleDescription() != description)
        chart.setAccessibleDescription(description);
}
