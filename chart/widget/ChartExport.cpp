#include <fpchart/ChartExport.h>

#include "widget/SeriesName.h"
#include <fpchart/ChartInteraction.h>
#include <fpchart/TChart.h>
#include <fpchart/TFastLineSeries.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QFileInfo>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QSaveFile>
#include <QStringList>
#include <QSvgGenerator>

#include <algorithm>
#include <array>
#include <charconv>

namespace ChartExport {

namespace {

// Paints the chart without what only belongs on screen.
class CleanPainting
{
public:
    explicit CleanPainting(TChart &chart) : m_chart(chart)
    {
        m_chart.interaction()->setOverlaySuppressed(true);
    }
    ~CleanPainting() { m_chart.interaction()->setOverlaySuppressed(false); }
    CleanPainting(const CleanPainting &) = delete;
    CleanPainting &operator=(const CleanPainting &) = delete;

private:
    TChart &m_chart;
};

void renderInto(TChart &chart, QPainter &painter)
{
    const CleanPainting clean(chart);
    chart.render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
}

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

std::optional<ImageFormat> formatForFileName(const QString &fileName)
{
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    if (suffix == QLatin1String("png"))
        return ImageFormat::Png;
    if (suffix == QLatin1String("svg"))
        return ImageFormat::Svg;
    if (suffix == QLatin1String("pdf"))
        return ImageFormat::Pdf;
    return std::nullopt;
}

QImage image(TChart &chart, double devicePixelRatio)
{
    const double ratio = devicePixelRatio > 0 ? devicePixelRatio : 1.0;
    const QSize pixels = (QSizeF(chart.size()) * ratio).toSize();
    QImage out(pixels.expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
    out.setDevicePixelRatio(ratio);
    out.fill(Qt::transparent);
    QPainter painter(&out);
    renderInto(chart, painter);
    painter.end();
    return out;
}

QByteArray imageData(TChart &chart, ImageFormat format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    const QSize size = chart.size();
    switch (format) {
    case ImageFormat::Png:
        image(chart, chart.devicePixelRatioF()).save(&buffer, "PNG");
        break;
    case ImageFormat::Svg: {
        QSvgGenerator svg;
        svg.setOutputDevice(&buffer);
        svg.setSize(size);
        svg.setViewBox(QRect(QPoint(), size));
        svg.setResolution(chart.logicalDpiX()); // font sizes as on screen
        svg.setTitle(chart.accessibleName());
        QPainter painter(&svg);
        renderInto(chart, painter);
        break;
    }
    case ImageFormat::Pdf: {
        // One page the size of the chart, one unit per pixel at 96 dpi.
        QPdfWriter pdf(&buffer);
        pdf.setResolution(96);
        pdf.setPageSize(QPageSize(QSizeF(size) * 72.0 / 96.0, QPageSize::Point, QString(),
                                  QPageSize::ExactMatch));
        pdf.setPageMargins(QMarginsF());
        pdf.setTitle(chart.accessibleName());
        QPainter painter(&pdf);
        renderInto(chart, painter);
        break;
    }
    }
    buffer.close();
    return bytes;
}

void print(TChart &chart, QPrinter &printer)
{
    QPainter painter;
    if (!painter.begin(&printer))
        return;
    const QRectF page = printer.pageLayout().paintRectPixels(printer.resolution());
    const QSizeF size = chart.size();
    if (size.isEmpty())
        return;
    const double scale = std::min(page.width() / size.width(), page.height() / size.height());
    painter.scale(scale, scale);
    renderInto(chart, painter);
}

QString dataText(const TChart &chart, QChar separator)
{
    const QList<TFastLineSeries *> series = chart.seriesList();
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
                cells << roundTripText(s->xValue(i)) << roundTripText(s->yValue(i));
            else
                cells << QString() << QString();
        }
        text += cells.join(separator) + QLatin1Char('\n');
    }
    return text;
}

QString roundTripText(double value)
{
    std::array<char, 32> buffer {};
    const std::to_chars_result result
        = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    return QString::fromLatin1(buffer.data(), result.ptr - buffer.data());
}

bool writeFile(const QString &fileName, const QByteArray &data, QString *error)
{
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit()) {
        if (error)
            *error = file.errorString();
        file.cancelWriting();
        return false;
    }
    return true;
}

} // namespace ChartExport
