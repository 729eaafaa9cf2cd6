// SPDX-FileCopyrightText: 2026 The function-plots developers
// SPDX-License-Identifier: MIT

#include "widget/ChartPicture.h"

#include "widget/ChartContext.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFontInfo>
#include <QHash>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPicture>
#include <QPrinter>
#include <QRegularExpression>
#include <QSvgGenerator>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace fpchart::ChartPicture {

namespace {

constexpr double kInchesPerMetre = 1 / 0.0254;

double effectiveScale(const QWidget &widget, double scale)
{
    return scale > 0 && std::isfinite(scale) ? scale : widget.devicePixelRatioF();
}

/// A font family as a CSS font-family list: quoted where its words are not
/// all plain identifiers, and followed by the generic family.
QString familyList(const QString &family)
{
    static const QRegularExpression identifiers(
        QStringLiteral("^(?:-?[A-Za-z_\\x{80}-\\x{10FFFF}][A-Za-z0-9_\\-\\x{80}-\\x{10FFFF}]*"
                       "(?: |$))+$"));
    static const QStringList generic {
        QStringLiteral("serif"),   QStringLiteral("sans-serif"), QStringLiteral("monospace"),
        QStringLiteral("cursive"), QStringLiteral("fantasy"),    QStringLiteral("system-ui"),
        QStringLiteral("inherit"), QStringLiteral("initial"),    QStringLiteral("default")};
    QString name = family;
    if (!identifiers.match(family).hasMatch() || generic.contains(family.toLower())) {
        name.replace(QLatin1Char('\\'), QStringLiteral("\\\\"))
            .replace(QLatin1Char('\''), QStringLiteral("\\'"));
        name = QLatin1Char('\'') + name + QLatin1Char('\'');
    }
    return QString(name + QStringLiteral(", sans-serif")).toHtmlEscaped();
}

QString unescaped(QString xml)
{
    return xml.replace(QStringLiteral("&quot;"), QStringLiteral("\""))
        .replace(QStringLiteral("&apos;"), QStringLiteral("'"))
        .replace(QStringLiteral("&lt;"), QStringLiteral("<"))
        .replace(QStringLiteral("&gt;"), QStringLiteral(">"))
        .replace(QStringLiteral("&amp;"), QStringLiteral("&"));
}

/// The SVG generator names each font as the widget asked for it ("MS Sans
/// Serif"), which a viewer without that font replaces with a guess of its
/// own. Names the family the text was really drawn with instead, and the
/// generic family after it; says who made the drawing in the metadata
/// readers look for; and gives its size in pixels, as the generator's
/// millimetres, rounded up, make renderers draw a 225-pixel chart 226 wide.
QByteArray finishSvg(const QByteArray &svg, QSize size, const QString &title,
                     const QString &creator)
{
    static const QRegularExpression attribute(QStringLiteral("font-family=\"([^\"]*)\""));
    const QString text = QString::fromUtf8(svg);
    QHash<QString, QString> lists;
    QString out;
    out.reserve(text.size() + text.size() / 8);
    qsizetype done = 0;
    for (auto it = attribute.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        const QString asked = match.captured(1);
        auto list = lists.constFind(asked);
        if (list == lists.constEnd())
            list = lists.insert(asked, familyList(QFontInfo(QFont(unescaped(asked))).family()));
        out += QStringView(text).mid(done, match.capturedStart() - done);
        out += QStringLiteral("font-family=\"") + *list + QLatin1Char('"');
        done = match.capturedEnd();
    }
    out += QStringView(text).mid(done);

    // The generator writes title and description unescaped; they are made
    // anew here, before everything else the drawing holds.
    for (const QString &element : {QStringLiteral("title"), QStringLiteral("desc")}) {
        const qsizetype open = out.indexOf(QLatin1Char('<') + element + QLatin1Char('>'));
        const QString close = QStringLiteral("</") + element + QLatin1Char('>');
        const qsizetype end = open < 0 ? -1 : out.indexOf(close, open);
        if (end >= 0)
            out.remove(open, end + close.size() - open);
    }
    const qsizetype svgStart = out.indexOf(QStringLiteral("<svg"));
    qsizetype head = svgStart < 0 ? -1 : out.indexOf(QLatin1Char('>'), svgStart);
    if (head >= 0) {
        static const QRegularExpression extent(QStringLiteral(" (width|height)=\"[^\"]*\""));
        QString tag = out.mid(svgStart, head - svgStart);
        tag.replace(extent, QString());
        tag.insert(
            4, QStringLiteral(" width=\"%1\" height=\"%2\"").arg(size.width()).arg(size.height()));
        out.replace(svgStart, head - svgStart, tag);
        head = svgStart + tag.size();
        out.insert(head + 1,
                   QStringLiteral("\n<title>%1</title>\n<desc>%2</desc>\n"
                                  "<metadata><rdf:RDF"
                                  " xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\""
                                  " xmlns:dc=\"http://purl.org/dc/elements/1.1/\""
                                  " xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\">"
                                  "<rdf:Description rdf:about=\"\">"
                                  "<dc:title>%1</dc:title><xmp:CreatorTool>%2</xmp:CreatorTool>"
                                  "</rdf:Description></rdf:RDF></metadata>")
                       .arg(title.toHtmlEscaped(), creator.toHtmlEscaped()));
    }
    return out.toUtf8();
}

/// The chart as drawing commands, to be played on a device that QWidget::render
/// would only give a bitmap: it renders onto printers through an image.
QPicture recorded(ChartContext &chart)
{
    QPicture picture;
    QPainter painter(&picture);
    chart.renderPicture(painter);
    painter.end();
    return picture;
}

/// Plays \a picture, made of a chart of \a size, on \a painter's device at its
/// top left, as large as fits \a page, keeping its shape.
void playFitted(QPainter &painter, const QPicture &picture, QSizeF size, QSizeF page)
{
    const double scale = std::min(page.width() / size.width(), page.height() / size.height());
    painter.scale(scale, scale);
    painter.drawPicture(0, 0, picture);
}

} // namespace

