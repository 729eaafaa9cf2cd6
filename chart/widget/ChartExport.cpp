// SPDX-FileCopyrightText: 2026 The function-plots developers
// SPDX-License-Identifier: MIT

#include <fpchart/ChartExport.h>

#include <fpchart/TChart.h>

#include "widget/ChartData.h"
#include "widget/ChartPicture.h"
#include "widget/TChart_p.h"

namespace fpchart::ChartExport {

// Gives programs the export functions for a TChart: ChartAccess turns the chart into its
// ChartContext, and ChartPicture or ChartData does the work, as for the menu's commands.
QImage image(TChart &chart, double scale)
{
    return ChartPicture::image(ChartAccess::context(chart), scale);
}

QByteArray imageData(TChart &chart, ImageFormat format, double scale)
{
    return ChartPicture::imageData(ChartAccess::context(chart), format, scale);
}

QByteArray imageData(TChart &chart, ImageFormat format)
{
    return imageData(chart, format, 0);
}

bool print(TChart &chart, QPrinter &printer, QString *error)
{
    return ChartPicture::print(ChartAccess::context(chart), printer, error);
}

// Drops both the result and the reason, so a caller that must know of a failure needs the overload
// with an error string.
void print(TChart &chart, QPrinter &printer)
{
    print(chart, printer, nullptr);
}

QString dataText(const TChart &chart, QChar separator)
{
    return ChartData::text(ChartAccess::context(chart), separator);
}

} // namespace fpchart::ChartExport
