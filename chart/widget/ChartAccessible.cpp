// SPDX-FileCopyrightText: 2026 The function-plots developers
// SPDX-License-Identifier: MIT

#include "widget/ChartAccessible.h"

#include <fpchart/TChartAxis.h>
#include <fpchart/TFastLineSeries.h>

#include "widget/ChartContext.h"
#include "widget/SeriesName.h"

#include <QLabel>
#include <QStringList>

#include <algorithm>

namespace fpchart {

namespace {

// Four significant digits read well aloud; the minus sign is the real one.
QString spoken(double value)
{
    QString text = QString::number(value, 'g', 4);
    text.replace(QStringLiteral("e+"), QStringLiteral("e"));
    text.replace(QLatin1Char('-'), QChar(0x2212));
    return text;
}

QString range(double lo, double hi)
{
    return spoken(lo) + QStringLiteral(" … ") + spoken(hi);
}

} // namespace

ChartAccessible::ChartAccessible(QWidget *widget, const ChartContext &chart)
    : QAccessibleWidget(widget, QAccessible::Chart), m_chart(chart)
{
}

QString ChartAccessible::text(QAccessible::Text kind) const
{
    switch (kind) {
    case QAccessible::Name:
        return name(m_chart);
    case QAccessible::Description:
        return widget()->accessibleDescription().isEmpty() ? description(m_chart)
                                                           : widget()->accessibleDescription();
    default:
        return QAccessibleWidget::text(kind);
    }
}

QString ChartAccessible::name(const ChartContext &chart)
{
    const QWidget &widget = chart.widget();
    if (!widget.accessibleName().isEmpty())
        return widget.accessibleName();
    if (const auto *label = widget.findChild<QLabel *>(QString(), Qt::FindDirectChildrenOnly))
        return label->text();
    return chart.titleText().join(QLatin1Char(' ')).trimmed();
}

QString ChartAccessible::description(const ChartContext &chart)
{
    const QList<TFastLineSeries *> list = chart.series();
    if (list.isEmpty())
        return tr("no series");
    const double x0 = chart.bottomAxis().minimum();
    const double x1 = chart.bottomAxis().maximum();
    const double y0 = chart.leftAxis().minimum();
    const double y1 = chart.leftAxis().maximum();
    QStringList parts;
    for (const TFastLineSeries *s : list) {
        const int n = s->count();
        // Two English sources, so that English says "1 point"; a language
        // with more plural forms translates each with all of them.
        QString part = seriesName(*s) + QStringLiteral(": ")
            + (n == 0       ? tr("no points")
                   : n == 1 ? tr("%n point", nullptr, n)
                            : tr("%n points", nullptr, n));
        const Extents b = s->bounds();
        if (b.valid) {
            // What of the series' extent the view shows.
            const double a = std::max(b.x.min, x0);
            const double c = std::min(b.x.max, x1);
            const double e = std::max(b.y.min, y0);
            const double f = std::min(b.y.max, y1);
            if (a <= c && e <= f)
                part += QStringLiteral(", x ") + range(a, c) + QStringLiteral(", y ") + range(e, f);
            else
                part += QStringLiteral(", ") + tr("none in view");
        }
        parts << part;
    }
    return parts.join(QStringLiteral("; "));
}

} // namespace fpchart
