// SPDX-FileCopyrightText: 2026 The function-plots developers
// SPDX-License-Identifier: MIT

// The series' level of detail and loading paths: the min/max pyramid must
// leave every pixel as reading every point leaves it, dense columns written
// straight into an image must leave every pixel as QPainter draws them, a
// wide dense line drawn in pieces must cover what one stroke of it covers,
// notification of new points comes once per event-loop turn, and a bulk
// append is all or nothing.

#include "model/MinMaxPyramid.h"
#include "paint/LinePainter.h"

#include <fpchart/TChart.h>
#include <fpchart/TChartValueList.h>
#include <fpchart/TFastLineSeries.h>

#include <QImage>
#include <QPainter>
#include <QPicture>
#include <QRegularExpression>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <numbers>
#include <optional>
#include <tuple>
#include <vector>

using namespace fpchart;

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr std::size_t kLeaf = MinMaxPyramid::kLeaf;

/// Deterministic noise in [-1, 1).
struct Noise
{
    std::uint64_t state = 0x2545f4914f6cdd1du;
    double operator()()
    {
        state = state * 6364136223846793005u + 1442695040888963407u;
        return double(state >> 11) * 0x1p-53 * 2 - 1;
    }
};

/// A noisy curve with detail below the pixel size; every 997th X repeats the
/// one before, so columns also start and end inside runs of equal X.
void makeCurve(std::size_t n, std::vector<double> &x, std::vector<double> &y)
{
    Noise noise;
    x.resize(n);
    y.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        const double t = double(i) / double(n);
        x[i] = (i % 997 == 0 && i > 0) ? x[i - 1] : 100 * t;
        y[i] = std::sin(20 * t) + 0.2 * noise();
    }
}

// A narrow plot: 60 columns, so that columns hold thousands of points and
// are answered from the pyramid's blocks.
const QRectF kArea(10.5, 8.5, 59, 183);

QImage blank(qreal ratio = 1)
{
    QImage image(QSize(320, 200) * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::white);
    return image;
}

/// A series' points as plain arrays, for drawing them without the series.
struct Extracted
{
    std::vector<double> x;
    std::vector<double> y;
    std::vector<std::size_t> breaks;
    std::vector<std::pair<std::size_t, QRgb>> colors;
    bool ascending = true;

    explicit Extracted(const TFastLineSeries &s)
    {
        x.resize(static_cast<std::size_t>(s.count()));
        y.resize(x.size());
        for (int i = 0; i < s.count(); ++i) {
            const auto k = static_cast<std::size_t>(i);
            x[k] = s.xValue(i);
            y[k] = s.yValue(i);
            if (!std::isfinite(y[k]))
                breaks.push_back(k);
            if (s.valueColor(i).isValid())
                colors.push_back({k, s.valueColor(i).rgba()});
            ascending = ascending && (k == 0 || x[k] >= x[k - 1]);
        }
    }
};

/// The extracted points, shown with \a s's multipliers.
Points pointsOf(const Extracted &e, const TFastLineSeries &s)
{
    Points points;
    points.x = e.x.data();
    points.y = e.y.data();
    points.count = e.x.size();
    points.ascending = e.ascending;
    points.breaks = e.breaks.data();
    points.breakCount = e.breaks.size();
    points.colors = e.colors.data();
    points.colorCount = e.colors.size();
    points.xMultiplier = s.xValues()->multiplier();
    points.yMultiplier = s.yValues()->multiplier();
    return points;
}

/// Draws the series' points as the series would, reading every point of a
/// dense column instead of asking the pyramid.
QImage fullReduction(const TFastLineSeries &s, const Extracted &e, const PlotView &v,
                     qreal ratio = 1)
{
    QImage image = blank(ratio);
    QPainter p(&image);
    paintLine(p, v, pointsOf(e, s), s.linePen());
    return image;
}

QImage fullReduction(const TFastLineSeries &s, const PlotView &v, qreal ratio = 1)
{
    return fullReduction(s, Extracted(s), v, ratio);
}

/// The identity table's series of one size, made once for all its rows: a
/// plain one loaded in bulk, and one with breaks and coloured stretches
/// placed off the block edges, loaded point by point.
struct Curves
{
    TFastLineSeries plain;
    TFastLineSeries marked;
    TFastLineSeries holey; // no points over a few columns' width
    std::unique_ptr<Extracted> plainPoints;
    std::unique_ptr<Extracted> markedPoints;
    std::unique_ptr<Extracted> holeyPoints;
    double xMin = 0;
    double xMax = 0;

    static Curves &get(int count)
    {
        static std::map<int, std::unique_ptr<Curves>> made;
        auto &slot = made[count];
        if (!slot) {
            slot = std::make_unique<Curves>();
            std::vector<double> x;
            std::vector<double> y;
            makeCurve(static_cast<std::size_t>(count), x, y);
            slot->plain.addXY(x, y);
            for (std::size_t i = 0; i < x.size(); ++i) {
                const bool gap = i % 5003 == 17;
                const QColor color = i % 7919 < 300 ? QColor(Qt::blue) : QColor();
                slot->marked.addXY(x[i], gap ? kNaN : y[i], QString(), color);
            }
            for (std::size_t i = 0; i < x.size(); ++i)
                if (x[i] < 30 || x[i] >= 34)
                    slot->holey.addXY(x[i], y[i]);
            slot->plainPoints = std::make_unique<Extracted>(slot->plain);
            slot->markedPoints = std::make_unique<Extracted>(slot->marked);
            slot->holeyPoints = std::make_unique<Extracted>(slot->holey);
            slot->xMin = x.front();
            slot->xMax = x.back();
        }
        return *slot;
    }
};

QImage drawn(const TFastLineSeries &s, const PlotView &v, qreal ratio = 1)
{
    QImage image = blank(ratio);
    QPainter p(&image);
    s.draw(p, v);
    return image;
}

int inkCount(const QImage &image)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += image.pixel(x, y) != qRgb(255, 255, 255) ? 1 : 0;
    return n;
}

