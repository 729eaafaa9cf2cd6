#include "widget/ChartAccessible.h"

#include "widget/SeriesName.h"
#include <fpchart/TChart.h>
#include <fpchart/TChartAxis.h>
#include <fpchart/TFastLineSeries.h>

#include <QAccessibleWidget>
#include <QLabel>
#include <QStringList>

#include <algorithm>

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

class ChartInterface : public QAccessibleWidget
{
public:
    explicit ChartInterface(TChart *chart) : QAccessibleWidget(chart, QAccessible::Chart) { }

    QString text(QAccessible::Text kind) const override
    {
        const auto *chart = static_cast<const TChart *>(widget());
        switch (kind) {
        case QAccessible::Name:
            return ChartAccessible::name(*chart);
        case QAccessible::Description:
            return chart->accessibleDescription().isEmpty() ? ChartAccessible::description(*chart)
                                                            : chart->accessibleDescription();
        default:
            return QAccessibleWidget::text(kind);
        }
    }
};

QAccessibleInterface *chartFactory(const QString &className, QObject *object)
{
    if (className == QLatin1String("TChart")) {
        if (auto *chart = qobject_cast<TChart *>(object))
            return new ChartInterface(chart);
    }
    return nullptr;
}

} // namespace

namespace ChartAccessible {

void install()
{
    static const bool installed = [] {
        QAccessible::installFactory(chartFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

QString name(const TChart &chart)
{
    if (!chart.accessibleName().isEmpty())
        return chart.accessibleName();
    if (const auto *label = chart.findChild<QLabel *>(QString(), Qt::FindDirectChildrenOnly))
        return label->text();
    return chart.titleText().join(QLatin1Char(' ')).trimmed();
}

QString description(const TChart &chart)
{
    const QList<TFastLineSeries *> list = chart.seriesList();
    if (list.isEmpty())
        return QStringLiteral("no series");
    const double x0 = chart.bottomAxis()->minimum();
    const double x1 = chart.bottomAxis()->maximum();
    const double y0 = chart.leftAxis()->minimum();
    const double y1 = chart.leftAxis()->maximum();
    QStringList parts;
    for (const TFastLineSeries *s : list) {
        const int n = s->count();
        QString part = seriesName(*s) + QStringLiteral(": ")
            + (n == 0       ? QStringLiteral("no points")
                   : n == 1 ? QStringLiteral("1 point")
                            : QStringLiteral("%1 points").arg(n));
        const TFastLineSeries::Bounds b = s->bounds();
        if (b.valid) {
            // What of the series' extent the view shows.
            const double a = std::max(b.minX, x0);
            const double c = std::min(b.maxX, x1);
            const double e = std::max(b.minY, y0);
            const double f = std::min(b.maxY, y1);
            if (a <= c && e <= f)
                part += QStringLiteral(", x ") + range(a, c) + QStringLiteral(", y ") + range(e, f);
            else
                part += QStringLiteral(", none in view");
        }
        parts << part;
    }
    return parts.join(QStringLiteral("; "));
}

} // namespace ChartAccessible
