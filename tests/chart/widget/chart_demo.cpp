// SPDX-FileCopyrightText: 2026 The function-plots developers
// SPDX-License-Identifier: MIT

// Renders the three charts as the window designs them, where it places them, before and
// after the plot commands, on a light and a dark palette, at pixel ratios 1
// and 2, into PNG files for the README and for looking at. Not a test: run
//   chart_demo OUTPUT_DIR
#include "../ChartSamples.h"

#include <fpchart/ChartExport.h>
#include <fpchart/TChart.h>
#include <fpchart/TChartAxis.h>
#include <fpchart/TChartTitle.h>
#include <fpchart/TFastLineSeries.h>

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QPainter>

#include <cstdio>
#include <memory>

namespace {

// Qt works out the remaining colours from the button colour given here. The three text roles are
// then set to white by hand for all colour groups.
QPalette darkPalette()
{
    QPalette p(QColor(53, 53, 53));
    p.setColor(QPalette::WindowText, Qt::white);
    p.setColor(QPalette::ButtonText, Qt::white);
    p.setColor(QPalette::Text, Qt::white);
    return p;
}

// The chart is on the heap, so the raw pointers stay valid when a Panel is moved. The caption is a
// child widget of the chart and is deleted with it.
struct Panel
{
    QPoint at;
    std::unique_ptr<TChart> chart;
    TFastLineSeries *series;
    QLabel *caption;
};

// `at` is a position on the page, while `captionRect` is in the chart's own coordinates.
Panel makePanel(QPoint at, QSize size, const char *series, const char *caption, QRect captionRect)
{
    Panel p {at, std::make_unique<TChart>(), nullptr, nullptr};
    QFont font;
    // A size in pixels keeps the text independent of the screen's DPI, as the fixed caption
    // rectangles need.
    font.setPixelSize(11);
    p.chart->resize(size);
    p.chart->setFont(font);
    p.chart->setTitleText({QString()});
    p.chart->setBackWallBrushColor(Qt::white);
    p.chart->setBackWallBrushStyle(Qt::NoBrush);
    p.series = new TFastLineSeries(p.chart.get());
    p.series->setObjectName(QLatin1String(series));
    p.series->setSeriesColor(Qt::red);
    p.series->setParentChart(p.chart.get());
    p.caption = new QLabel(QString::fromUtf8(caption), p.chart.get());
    p.caption->setGeometry(captionRect);
    p.caption->setFont(font);
    return p;
}

// Clearing first makes a second call replace the points instead of adding to them.
void fill(TFastLineSeries &series, const std::vector<chartsamples::Point> &samples)
{
    series.clear();
    for (const chartsamples::Point &p : samples)
        series.addXY(p.x, p.y, QString(), QColor());
}

} // namespace

int main(int argc, char **argv)
{
    // Must come before any widget, and before argc is checked: Qt takes its own options out, so
    // "-platform offscreen DIR" still leaves argc at 2.
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: chart_demo OUTPUT_DIR\n");
        return 2;
    }
    const QString dir = QString::fromLocal8Bit(argv[1]);
    if (!QDir().mkpath(dir)) {
        std::fprintf(stderr, "chart_demo: cannot create %s\n", argv[1]);
        return 1;
    }

    // Positions are in logical pixels of the 928 x 480 page. The lower chart ends at 208 + 505 =
    // 713, level with the right-hand one at 496 + 217.
    Panel panels[] = {
        makePanel({208, 24}, {225, 197}, "Series1", "sin(x)", {72, 8, 40, 13}),
        makePanel({208, 244}, {505, 157}, "Series3", "exp(-1/x)", {200, 8, 57, 13}),
        makePanel({496, 24}, {217, 205}, "Series2", "sqrt(i)*1/i", {64, 8, 65, 13}),
    };
    panels[0].series->setTitle(QStringLiteral("Sin(x)"));
    panels[1].chart->setLeftWallColor(Qt::white);
    panels[1].chart->setLeftWallPenVisible(false);
    panels[2].chart->setChart3DPercent(10);

    bool ok = true;
    // A failed write only clears `ok`, so the remaining pictures are still attempted.
    const auto save = [&](const QString &name, qreal ratio) {
        QImage page(QSize(928, 480) * ratio, QImage::Format_ARGB32_Premultiplied);
        // Set before the painter opens, so that positions stay logical: at ratio 2 the image has
        // 1856 x 960 pixels, yet `at` needs no scaling.
        page.setDevicePixelRatio(ratio);
        // A new QImage is uninitialised. Any panel's palette would do, as the loop below gives all
        // three the same one.
        page.fill(panels[0].chart->palette().color(QPalette::Button));
        QPainter p(&page);
        for (Panel &panel : panels)
            p.drawImage(panel.at, fpchart::ChartExport::image(*panel.chart, ratio));
        p.end();
        const QString path = dir + QLatin1Char('/') + name;
        if (!page.save(path)) {
            std::fprintf(stderr, "chart_demo: cannot write %s\n", qPrintable(path));
            ok = false;
        }
    };
    for (bool dark : {false, true}) {
        for (Panel &panel : panels) {
            panel.chart->setPalette(dark ? darkPalette() : QPalette());
            // The light pass leaves the charts plotted, so the dark pass has to restore each of
            // these settings and empty the series.
            panel.chart->title()->setVisible(true);
            panel.chart->bottomAxis()->setLabelsSeparation(10);
            panel.chart->setMarginTop(4);
            panel.series->clear();
        }
        const QString suffix = dark ? QStringLiteral("-dark") : QString();
        save(QStringLiteral("charts-start%1.png").arg(suffix), 1);
        for (Panel &panel : panels) {
            panel.chart->title()->setVisible(false);
            panel.chart->bottomAxis()->setLabelsSeparation(20);
            panel.chart->setMarginTop(10);
        }
        fill(*panels[0].series, chartsamples::sine());
        fill(*panels[1].series, chartsamples::expInverse());
        fill(*panels[2].series, chartsamples::inverseRoot());
        save(QStringLiteral("charts-plotted%1.png").arg(suffix), 1);
        save(QStringLiteral("charts-plotted%1@2x.png").arg(suffix), 2);
    }
    return ok ? 0 : 1;
}