/// The rules table's series, made once for each shape, size and direction:
/// the noisy curve, the curve with breaks and coloured stretches, the curve
/// with no points over a few columns' width, a steep zigzag whose
/// neighbouring columns share many rows, and a band of tall columns. With
/// \a xMultiplier -1 the raw X still ascend, so the columns run from right
/// to left.
struct RuleSeries
{
    std::unique_ptr<TFastLineSeries> series;
    std::unique_ptr<Extracted> points;
    double xMin = 0; // shown
    double xMax = 0;

    static const RuleSeries &get(const QString &shape, int count, double xMultiplier)
    {
        static std::map<std::tuple<QString, int, double>, RuleSeries> made;
        RuleSeries &slot = made[{shape, count, xMultiplier}];
        if (slot.series)
            return slot;
        const auto n = static_cast<std::size_t>(count);
        std::vector<double> x;
        std::vector<double> y;
        if (shape == QLatin1String("band")) {
            // Sixteen periods a column: every column spans nearly the
            // whole height, as a fast signal does over a long time.
            x.resize(n);
            y.resize(n);
            for (std::size_t i = 0; i < n; ++i) {
                x[i] = 100 * double(i) / double(n);
                y[i] = 0.95 * std::sin(x[i] * 311.3) + 0.2 * std::sin(x[i] * 0.07);
            }
        } else if (shape == QLatin1String("zigzag")) {
            x.resize(n);
            y.resize(n);
            for (std::size_t i = 0; i < n; ++i) {
                x[i] = 100 * double(i) / double(n);
                // A triangle wave, 23 periods over the plot's 299 columns.
                const double pi = std::numbers::pi;
                y[i] = 2.2 / pi * std::asin(std::sin(x[i] * 0.46 * pi + 0.1)) - 0.02;
            }
        } else {
            makeCurve(n, x, y);
        }
        slot.series = std::make_unique<TFastLineSeries>();
        TFastLineSeries &s = *slot.series;
        s.xValues()->setMultiplier(xMultiplier);
        if (shape == QLatin1String("breaks and colours")) {
            for (std::size_t i = 0; i < n; ++i) {
                const bool gap = i % 5003 == 17;
                const QColor color = i % 7919 < 300 ? QColor(Qt::blue) : QColor();
                s.addXY(x[i], gap ? kNaN : y[i], QString(), color);
            }
        } else if (shape == QLatin1String("gap")) {
            for (std::size_t i = 0; i < n; ++i)
                if (x[i] < 30 || x[i] >= 34)
                    s.addXY(x[i], y[i]);
        } else {
            s.addXY(x, y);
        }
        slot.points = std::make_unique<Extracted>(s);
        slot.xMin = xMultiplier * x.front();
        slot.xMax = xMultiplier * x.back();
        return slot;
    }
};

/// The pixels of \a image that differ from \a expected, for a failure message:
/// how many pixels, and the first few by column and row.
QByteArray differences(const QImage &image, const QImage &expected)
{
    if (image.size() != expected.size())
        return "the sizes differ";
    int count = 0;
    QByteArray first;
    for (int x = 0; x < image.width(); ++x)
        for (int y = 0; y < image.height(); ++y) {
            const QRgb got = image.pixel(x, y);
            const QRgb want = expected.pixel(x, y);
            if (got == want)
                continue;
            if (++count <= 6)
                first += " column " + QByteArray::number(x) + " row " + QByteArray::number(y) + ": "
                    + QByteArray::number(got, 16) + " for " + QByteArray::number(want, 16) + ';';
        }
    return count == 0 ? QByteArray() : QByteArray::number(count) + " pixels differ:" + first;
}

