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

// A field of the table. Tab-separated text has no quoting, so each tab and
// line break becomes one space there (a CR LF pair one space too): every line
// stays one record and a name stays readable, where an escape would show as
// a backslash in a spreadsheet. CSV quotes a field that holds the separator,
// a quote or a line break, and doubles its quotes (RFC 4180).
QString field(const QString &text, QChar separator)
{
    if (separator == QLatin1Char('\t')) {
        QString plain = text;
        plain.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
        for (const char c : {'\t', '\n', '\r'})
            plain.replace(QLatin1Char(c), QLatin1Char(' '));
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
