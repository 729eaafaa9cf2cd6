// SPDX-FileCopyrightText: 2026 The function-plots developers
// SPDX-License-Identifier: MIT

#include "widget/ChartData.h"

#include <fpchart/ExportFormats.h>
#include <fpchart/TFastLineSeries.h>

#include "widget/ChartContext.h"
#include "widget/SeriesName.h"

#include <QStringList>

#include <algorithm>

namespace fpchart::ChartData {

namespace {

// A CSV field: quoted when it holds the separator, a quote or a line break.
QString field(const QString &text, QChar separator)
{
    if (separator == QLatin1Char('\t')) {
        QString plain = text;
        plain.replace(QLatin1Char('\t'), QLatin1Char(' '))
            .replace(QLatin1Char('\n'), QLatin1Char(' '));
        return plain;
    }
    if (!text.contains(separator) && !text.contains(QLatin1Char('"'))
        && !text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r')))
        return text;
    QString quoted = text;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

} // namespace

QString text(const ChartContext &chart, QChar separator)
{
    const QList<TFastLineSeries *> series = chart.series();
    QStringList header;
    int rows = 0;
    for (const TFastLineSeries *s : series) {
        header << field(QStringLiteral("X"), separator) << field(seriesName(*s), separator);
        rows = std::max(rows, s->count());
    }
    QString text = header.join(separator) + QLatin1Char('\n');
    for (int i = 0; i < rows; ++i) {
        QStringList cells;
        for (const TFastLineSeries *s : series) {
            if (i < s->count())
                cells << ChartExport::roundTripText(s->xValue(i))
                      << ChartExport::roundTripText(s->yValue(i));
            else
                cells << QString() << QString();
        }
        text += cells.join(separator) + QLatin1Char('\n');
    }
    return text;
}

} // namespace fpchart::ChartData