/// A dense line one device pixel wide, drawn by the rules alone from the raw
/// points; none of the painter's own code is used, only QPainter for the
/// stretches that are drawn as lines.
///
/// A point lies in the device column and row holding it. Each column covers
/// the rows from the first whose centre lies below its highest point down to
/// the one holding its lowest point, at least that one. Two neighbouring
/// columns share the rows from the one holding the earlier column's last
/// point to the one holding the later column's first: the earlier column
/// takes the half nearer its own point, and the middle row when there is
/// one; each takes its own point's row. Across empty columns, and from
/// outside the plot to its first and last points, the line is a line.
/// A point's own colour is that of the segment ending at it; a break ends
/// the line, and each stretch of one colour is drawn on its own, later ones
/// over earlier ones.
QImage byTheRules(const Extracted &e, double xMultiplier, const PlotView &v, const QPen &pen,
                  qreal ratio)
{
    using LD = long double;
    const std::size_t n = e.x.size();
    const QRectF drawn = v.area.adjusted(-0.5, -0.5, 0.5, 0.5);
    const LD kx = LD(v.area.width()) / (LD(v.x.max) - LD(v.x.min));
    const double ky = v.area.height() / (v.y.max - v.y.min);
    std::vector<LD> lx(n); // logical coordinates
    std::vector<double> ly(n);
    for (std::size_t i = 0; i < n; ++i) {
        lx[i] = LD(v.area.left()) + (LD(e.x[i]) * LD(xMultiplier) - LD(v.x.min)) * kx;
        ly[i] = v.area.bottom() - (e.y[i] - v.y.min) * ky;
    }
    const auto r = static_cast<LD>(ratio);
    auto column = [&](std::size_t i) { return static_cast<long long>(std::floor(r * lx[i])); };
    auto deviceY = [&](std::size_t i) { return std::clamp(ratio * ly[i], -1e6, 1e6); };
    auto holding = [&](std::size_t i) { return static_cast<int>(std::floor(deviceY(i))); };
    auto nearest = [&](std::size_t i) { return static_cast<int>(std::floor(deviceY(i) + 0.5)); };
    auto visible = [&](std::size_t i) {
        return lx[i] >= LD(drawn.left()) && lx[i] <= LD(drawn.left()) + LD(drawn.width());
    };
    auto logical = [&](std::size_t i) { return QPointF(static_cast<double>(lx[i]), ly[i]); };

    QImage image = blank(ratio);
    // The pixels the plot's clip keeps, as QPainter keeps them.
    QImage inside = blank(ratio);
    {
        QPainter p(&inside);
        p.setClipRect(drawn);
        p.fillRect(QRectF(-1000, -1000, 3000, 3000), Qt::black);
    }

    std::map<std::size_t, QRgb> own(e.colors.begin(), e.colors.end());
    auto colorKey = [&own](std::size_t i) {
        const auto c = own.find(i);
        return c == own.end() ? std::optional<QRgb>() : std::optional<QRgb>(c->second);
    };
    auto isBreak
        = [&e](std::size_t i) { return std::binary_search(e.breaks.begin(), e.breaks.end(), i); };

    std::size_t s = 0;
    while (s < n) {
        if (isBreak(s)) {
            ++s;
            continue;
        }
        // The stretch [s, t]: its segments all of one colour, no break inside.
        std::size_t t = s;
        while (t + 1 < n && !isBreak(t + 1) && colorKey(t + 1) == colorKey(s + 1))
            ++t;
        const QRgb rgb = colorKey(s + 1).value_or(pen.color().rgba());

        std::vector<std::vector<QPointF>> lines;
        struct Run
        {
            long long column;
            int top, bottom;
            std::size_t first, last;
        };
        std::vector<Run> runs;
        std::size_t vs = s;
        while (vs <= t && !visible(vs))
            ++vs;
        std::size_t ve = vs;
        while (ve + 1 <= t && visible(ve + 1))
            ++ve;
        if (vs > t) {
            lines.emplace_back();
            for (std::size_t i = s; i <= t; ++i)
                lines.back().push_back(logical(i));
        } else {
            // Into the plot and out of it, with the point beyond for the
            // join there.
            if (vs > s) {
                lines.emplace_back();
                for (std::size_t i = vs - std::min<std::size_t>(vs - s, 2); i <= vs; ++i)
                    lines.back().push_back(logical(i));
            }
            if (ve < t) {
                lines.emplace_back();
                for (std::size_t i = ve; i <= std::min(t, ve + 2); ++i)
                    lines.back().push_back(logical(i));
            }
            for (std::size_t i = vs; i <= ve; ++i) {
                if (runs.empty() || runs.back().column != column(i))
                    runs.push_back({column(i), std::numeric_limits<int>::max(),
                                    std::numeric_limits<int>::min(), i, i});
                Run &run = runs.back();
                run.top = std::min(run.top, nearest(i));
                run.bottom = std::max(run.bottom, holding(i));
                run.last = i;
            }
            for (Run &run : runs)
                run.top = std::min(run.top, run.bottom);
            for (std::size_t k = 1; k < runs.size(); ++k) {
                Run &a = runs[k - 1];
                Run &b = runs[k];
                if (std::abs(b.column - a.column) != 1) {
                    lines.push_back({logical(a.last), logical(b.first)});
                    continue;
                }
                const int exit = holding(a.last);
                const int entry = holding(b.first);
                const int shared = std::abs(entry - exit) + 1;
                const int towards = entry >= exit ? 1 : -1;
                const int earlier = (shared + 1) / 2;
                const int later = std::max(shared - earlier, 1);
                const int aEnd = exit + towards * (earlier - 1);
                const int bEnd = entry - towards * (later - 1);
                a.top = std::min({a.top, exit, aEnd});
                a.bottom = std::max({a.bottom, exit, aEnd});
                b.top = std::min({b.top, entry, bEnd});
                b.bottom = std::max({b.bottom, entry, bEnd});
            }
        }
        {
            QPainter p(&image);
            p.setClipRect(drawn);
            QPen linePen = pen;
            linePen.setColor(QColor::fromRgba(rgb));
            p.setPen(linePen);
            for (const std::vector<QPointF> &line : lines)
                p.drawPolyline(line.data(), static_cast<int>(line.size()));
        }
        for (const Run &run : runs)
            for (int row = run.top; row <= run.bottom; ++row)
                if (run.column >= 0 && run.column < image.width() && row >= 0
                    && row < image.height()
                    && inside.pixel(static_cast<int>(run.column), row) != qRgb(255, 255, 255))
                    image.setPixel(static_cast<int>(run.column), row, rgb);
        s = (t + 1 < n && !isBreak(t + 1)) ? t : t + 1;
    }
    return image;
}

/// What the painter already clips to when the series draws.
enum class Clip {
    None,
    Rect, // a rectangle with fractional edges, cutting the plot
    Region, // two rectangles: not one the runs can be written within
};

} // namespace

Q_DECLARE_METATYPE(Clip)
Q_DECLARE_METATYPE(QImage::Format)

class tst_FastLineLod : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void pyramidPixelsIdentical_data();
    void pyramidPixelsIdentical();
    void pyramidStaysExact();
    void directRunsAsPainted_data();
    void directRunsAsPainted();
    void runsFollowTheRules_data();
    void runsFollowTheRules();
    void wideLineAsOneStroke_data();
    void wideLineAsOneStroke();
    void columnEdgesExact_data();
    void columnEdgesExact();
    void directRunsInAWidget();
    void notificationCoalesced();
    void bulkAppend();
    void bulkRefusedWhole_data();
    void bulkRefusedWhole();
};

void tst_FastLineLod::pyramidPixelsIdentical_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<double>("from"); // fractions of the X range shown
    QTest::addColumn<double>("to");
    QTest::addColumn<double>("penWidth");
    QTest::addColumn<qreal>("ratio");
    QTest::addColumn<double>("columns"); // the plot's width in pixels

    const struct
    {
        const char *name;
        double from, to;
    } windows[] = {
        {"whole", 0, 1},
        {"tenth cutting blocks", 0.40017, 0.50033},
        {"thousandth", 0.3141, 0.3151},
        {"left edge beyond data", -0.05, 0.2},
        {"right edge beyond data", 0.87, 1.3},
        {"wider than data", -0.5, 1.5},
    };
    for (const int count : {2000, 65536 + 77, 600000})
        for (const auto &w : windows)
            for (const double width : {1.0, 2.0})
                QTest::addRow("%d %s w%g", count, w.name, width)
                    << count << w.from << w.to << width << qreal(1) << 59.0;
    QTest::newRow("wide plot whole") << 600000 << 0.0 << 1.0 << 1.0 << qreal(1) << 299.0;
    QTest::newRow("wide plot tenth w2") << 600000 << 0.40017 << 0.50033 << 2.0 << qreal(1) << 299.0;
    QTest::newRow("ratio 2 tenth") << 600000 << 0.40017 << 0.50033 << 1.0 << qreal(2) << 59.0;
    QTest::newRow("ratio 1.5 whole w2") << 600000 << 0.0 << 1.0 << 2.0 << qreal(1.5) << 59.0;
}

