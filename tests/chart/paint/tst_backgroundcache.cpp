// SPDX-FileCopyrightText: 2026 The function-plots developers
// SPDX-License-Identifier: MIT

// The kept background against the background painted afresh, on images
// standing in for the window's backing store: whatever the pixel ratio the
// frames come at, and however it changes between them, a frame shows what
// painting shows.

#include "layout/ChartLayout.h"
#include "paint/BackgroundCache.h"
#include "paint/ChartPainter.h"

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QTest>

using namespace fpchart;

namespace {

constexpr QSize kSize(321, 213);

ChartLayout layoutOf(const QFont &font, double lowest, double highest)
{
    ChartLayoutInput in;
    in.size = kSize;
    in.titleText = {QStringLiteral("График")};
    in.legendEntries = {{Qt::red, QStringLiteral("sin(x)")}};
    in.data = {{0, 10}, {lowest, highest}, true};
    return computeChartLayout(in, FontTextMetrics(font));
}

ChartStyle styleOf(const QFont &font)
{
    ChartStyle s;
    s.font = font;
    s.panel = QColor(212, 208, 200);
    s.panelText = Qt::black;
    s.bevelTopLeft = Qt::white;
    s.bevelBottomRight = QColor(128, 128, 128);
    s.back = {QBrush(Qt::white), true, Qt::black, QColor(128, 128, 128)};
    s.left = {QBrush(QColor(255, 255, 128)), true, Qt::black, QColor(128, 128, 128)};
    s.bottom = {QBrush(Qt::white), true, Qt::black, QColor(128, 128, 128)};
    s.legendFill = Qt::white;
    s.legendText = Qt::black;
    s.legendShadow = QColor(128, 128, 128);
    return s;
}

/// A screen at \a ratio, of a colour the background covers.
QImage screenAt(double ratio)
{
    QImage image((QSizeF(kSize) * ratio).toSize(), QImage::Format_RGB32);
    image.setDevicePixelRatio(ratio);
    image.fill(QColor(30, 140, 60));
    return image;
}

} // namespace

class TestBackgroundCache : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void framesAtChangingRatios_data();
    void framesAtChangingRatios();
};

void TestBackgroundCache::framesAtChangingRatios_data()
{
    QTest::addColumn<QList<double>>("ratios");
    QTest::newRow("1 then 2") << QList<double> {1, 2};
    QTest::newRow("2 then 1") << QList<double> {2, 1};
    QTest::newRow("1.5 then 1.25 then 1.5") << QList<double> {1.5, 1.25, 1.5};
    QTest::newRow("1 then 3") << QList<double> {1, 3};
}

// At each ratio: frames enough for the background to be kept and put back,
// then the next ratio, and at the end another range with other labels.
void TestBackgroundCache::framesAtChangingRatios()
{
    QFETCH(QList<double>, ratios);
    QFont font;
    font.setPixelSize(11);
    const ChartStyle style = styleOf(font);
    BackgroundCache cache;
    auto frame = [&](double ratio, const ChartLayout &layout) {
        QImage screen = screenAt(ratio);
        {
            QPainter painter(&screen);
            cache.paint(painter, &screen, layout, style, true);
        }
        QImage expected = screenAt(ratio);
        {
            QPainter painter(&expected);
            ChartPainter::paintBackground(painter, layout, style, true);
        }
        return screen == expected;
    };
    const ChartLayout first = layoutOf(font, -1, 1);
    const ChartLayout other = layoutOf(font, -3, 7);
    QVERIFY(first.x.labels.size() > 2 && first.y.texts() != other.y.texts());
    for (const double ratio : ratios) {
        for (int i = 0; i < 3; ++i)
            QVERIFY2(frame(ratio, first),
                     qPrintable(QStringLiteral("ratio %1, frame %2").arg(ratio).arg(i + 1)));
        QVERIFY2(cache.lastFromCache(), "the background is put back once kept");
    }
    for (int i = 0; i < 3; ++i)
        QVERIFY2(frame(ratios.last(), other),
                 qPrintable(QStringLiteral("other labels, frame %1").arg(i + 1)));
    QVERIFY(cache.lastFromCache());
}

QTEST_MAIN(TestBackgroundCache)
#include "tst_backgroundcache.moc"