QString title(const QWidget &chart)
{
    return chart.accessibleName().isEmpty() ? chart.objectName() : chart.accessibleName();
}

QString creator()
{
    const QString version = QCoreApplication::applicationVersion();
    return version.isEmpty() ? QCoreApplication::applicationName()
                             : QCoreApplication::applicationName() + QLatin1Char(' ') + version;
}

QImage image(ChartContext &chart, double scale)
{
    const QWidget &widget = chart.widget();
    const double ratio = effectiveScale(widget, scale);
    const QSizeF pixels = QSizeF(widget.size().expandedTo(QSize(1, 1))) * ratio;
    // Beyond what QImage can address, or what memory holds, there is no picture.
    if (pixels.width() * pixels.height() > double(1 << 28) || pixels.width() > 32767
        || pixels.height() > 32767)
        return {};
    QImage out(pixels.toSize(), QImage::Format_ARGB32_Premultiplied);
    if (out.isNull())
        return out;
    // Drawn at the ratio, so text and lines are made at the picture's size.
    out.setDevicePixelRatio(ratio);
    out.fill(Qt::transparent);
    QPainter painter(&out);
    chart.renderPicture(painter);
    painter.end();
    return out;
}

QByteArray imageData(ChartContext &chart, ChartExport::ImageFormat format, double scale)
{
    const QWidget &widget = chart.widget();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    const QSize size = widget.size();
    switch (format) {
    case ChartExport::ImageFormat::Png: {
        const double ratio = effectiveScale(widget, scale);
        QImage picture = image(chart, ratio);
        if (picture.isNull())
            return {};
        // As many dots per inch as the screen's logical ones times the
        // scale: the picture prints as large as the chart shows, only finer.
        const int dotsPerMetre = qRound(widget.logicalDpiX() * ratio * kInchesPerMetre);
        picture.setDotsPerMeterX(dotsPerMetre);
        picture.setDotsPerMeterY(dotsPerMetre);
        if (!picture.save(&buffer, "PNG"))
            return {};
        break;
    }
    case ChartExport::ImageFormat::Svg: {
        QSvgGenerator svg;
        svg.setOutputDevice(&buffer);
        svg.setSize(size);
        svg.setViewBox(QRect(QPoint(), size));
        svg.setResolution(widget.logicalDpiX()); // font sizes as on screen
        QPainter painter(&svg);
        chart.renderPicture(painter);
        painter.end();
        buffer.close();
        return finishSvg(bytes, size, title(widget), creator());
    }
    case ChartExport::ImageFormat::Pdf: {
        // One page the size of the chart, one unit per pixel at the screen's
        // logical resolution, at which the fonts are sized.
        QPdfWriter pdf(&buffer);
        const int dpi = widget.logicalDpiY();
        pdf.setResolution(dpi);
        pdf.setPageSize(QPageSize(QSizeF(size) * 72.0 / dpi, QPageSize::Point, QString(),
                                  QPageSize::ExactMatch));
        pdf.setPageMargins(QMarginsF());
        pdf.setTitle(title(widget));
        pdf.setCreator(creator());
        QPainter painter(&pdf);
        chart.renderPicture(painter);
        painter.end();
        break;
    }
    }
    buffer.close();
    return bytes;
}

bool print(ChartContext &chart, QPrinter &printer, QString *error)
{
    const QWidget &widget = chart.widget();
    const QSizeF size = widget.size();
    if (size.isEmpty())
        return true;
    printer.setDocName(title(widget));
    printer.setCreator(creator());
    const QPicture picture = recorded(chart);
    // Played at the resolution it was recorded at: a printer re-sizes the
    // fonts for its own, the rest of the drawing not.
    const int dpi = picture.logicalDpiY();

    const QString file = printer.outputFileName();
    if (printer.outputFormat() == QPrinter::PdfFormat && !file.isEmpty()) {
        // Qt's PDF printer writes the file as it goes, and a full disk leaves
        // a truncated one in place of the old; so the document is made in
        // memory and written as every saved file is.
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        {
            QPdfWriter pdf(&buffer);
            pdf.setResolution(dpi);
            pdf.setPageLayout(printer.pageLayout());
            pdf.setPdfVersion(printer.pdfVersion());
            pdf.setTitle(title(widget));
            pdf.setCreator(creator());
            QPainter painter(&pdf);
            playFitted(painter, picture, size, pdf.pageLayout().paintRectPixels(dpi).size());
        }
        buffer.close();
        return ChartExport::writeFile(file, bytes, error);
    }

    const int resolution = printer.resolution();
    printer.setResolution(dpi);
    QPainter painter;
    const bool started = painter.begin(&printer);
    if (started) {
        const QSizeF page = printer.pageLayout().paintRectPixels(printer.resolution()).size();
        if (printer.logicalDpiY() == dpi) {
            playFitted(painter, picture, size, page);
        } else {
            // A printer held to its own resolution gets the chart as a
            // bitmap, which keeps text and lines in proportion.
            const double scale
                = std::min(page.width() / size.width(), page.height() / size.height());
            painter.scale(scale, scale);
            chart.renderPicture(painter);
        }
        painter.end();
    }
    printer.setResolution(resolution);
    if (!started && error)
        *error = QCoreApplication::translate("fpchart::ChartExport", "The printer did not start.");
    return started;
}

} // namespace fpchart::ChartPicture