// The pyramid's frames against a frame that reads every point, for series
// with breaks and coloured stretches as well as plain ones.
void tst_FastLineLod::pyramidPixelsIdentical()
{
    QFETCH(int, count);
    QFETCH(double, from);
    QFETCH(double, to);
    QFETCH(double, penWidth);
    QFETCH(qreal, ratio);
    QFETCH(double, columns);

    Curves &curves = Curves::get(count);
    for (const auto &[series, points] : {std::pair(&curves.plain, curves.plainPoints.get()),
                                         std::pair(&curves.marked, curves.markedPoints.get())}) {
        TFastLineSeries *s = series;
        QPen pen = s->linePen();
        pen.setWidthF(penWidth);
        s->setLinePen(pen);
        const double span = curves.xMax - curves.xMin;
        QRectF area = kArea;
        area.setWidth(columns);
        const PlotView v {area, {curves.xMin + from * span, curves.xMin + to * span}, {-1.3, 1.25}};
        const QImage a = drawn(*s, v, ratio);
        const QImage b = fullReduction(*s, *points, v, ratio);
        QVERIFY(inkCount(a) > 100);
        QCOMPARE(a, b);
    }
}

// Clearing, refilling with other data, appending equal X, inserting in the
// middle and reordering each leave frames as a full reading draws them.
void tst_FastLineLod::pyramidStaysExact()
{
    std::vector<double> x;
    std::vector<double> y;
    makeCurve(200000, x, y);
    const PlotView whole {kArea, {0, 100}, {-1.3, 1.3}};
    const PlotView zoomed {kArea, {31.4, 47.7}, {-1.3, 1.3}};
    TFastLineSeries s;
    auto same = [&s, &whole, &zoomed] {
        return drawn(s, whole) == fullReduction(s, whole)
            && drawn(s, zoomed) == fullReduction(s, zoomed);
    };

    QVERIFY(s.addXY(x, y));
    QVERIFY(same());

    // Refilled with a flatter curve: stale extremes would show as spikes.
    s.clear();
    for (std::size_t i = 0; i < x.size(); ++i)
        s.addXY(x[i], 0.1 * y[i]);
    QVERIFY(same());
    const QImage flat = drawn(s, whole);

    // Many points at the last X, one of them an extreme.
    for (int k = 0; k < 3 * int(kLeaf); ++k)
        s.addXY(x.back(), k == 200 ? 1.2 : 0.05);
    QVERIFY(same());

    // Inserted in the middle of summarised blocks, one a new extreme.
    s.addXY(40.00001, -1.25);
    s.addXY(40.00002, 1.0);
    QVERIFY(same());
    QVERIFY(drawn(s, whole) != flat);

    // Descending order reverses the points; ascending again restores them.
    s.xValues()->setOrder(TChartValueList::loDescending);
    QVERIFY(same());
    s.xValues()->setOrder(TChartValueList::loAscending);
    QVERIFY(same());

    // Points taken in any order, then sorted: every block changes.
    s.clear();
    s.xValues()->setOrder(TChartValueList::loNone);
    for (std::size_t i = 0; i < x.size(); ++i) {
        const std::size_t k = (i * 7919) % x.size(); // a permutation: 7919 is prime
        s.addXY(x[k], y[k]);
    }
    s.xValues()->setOrder(TChartValueList::loAscending);
    QVERIFY(same());

    s.clear();
    QCOMPARE(inkCount(drawn(s, whole)), 0);
}

void tst_FastLineLod::directRunsAsPainted_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<double>("from"); // fractions of the X range shown
    QTest::addColumn<double>("to");
    QTest::addColumn<double>("yMin");
    QTest::addColumn<double>("yMax");
    QTest::addColumn<double>("penWidth"); // 0: cosmetic, one device pixel
    QTest::addColumn<qreal>("ratio");
    QTest::addColumn<QImage::Format>("format");
    QTest::addColumn<Clip>("clip");
    QTest::addColumn<QPointF>("offset"); // the painter's translation

    const auto argb = QImage::Format_ARGB32_Premultiplied;
    const QPointF none;
    QTest::newRow("whole") << 600000 << 0.0 << 1.0 << -1.3 << 1.25 << 1.0 << qreal(1) << argb
                           << Clip::None << none;
    QTest::newRow("tenth cutting blocks") << 600000 << 0.40017 << 0.50033 << -1.3 << 1.25 << 1.0
                                          << qreal(1) << argb << Clip::None << none;
    QTest::newRow("few points a column")
        << 2000 << 0.0 << 1.0 << -1.3 << 1.25 << 1.0 << qreal(1) << argb << Clip::None << none;
    QTest::newRow("curve beyond top and bottom")
        << 600000 << 0.0 << 1.0 << -0.6 << 0.5 << 1.0 << qreal(1) << argb << Clip::None << none;
    QTest::newRow("edges beyond the data")
        << 65613 << -0.05 << 1.3 << -1.3 << 1.25 << 1.0 << qreal(1) << argb << Clip::None << none;
    QTest::newRow("RGB32") << 600000 << 0.0 << 1.0 << -1.3 << 1.25 << 1.0 << qreal(1)
                           << QImage::Format_RGB32 << Clip::None << none;
    QTest::newRow("ARGB32") << 600000 << 0.0 << 1.0 << -1.3 << 1.25 << 1.0 << qreal(1)
                            << QImage::Format_ARGB32 << Clip::None << none;
    QTest::newRow("RGB888, never written directly")
        << 600000 << 0.0 << 1.0 << -1.3 << 1.25 << 1.0 << qreal(1) << QImage::Format_RGB888
        << Clip::None << none;
    QTest::newRow("clipped to a rectangle")
        << 600000 << 0.0 << 1.0 << -1.3 << 1.25 << 1.0 << qreal(1) << argb << Clip::Rect << none;
    QTest::newRow("clipped to a region")
        << 600000 << 0.0 << 1.0 << -1.3 << 1.25 << 1.0 << qreal(1) << argb << Clip::Region << none;
    QTest::newRow("translated") << 600000 << 0.0 << 1.0 << -1.3 << 1.25 << 1.0 << qreal(1) << argb
                                << Clip::Rect << QPointF(7.25, -3.5);
    for (const qreal ratio : {1.25, 1.5, 2.0})
        QTest::addRow("cosmetic at ratio %g", ratio)
            << 600000 << 0.40017 << 0.50033 << -1.3 << 1.25 << 0.0 << ratio << argb << Clip::Rect
            << QPointF(0.3, 0.7);
}

