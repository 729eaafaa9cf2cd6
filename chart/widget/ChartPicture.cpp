// SPDX-FileCopyrightText: 2026 The function-plots developers
// SPDX-License-Identifier: MIT

#include "widget/ChartPicture.h"

#include "widget/ChartContext.h"

#include <QBuffer>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QSvgGenerator>
#include <QWidget>

#include <algorithm>

namespace fpchart::ChartPicture {

QImage image(ChartContext &chart, double devicePixelRatio)
{
    const double ratio = devicePixelRatio > 0 ? devicePixelRatio : 1.0;
    const QSize pixels = (QSizeF(chart.widget().size()) * ratio).toSize();
    QImage out(pixels.expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
    out.setDevicePixelRatio(ratio);
    out.fill(Qt::transparent);
    QPainter painter(&out);
    chart.renderPicture(painter);
    painter.end();
    return out;
}

QByteArray imageData(ChartContext &chart, ChartExport::ImageFormat format)
{
    const QWidget &widget = chart.widget();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    const QSize size = widget.size();
    switch (format) {
    case ChartExport::ImageFormat::Png:
        image(chart, widget.devicePixelRatioF()).save(&buffer, "PNG");
        break;
    case ChartExport::ImageFormat::Svg: {
        QSvgGenerator svg;
        svg.setOutputDevice(&buffer);
        svg.setSize(size);
        svg.setViewBox(QRect(QPoint(), size));
        svg.setResolution(widget.logicalDpiX()); // font sizes as on screen
        svg.setTitle(widget.accessibleName());
        QPainter painter(&svg);
        chart.renderPicture(painter);
        break;
    }
    case ChartExport::ImageFormat::Pdf: {
        // One page the size of the chart, one unit per pixel at 96 dpi.
        QPdfWriter pdf(&buffer);
        pdf.setResolution(96);
        pdf.setPageSize(QPageSize(QSizeF(size) * 72.0 / 96.0, QPageSize::Point, QString(),
                                  QPageSize::ExactMatch));
        pdf.setPageMargins(QMarginsF());
        pdf.setTitle(widget.accessibleName());
        QPainter painter(&pdf);
        chart.renderPicture(painter);
        break;
    }
    }
    buffer.close();
    return bytes;
}

void print(ChartContext &chart, QPrinter &printer)
{
    QPainter painter;
    if (!painter.begin(&printer))
        return;
    const QRectF page = printer.pageLayout().paintRectPixels(printer.resolution());
    const QSizeF size = chart.widget().size();
    if (size.isEmpty())
        return;
    const double scale = std::min(page.width() / size.width(), page.height() / size.height());
    painter.scale(scale, scale);
    chart.renderPicture(painter);
}

} // namespace fpchart::ChartPicture
