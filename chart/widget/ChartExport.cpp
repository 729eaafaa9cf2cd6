// SPDX-FileCopyrightText: 2026 The function-plots developers
// SPDX-License-Identifier: MIT

#include <fpchart/ChartExport.h>

#include <fpchart/TChart.h>

#include "widget/ChartData.h"
#include "widget/ChartPicture.h"
#include "widget/TChart_p.h"

namespace fpchart::ChartExport {

QImage image(TChart &chart, double devicePixelRatio)
{
    return ChartPicture::image(ChartAccess::context(chart), devicePixelRatio);
}

QByteArray imageData(TChart &chart, ImageFormat format)
{
    return ChartPicture::imageData(ChartAccess::context(chart), format);
}

void print(TChart &chart, QPrinter &printer)
{
    ChartPicture::print(ChartAccess::context(chart), printer);
}

QString dataText(const TChart &chart, QChar separator)
{
    return ChartData::text(ChartAccess::context(chart), separator);
}

} // namespace fpchart::ChartExport