// Dense columns written into the image's pixels against the same columns
// drawn by QPainter, on every kind of device, clip and transform that the
// direct writes handle or must leave to QPainter.
void tst_FastLineLod::directRunsAsPainted()
{
    QFETCH(int, count);
    QFETCH(double, from);
    QFETCH(double, to);
    QFETCH(double, yMin);
    QFETCH(double, yMax);
    QFETCH(double, penWidth);
    QFETCH(qreal, ratio);
    QFETCH(QImage::Format, format);
    QFETCH(Clip, clip);
    QFETCH(QPointF, offset);

    Curves &curves = Curves::get(count);
    const double span = curves.xMax - curves.xMin;
    QRectF area = kArea;
    area.setWidth(299);
    const PlotView v {area, {curves.xMin + from * span, curves.xMin + to * span}, {yMin, yMax}};
    QPen pen(Qt::red, penWidth);
    for (const Extracted *e :
         {curves.plainPoints.get(), curves.markedPoints.get(), curves.holeyPoints.get()}) {
        Points points = pointsOf(*e, curves.plain);
        points.pyramid = nullptr;
        QImage images[2];
        for (const auto how : {Rasterise::Direct, Rasterise::Painter}) {
            QImage &image = images[how == Rasterise::Direct ? 0 : 1];
            image = QImage(QSize(320, 200) * ratio, format);
            image.setDevicePixelRatio(ratio);
            image.fill(Qt::white);
            QPainter p(&image);
            p.translate(offset);
            if (clip == Clip::Rect)
                p.setClipRect(QRectF(40.3, 20.6, 200.55, 130.45));
            else if (clip == Clip::Region)
                p.setClipRegion(QRegion(40, 20, 100, 130) + QRegion(160, 0, 100, 200));
            paintLine(p, v, points, pen, how);
        }
        QVERIFY(inkCount(images[1]) > 300);
        QCOMPARE(images[0], images[1]);
    }
}

void tst_FastLineLod::runsFollowTheRules_data()
{
    QTest::addColumn<QString>("shape");
    QTest::addColumn<int>("count");
    QTest::addColumn<double>("from"); // fractions of the X range shown
    QTest::addColumn<double>("to");
    QTest::addColumn<double>("yMin");
    QTest::addColumn<double>("yMax");
    QTest::addColumn<qreal>("ratio");
    QTest::addColumn<double>("xMultiplier");

    const QString curve = QStringLiteral("curve");
    const QString marked = QStringLiteral("breaks and colours");
    const QString holey = QStringLiteral("gap");
    const QString zigzag = QStringLiteral("zigzag");
    const qreal one = 1;
    QTest::newRow("whole") << curve << 600000 << 0.0 << 1.0 << -1.3 << 1.25 << one << 1.0;
    QTest::newRow("tenth cutting blocks")
        << curve << 600000 << 0.40017 << 0.50033 << -1.3 << 1.25 << one << 1.0;
    QTest::newRow("few points a column")
        << curve << 2000 << 0.0 << 1.0 << -1.3 << 1.25 << one << 1.0;
    QTest::newRow("beyond top and bottom")
        << curve << 600000 << 0.0 << 1.0 << -0.6 << 0.5 << one << 1.0;
    QTest::newRow("edges beyond the data")
        << curve << 65613 << -0.05 << 1.3 << -1.3 << 1.25 << one << 1.0;
    QTest::newRow("breaks and colours")
        << marked << 600000 << 0.0 << 1.0 << -1.3 << 1.25 << one << 1.0;
    QTest::newRow("breaks and colours, right to left")
        << marked << 600000 << 0.40017 << 0.50033 << -1.3 << 1.25 << one << -1.0;
    QTest::newRow("gap") << holey << 600000 << 0.0 << 1.0 << -1.3 << 1.25 << one << 1.0;
    QTest::newRow("steep") << zigzag << 700 << 0.0 << 1.0 << -1.3 << 1.25 << one << 1.0;
    QTest::newRow("steep, right to left")
        << zigzag << 700 << 0.0 << 1.0 << -1.3 << 1.25 << one << -1.0;
    QTest::newRow("steep, cut") << zigzag << 700 << 0.1003 << 0.8997 << -1.3 << 1.25 << one << 1.0;
    QTest::newRow("ratio 2") << curve << 600000 << 0.40017 << 0.50033 << -1.3 << 1.25 << qreal(2)
                             << 1.0;
    QTest::newRow("ratio 1.5, steep")
        << zigzag << 1400 << 0.0 << 1.0 << -1.3 << 1.25 << qreal(1.5) << 1.0;
}

// Dense columns against the rules for them, worked out in this test from the
// raw points: in the series' own drawing, with its pyramid, and in the
// line painter's direct and QPainter paths.
void tst_FastLineLod::runsFollowTheRules()
{
    QFETCH(QString, shape);
    QFETCH(int, count);
    QFETCH(double, from);
    QFETCH(double, to);
    QFETCH(double, yMin);
    QFETCH(double, yMax);
    QFETCH(qreal, ratio);
    QFETCH(double, xMultiplier);

    const RuleSeries &data = RuleSeries::get(shape, count, xMultiplier);
    const double lo = std::min(data.xMin, data.xMax);
    const double span = std::abs(data.xMax - data.xMin);
    QRectF area = kArea;
    area.setWidth(299);
    const PlotView v {area, {lo + from * span, lo + to * span}, {yMin, yMax}};
    // One device pixel wide: the default pen, or a cosmetic one on HiDPI.
    const QPen pen(Qt::red, ratio == 1 ? 1 : 0);
    data.series->setLinePen(pen);

    const QImage expected = byTheRules(*data.points, xMultiplier, v, pen, ratio);
    QVERIFY(inkCount(expected) > 300);
    Points points = pointsOf(*data.points, *data.series);
    points.pyramid = nullptr;
    for (const auto how : {Rasterise::Direct, Rasterise::Painter}) {
        QImage image = blank(ratio);
        QPainter p(&image);
        paintLine(p, v, points, pen, how);
        p.end();
        const QByteArray wrong = differences(image, expected);
        const QByteArray path
            = how == Rasterise::Direct ? "written directly: " : "through QPainter: ";
        QVERIFY2(wrong.isEmpty(), QByteArray(path + wrong).constData());
    }
    const QByteArray wrong = differences(drawn(*data.series, v, ratio), expected);
    QVERIFY2(wrong.isEmpty(), QByteArray("drawn by the series: " + wrong).constData());
}

void tst_FastLineLod::wideLineAsOneStroke_data()
{
    QTest::addColumn<QString>("shape");
    QTest::addColumn<double>("from"); // fractions of the X range shown
    QTest::addColumn<double>("to");
    QTest::addColumn<QPen>("pen");
    QTest::addColumn<qreal>("ratio");

    const QString band = QStringLiteral("band");
    const QString curve = QStringLiteral("curve");
    const qreal one = 1;
    const QPen plain(Qt::red, 2); // square caps, bevel joins
    const QPen round(Qt::red, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    const QPen flat(Qt::red, 6.5, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    const QPen svgMiter(Qt::red, 4, Qt::SolidLine, Qt::SquareCap, Qt::SvgMiterJoin);
    for (const QString &shape : {band, curve}) {
        const QByteArray name = shape.toLatin1();
        QTest::addRow("%s, 2 px", name.data()) << shape << 0.0 << 1.0 << plain << one;
        QTest::addRow("%s, round", name.data()) << shape << 0.0 << 1.0 << round << one;
        QTest::addRow("%s, flat and mitred", name.data()) << shape << 0.0 << 1.0 << flat << one;
        QTest::addRow("%s, SVG mitres", name.data()) << shape << 0.0 << 1.0 << svgMiter << one;
    }
    QTest::newRow("band, a tenth") << band << 0.40017 << 0.50033 << plain << one;
    QTest::newRow("band, 1 px at ratio 2") << band << 0.0 << 1.0 << QPen(Qt::red, 1) << qreal(2);
    QTest::newRow("band, 2 px at ratio 1.5") << band << 0.0 << 1.0 << plain << qreal(1.5);
    QPen cosmetic = round;
    cosmetic.setCosmetic(true);
    QTest::newRow("band, cosmetic at ratio 2") << band << 0.0 << 1.0 << cosmetic << qreal(2);
    // Pieces would restart the dashes, and show their overlaps through a
    // translucent colour.
    QTest::newRow("band, dashed") << band << 0.0 << 1.0 << QPen(Qt::red, 2, Qt::DashLine) << one;
    QTest::newRow("band, translucent")
        << band << 0.0 << 1.0 << QPen(QColor(255, 0, 0, 128), 2) << one;
}

// A dense line wider than a device pixel, drawn in pieces for speed, covers
// the pixels Qt's one stroke of the whole reduced line covers. Recorded in a
// picture, the line is that one polyline; played back, Qt strokes it whole.
void tst_FastLineLod::wideLineAsOneStroke()
{
    QFETCH(QString, shape);
    QFETCH(double, from);
    QFETCH(double, to);
    QFETCH(QPen, pen);
    QFETCH(qreal, ratio);

    const RuleSeries &data = RuleSeries::get(shape, 600000, 1.0);
    const double span = data.xMax - data.xMin;
    QRectF area = kArea;
    area.setWidth(299);
    const PlotView v {area, {data.xMin + from * span, data.xMin + to * span}, {-1.3, 1.25}};
    Points points = pointsOf(*data.points, *data.series);

    QPicture picture;
    {
        QPainter p(&picture);
        p.scale(ratio, ratio);
        paintLine(p, v, points, pen);
    }
    QImage whole(QSize(320, 200) * ratio, QImage::Format_ARGB32_Premultiplied);
    whole.fill(Qt::white);
    {
        QPainter p(&whole);
        p.drawPicture(0, 0, picture);
    }
    QVERIFY(inkCount(whole) > 3000);

    QImage image = blank(ratio);
    {
        QPainter p(&image);
        paintLine(p, v, points, pen);
    }
    const QByteArray wrong = differences(image, whole);
    QVERIFY2(wrong.isEmpty(), wrong.constData());
}

void tst_FastLineLod::columnEdgesExact_data()
{
    QTest::addColumn<int>("offset"); // ulps from the edge, for the spikes
    QTest::addColumn<double>("xMultiplier");
    for (const double m : {1.0, -1.0})
        for (const int offset : {0, -1, 1})
            QTest::addRow("%d ulp from the edge, %s", offset,
                          m > 0 ? "left to right" : "right to left")
                << offset << m;
}

// A point belongs to the column whose pixel holds it, however close to the
// column's edge: each spike's top row is in that column and not in its
// neighbour across the edge. The scale makes the edges fall between doubles.
void tst_FastLineLod::columnEdgesExact()
{
    QFETCH(int, offset);
    QFETCH(double, xMultiplier);
    const QRectF area(0.5, 0.5, 99, 60);
    const PlotView v {area, {0.1, 9.9}, {0, 1}};
    // A shown x lies in column floor(0.5 + 99 (x - 0.1) / (9.9 - 0.1)), in
    // exact arithmetic: with X, A and B the integers x, 0.1 and 9.9 are of
    // 2^-56 (the last place of a double from 1/16 up), x is in column c or
    // beyond when 198 (X - A) >= (2c - 1) (B - A). The products take more
    // than 64 bits, so they are compared as high part and low 32 bits.
    auto units = [](double x) { return static_cast<std::uint64_t>(std::ldexp(x, 56)); };
    const std::uint64_t a = units(v.x.min);
    const std::uint64_t span = units(v.x.max) - a;
    auto times = [](std::uint64_t k, std::uint64_t n) {
        const std::uint64_t low = k * (n & 0xffffffffu);
        return std::pair(k * (n >> 32) + (low >> 32), low & 0xffffffffu);
    };
    auto column = [&](double x) {
        const std::uint64_t d = units(x) - a; // x is never below 0.1 here
        int c = 0;
        while (times(198, d) >= times(std::uint64_t(2 * c + 1), span))
            ++c;
        return c;
    };
    const double kx = area.width() / (v.x.max - v.x.min);
    // The smallest double in column c.
    auto edgeOf = [&](int c) {
        double x = v.x.min + (c - area.left()) / kx;
        while (column(x) >= c)
            x = std::nextafter(x, -kInf);
        while (column(x) < c)
            x = std::nextafter(x, kInf);
        return x;
    };

    std::vector<double> spikes;
    for (int c = 8; c <= 88; c += 4) {
        double x = edgeOf(c);
        for (int k = 0; k < std::abs(offset); ++k)
            x = std::nextafter(x, offset < 0 ? -kInf : kInf);
        spikes.push_back(x);
    }
    std::vector<double> xs = spikes;
    for (int c = 1; c < 99; ++c)
        for (const double f : {0.25, 0.5, 0.75})
            xs.push_back(v.x.min + (c + f - area.left()) / kx);
    std::sort(xs.begin(), xs.end());
    if (xMultiplier < 0)
        std::reverse(xs.begin(), xs.end());
    TFastLineSeries s;
    s.setLinePen(QPen(Qt::red, 0));
    s.xValues()->setMultiplier(xMultiplier);
    for (const double x : xs) {
        const bool spike = std::find(spikes.begin(), spikes.end(), x) != spikes.end();
        s.addXY(xMultiplier * x, spike ? 0.955 : 0.3);
    }
    QImage image(100, 62, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter p(&image);
    s.draw(p, v);
    p.end();

    const int spikeRow = 3; // device y 0.5 + 60 * (1 - 0.955) = 3.2
    auto topInk = [&image](int x) {
        for (int y = 0; y < image.height(); ++y)
            if (image.pixel(x, y) != qRgb(255, 255, 255))
                return y;
        return -1;
    };
    for (const double x : spikes) {
        const int c = column(x);
        const int across = offset < 0 ? c + 1 : c - 1;
        QVERIFY2(topInk(c) == spikeRow && topInk(across) > spikeRow + 5,
                 qPrintable(QStringLiteral("spike at %1 (column %2): top rows %3 and %4 across")
                                .arg(x, 0, 'g', 17)
                                .arg(c)
                                .arg(topInk(c))
                                .arg(topInk(across))));
    }
}

// In a shown chart the runs go into the window's backing store, offset by
// the chart's place in the window and limited to the region repainted.
void tst_FastLineLod::directRunsInAWidget()
{
    QWidget window;
    window.resize(420, 300);
    auto *chart = new TChart(&window);
    chart->setGeometry(17, 23, 380, 250);
    auto *series = new TFastLineSeries(chart);
    series->setParentChart(chart);
    std::vector<double> x;
    std::vector<double> y;
    makeCurve(300000, x, y);
    QVERIFY(series->addXY(x, y));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCoreApplication::processEvents();

    auto shown = [&window] {
        return window.screen()
            ->grabWindow(window.winId())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    };
    const QImage before = chart->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(shown().copy(chart->geometry()), before);

    // Other data, but only a part of the chart repainted before the chart
    // hears of it: the rest must keep the old picture.
    for (double &v : y)
        v = -v;
    series->clear();
    QVERIFY(series->addXY(x, y));
    const QRect part(120, 40, 90, 150);
    chart->repaint(part);
    const QImage after = chart->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QImage expected = before;
    QPainter p(&expected);
    p.drawImage(part.topLeft(), after.copy(part));
    p.end();
    QVERIFY(after != before);
    QCOMPARE(shown().copy(chart->geometry()), expected);
}

void tst_FastLineLod::notificationCoalesced()
{
    TFastLineSeries s;
    QSignalSpy changed(&s, &TFastLineSeries::changed);
    QSignalSpy cleared(&s, &TFastLineSeries::cleared);

    // A plot command: clear, then points one at a time. The points are there
    // at once; the signal comes once, from the event loop.
    s.clear();
    QCOMPARE(cleared.count(), 1);
    for (int i = 0; i < 1000; ++i)
        s.addXY(i, i % 7);
    QCOMPARE(s.count(), 1000);
    QCOMPARE(s.bounds().x.max, 999.0);
    QCOMPARE(s.bounds().y.max, 6.0);
    QCOMPARE(changed.count(), 0);
    QCoreApplication::processEvents();
    QCOMPARE(changed.count(), 1);
    QCoreApplication::processEvents();
    QCOMPARE(changed.count(), 1);

    // Points out of order and with labels take the slow path: still one.
    s.addXY(-1, 3, QStringLiteral("a"));
    s.addXY(500.5, 2, QString(), Qt::blue);
    const std::vector<double> bx {1000, 1001}, by {1, 2};
    QVERIFY(s.addXY(bx, by));
    QCoreApplication::processEvents();
    QCOMPARE(changed.count(), 2);

    // A change of appearance tells at once, and of the points too.
    s.addXY(2000, 1);
    s.setTitle(QStringLiteral("t"));
    QCOMPARE(changed.count(), 3);
    QCoreApplication::processEvents();
    QCOMPARE(changed.count(), 3);

    // Each turn of the event loop gets its own.
    s.addXY(2001, 1);
    QCoreApplication::processEvents();
    s.addXY(2002, 1);
    QCoreApplication::processEvents();
    QCOMPARE(changed.count(), 5);
    QCOMPARE(cleared.count(), 1);

    // Destroyed with a notification on its way: nothing arrives afterwards.
    auto *doomed = new TFastLineSeries;
    int heard = 0;
    connect(doomed, &TFastLineSeries::changed, this, [&heard] { ++heard; });
    doomed->addXY(1, 1);
    delete doomed;
    QCoreApplication::processEvents();
    QCOMPARE(heard, 0);
}

void tst_FastLineLod::bulkAppend()
{
    TFastLineSeries s;
    s.addXY(0, 5);
    const std::vector<double> x {1, 2, 2, 3};
    const std::vector<double> y {-1, 4, 0.5, 2};
    const std::vector<QColor> c {QColor(), Qt::blue, QColor(), Qt::green};
    QVERIFY(s.addXY(x, y, c));
    QCOMPARE(s.count(), 5);
    for (int i = 0; i < 4; ++i) {
        QCOMPARE(s.xValue(i + 1), x[std::size_t(i)]);
        QCOMPARE(s.yValue(i + 1), y[std::size_t(i)]);
        QCOMPARE(s.valueColor(i + 1), c[std::size_t(i)]);
    }
    const fpchart::Extents b = s.bounds();
    QCOMPARE(b.x.min, 0.0);
    QCOMPARE(b.x.max, 3.0);
    QCOMPARE(b.y.min, -1.0);
    QCOMPARE(b.y.max, 5.0);
    QVERIFY(s.addXY(std::span<const double>(), std::span<const double>()));
    QCOMPARE(s.count(), 5);

    // Descending X into a descending series; any order with no order set.
    TFastLineSeries down;
    down.xValues()->setOrder(TChartValueList::loDescending);
    const std::vector<double> dx {3, 2, 2, -1};
    QVERIFY(down.addXY(dx, y));
    QCOMPARE(down.bounds().x.min, -1.0);
    QCOMPARE(down.bounds().x.max, 3.0);
    TFastLineSeries any;
    any.xValues()->setOrder(TChartValueList::loNone);
    const std::vector<double> ax {5, -2, 7, 1};
    QVERIFY(any.addXY(ax, y));
    QCOMPARE(any.xValue(1), -2.0);
    QCOMPARE(any.bounds().x.min, -2.0);
    QCOMPARE(any.bounds().x.max, 7.0);
    // Unordered points are drawn in their order, as single adds draw them.
    TFastLineSeries single;
    single.xValues()->setOrder(TChartValueList::loNone);
    for (std::size_t i = 0; i < ax.size(); ++i)
        single.addXY(ax[i], y[i]);
    const PlotView v {kArea, {-3, 8}, {-2, 5}};
    QCOMPARE(drawn(any, v), drawn(single, v));

    // A large load: the same frames as single adds.
    std::vector<double> lx;
    std::vector<double> ly;
    makeCurve(300000, lx, ly);
    TFastLineSeries bulk;
    TFastLineSeries one;
    QVERIFY(bulk.addXY(lx, ly));
    for (std::size_t i = 0; i < lx.size(); ++i)
        one.addXY(lx[i], ly[i]);
    const PlotView whole {kArea, {0, 100}, {-1.3, 1.3}};
    QCOMPARE(drawn(bulk, whole), drawn(one, whole));
    QCOMPARE(drawn(bulk, whole), fullReduction(bulk, whole));
}

void tst_FastLineLod::bulkRefusedWhole_data()
{
    QTest::addColumn<std::vector<double>>("x");
    QTest::addColumn<std::vector<double>>("y");
    QTest::addColumn<int>("colors"); // how many colours to pass, -1 for x's count
    QTest::addColumn<QString>("warning");

    const std::vector<double> good {10, 11, 12, 13, 14};
    std::vector<double> late = good;
    late.resize(6000, 20); // the bad point lies in a later chunk
    late[5000] = kNaN;
    std::vector<double> lateY(6000, 1);
    QTest::newRow("fewer y") << good << std::vector<double> {1, 2} << 0
                             << QStringLiteral("5 X values, 2 Y values and 0 colours");
    QTest::newRow("colours short")
        << good << good << 3 << QStringLiteral("5 X values, 5 Y values and 3 colours");
    QTest::newRow("NaN x") << std::vector<double> {10, 11, kNaN, 13} << std::vector<double>(4, 1)
                           << -1 << QStringLiteral("point 2 .* is not finite");
    QTest::newRow("inf y") << good << std::vector<double> {1, 2, 3, -kInf, 5} << 0
                           << QStringLiteral("point 3 .* is not finite");
    QTest::newRow("NaN y in a later chunk")
        << late << lateY << 0 << QStringLiteral("point 5000 .* is not finite");
    QTest::newRow("x falls") << std::vector<double> {10, 11, 10.5, 12} << std::vector<double>(4, 1)
                             << 0 << QStringLiteral("point 2 has X 10.5 below 11");
    QTest::newRow("below the last point")
        << std::vector<double> {4, 11} << std::vector<double>(2, 1) << 0
        << QStringLiteral("point 0 has X 4 below 5");
}

// Bad input leaves the series exactly as it was: points, extents, pyramid
// and silence.
void tst_FastLineLod::bulkRefusedWhole()
{
    QFETCH(std::vector<double>, x);
    QFETCH(std::vector<double>, y);
    QFETCH(int, colors);
    QFETCH(QString, warning);

    TFastLineSeries s;
    std::vector<double> x0;
    std::vector<double> y0;
    makeCurve(1000, x0, y0);
    for (double &v : x0)
        v = v / 100 * 5; // [0, 5)
    x0.push_back(5);
    y0.push_back(0.5);
    QVERIFY(s.addXY(x0, y0));
    QCoreApplication::processEvents();
    const PlotView v {kArea, {0, 20}, {-2, 2}};
    const QImage before = drawn(s, v);
    const quint64 revision = s.revision();
    QSignalSpy changed(&s, &TFastLineSeries::changed);

    const std::vector<QColor> c(colors < 0 ? x.size() : std::size_t(colors), QColor(Qt::blue));
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression(warning + QStringLiteral(".*nothing is added")));
    QVERIFY(!s.addXY(x, y, c));
    QCOMPARE(s.count(), int(x0.size()));
    QCOMPARE(s.xValue(s.count() - 1), 5.0);
    QCOMPARE(s.bounds().x.max, 5.0);
    QCOMPARE(s.revision(), revision);
    QCOMPARE(drawn(s, v), before);
    QCOMPARE(s.valueColor(s.count() - 1), QColor());
    QCoreApplication::processEvents();
    QCOMPARE(changed.count(), 0);

    // And it takes good points afterwards.
    const std::vector<double> more {6, 7};
    QVERIFY(s.addXY(more, more));
    QCOMPARE(s.count(), int(x0.size()) + 2);
}

QTEST_MAIN(tst_FastLineLod)
#include "tst_fastlinelod.moc"
