/*
 * Keeps a chart widget's settings, computes where its parts go and paints them back to front.
 * Setters and the changed signals of the title, legend, axes, walls and series merely request a
 * repaint; paintEvent() then builds a fresh Layout and hands it to paintChart(). layout() stores
 * nothing in the widget, and the rectangle getters and axisState() call it too, so they agree with
 * what a paint in the same state shows. Series are held through guarded pointers between
 * attachSeries() and detachSeries(), and supply the axis ranges, the legend rows and the curves.
 */
#include "chart/TChart.h"

#include "chart/AxisTicks.h"
#include "chart/ChartColors.h"
#include "chart/TChartAxis.h"
#include "chart/TChartLegend.h"
#include "chart/TChartTitle.h"
#include "chart/TChartWall.h"
#include "chart/TFastLineSeries.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPainter>
#include <QPointer>
#include <QPolygon>
#include <QtDebug>

#include <algorithm>
#include <cmath>
#include <exception>

namespace {

// Fixed parts of the layout, in pixels.
constexpr int kBevelWidth = 1;
constexpr int kPadLeft = 6;
constexpr int kPadRight = 6;
constexpr int kPadBottom = 4;
constexpr int kTick = 4; // axis tick marks, pointing outwards
constexpr int kLabelGap = 2; // between a tick and its label
constexpr int kLegendGap = 8; // between the plot box and the legend
constexpr int kLegendPad = 3;
constexpr int kSwatchWidth = 14;
constexpr int kSwatchGap = 4;
constexpr int kShadow = 2;

// The default left wall is a pale yellow, so the 3-D box reads as a box.
const QColor kLeftWallColor(255, 255, 192);

// One device pixel wide at any device pixel ratio.
QPen hairline(const QColor &color, Qt::PenStyle style = Qt::SolidLine)
{
    QPen pen(color, 1, style);
    pen.setCosmetic(true);
    return pen;
}

// Pixel centres of the plot area: the ends of an axis range land on its
// first and last pixel column or row, never outside it.
QRectF mappingArea(const QRect &plot)
{
    // One less than the pixel count, because the distance runs from centre to centre. A plot with
    // left 10 and width 100 gives 10.5 to 109.5, which floor to columns 10 and 109, its first and
    // last.
    return QRectF(plot.left() + 0.5, plot.top() + 0.5, plot.width() - 1, plot.height() - 1);
}

// A value outside the range maps to the nearer end, which keeps column() and row() within the
// plot's own pixels.
double clampedFraction(double value, const AxisTicks::Range &range)
{
    return std::clamp(AxisTicks::fraction(value, range.min, range.max), 0.0, 1.0);
}

} // namespace

// The geometry of one moment in widget coordinates, filled by layout() and read by paintChart(). A
// null plot means the widget is too small for the box; a null legend means there is none to draw
// or to make room for.
struct TChart::Layout
{
    struct Axis
    {
        AxisTicks::Range range;
        AxisTicks::Step step;
        QList<double> values;
        QStringList texts;
    };
    struct LegendEntry
    {
        QColor color;
        QString text;
    };

    QRect inner; // inside the bevel
    QRect title;
    QRect plot; // the front plane; plotRect()
    QRect back; // back wall including its outline
    // Offset in pixels of the back wall from the front plane, the same to the right and upwards; 0
    // for a flat chart.
    int depth = 0;
    QRect legend;
    QList<LegendEntry> entries;
    Axis x;
    Axis y;

    // The column of \a value on the bottom axis and the row of a left-axis value.
    int column(double value) const
    {
        const QRectF area = mappingArea(plot);
        return static_cast<int>(
            std::floor(area.left() + clampedFraction(value, x.range) * area.width()));
    }
    // Rows grow downwards, so the fraction is taken off the bottom. With plot top 20 and height 50
    // the area runs from 20.5 to 69.5: the range's minimum lands on row 69 and its maximum on row
    // 20.
    int row(double value) const
    {
        const QRectF area = mappingArea(plot);
        return static_cast<int>(
            std::floor(area.bottom() - clampedFraction(value, y.range) * area.height()));
    }
};

struct TChart::Private
{
    TChartTitle *title = nullptr;
    TChartLegend *legend = nullptr;
    TChartAxis *leftAxis = nullptr;
    TChartAxis *bottomAxis = nullptr;
    TChartWall *backWall = nullptr;
    TChartWall *leftWall = nullptr;
    TChartWall *bottomWall = nullptr;
    // In order of attachment, which is also the order of drawing and of the legend rows. An entry
    // turns null when its series is destroyed, so loops test each pointer before use.
    QList<QPointer<TFastLineSeries>> series;

    QColor color; // invalid: the palette's button face
    Bevel bevelOuter = Bevel::Raised;
    bool view3D = true;
    // Depth as a percentage of the shorter side of the box; layout() caps the result at half that
    // side.
    int chart3DPercent = 15;
    int marginTop = 4;
};

TChart::TChart(QWidget *parent) : QWidget(parent), d(std::make_unique<Private>())
{
    d->title = new TChartTitle(this);
    d->legend = new TChartLegend(this);
    d->leftAxis = new TChartAxis(TChartAxis::Position::Left, this);
    d->bottomAxis = new TChartAxis(TChartAxis::Position::Bottom, this);
    d->backWall = new TChartWall(ChartColors::color(ChartColors::Name::clWhite, palette()), this);
    d->leftWall = new TChartWall(kLeftWallColor, this);
    d->bottomWall = new TChartWall(ChartColors::color(ChartColors::Name::clWhite, palette()), this);

    // One handler serves the parts below. It needs no details of the change, since the next paint
    // works out the whole layout again.
    const auto repaint = [this] { update(); };
    connect(d->title, &TChartTitle::changed, this, repaint);
    connect(d->legend, &TChartLegend::changed, this, repaint);
    connect(d->leftAxis, &TChartAxis::changed, this, repaint);
    connect(d->bottomAxis, &TChartAxis::changed, this, repaint);
    connect(d->backWall, &TChartWall::changed, this, repaint);
    connect(d->leftWall, &TChartWall::changed, this, repaint);
    connect(d->bottomWall, &TChartWall::changed, this, repaint);
}

TChart::~TChart()
{
    // Let the series forget us while our state still exists: QWidget's
    // destructor deletes child series only after ours has run.
    const auto series = d->series;
    // The loop runs over a copy, so it stays valid even if setParentChart() leads back to
    // detachSeries(), which removes entries from d->series.
    for (const QPointer<TFastLineSeries> &s : series) {
        if (s)
            s->setParentChart(nullptr);
    }
}

TChartTitle *TChart::title() const
{
    return d->title;
}

TChartLegend *TChart::legend() const
{
    return d->legend;
}

TChartAxis *TChart::leftAxis() const
{
    return d->leftAxis;
}

TChartAxis *TChart::bottomAxis() const
{
    return d->bottomAxis;
}

TChartWall *TChart::backWall() const
{
    return d->backWall;
}

TChartWall *TChart::leftWall() const
{
    return d->leftWall;
}

TChartWall *TChart::bottomWall() const
{
    return d->bottomWall;
}

QList<TFastLineSeries *> TChart::seriesList() const
{
    QList<TFastLineSeries *> list;
    for (const QPointer<TFastLineSeries> &s : d->series) {
        if (s)
            list.append(s.data());
    }
    return list;
}

QColor TChart::color() const
{
    return d->color;
}

void TChart::setColor(const QColor &color)
{
    if (d->color == color)
        return;
    d->color = color;
    update();
}

// Stores an invalid colour, which paintChart() replaces with the palette's button face at paint
// time, so the panel follows later palette changes.
void TChart::resetColor()
{
    setColor(QColor());
}

TChart::Bevel TChart::bevelOuter() const
{
    return d->bevelOuter;
}

void TChart::setBevelOuter(Bevel bevel)
{
    if (d->bevelOuter == bevel)
        return;
    d->bevelOuter = bevel;
    update();
}

bool TChart::view3D() const
{
    return d->view3D;
}

void TChart::setView3D(bool on)
{
    if (d->view3D == on)
        return;
    d->view3D = on;
    update();
}

int TChart::chart3DPercent() const
{
    return d->chart3DPercent;
}

void TChart::setChart3DPercent(int percent)
{
    // Clamped before the comparison, so asking for 150 when the value is already 100 counts as no
    // change and costs no repaint.
    percent = std::clamp(percent, 0, 100);
    if (d->chart3DPercent == percent)
        return;
    d->chart3DPercent = percent;
    update();
}

int TChart::marginTop() const
{
    return d->marginTop;
}

// The percentage refers to the full height of the widget: layout() turns 4 at a height of 250 into
// 10 pixels. The title starts there, or at the inner edge of the bevel if that is lower.
void TChart::setMarginTop(int percent)
{
    percent = std::clamp(percent, 0, 100);
    if (d->marginTop == percent)
        return;
    d->marginTop = percent;
    update();
}

bool TChart::titleVisible() const
{
    return d->title->isVisible();
}

// No update() here or in the forwarding setters below: the repaint is left to the part's changed
// signal, connected in the constructor.
void TChart::setTitleVisible(bool visible)
{
    d->title->setVisible(visible);
}

QStringList TChart::titleText() const
{
    return d->title->text();
}

void TChart::setTitleText(const QStringList &lines)
{
    d->title->setText(lines);
}

bool TChart::legendVisible() const
{
    return d->legend->isVisible();
}

void TChart::setLegendVisible(bool visible)
{
    d->legend->setVisible(visible);
}

int TChart::bottomAxisLabelsSeparation() const
{
    return d->bottomAxis->labelsSeparation();
}

void TChart::setBottomAxisLabelsSeparation(int percent)
{
    d->bottomAxis->setLabelsSeparation(percent);
}

QColor TChart::backWallBrushColor() const
{
    return d->backWall->color();
}

void TChart::setBackWallBrushColor(const QColor &color)
{
    d->backWall->setColor(color);
}

Qt::BrushStyle TChart::backWallBrushStyle() const
{
    return d->backWall->brushStyle();
}

void TChart::setBackWallBrushStyle(Qt::BrushStyle style)
{
    d->backWall->setBrushStyle(style);
}

QColor TChart::leftWallColor() const
{
    return d->leftWall->color();
}

void TChart::setLeftWallColor(const QColor &color)
{
    d->leftWall->setColor(color);
}

bool TChart::leftWallPenVisible() const
{
    return d->leftWall->penVisible();
}

void TChart::setLeftWallPenVisible(bool visible)
{
    d->leftWall->setPenVisible(visible);
}

// Runs a complete layout, so the answer reflects the current size, font and data even before the
// next paint. The result is null when the widget is too small for a plot. Callers that need
// several values pay for a layout with each getter.
QRect TChart::plotRect() const
{
    return layout().plot;
}

QRect TChart::backWallRect() const
{
    return layout().back;
}

QRect TChart::legendRect() const
{
    return layout().legend;
}

int TChart::depth3D() const
{
    return layout().depth;
}

QSize TChart::sizeHint() const
{
    return {400, 250};
}

QSize TChart::minimumSizeHint() const
{
    return {120, 90};
}

// Null and already attached series are ignored; the second test also keeps the signals from being
// connected twice.
void TChart::attachSeries(TFastLineSeries *series)
{
    if (!series || d->series.contains(series))
        return;
    d->series.append(series);
    // update() coalesces: a burst of additions costs one repaint.
    connect(series, &TFastLineSeries::changed, this, [this] { update(); });
    // By the time destroyed is emitted the guarded pointer has already been cleared, so the entry
    // can't be found by address. Removing the null entries drops it.
    connect(series, &QObject::destroyed, this, [this] {
        d->series.removeAll(QPointer<TFastLineSeries>());
        update();
    });
    update();
}

void TChart::detachSeries(TFastLineSeries *series)
{
    if (!series || !d->series.contains(series))
        return;
    d->series.removeAll(series);
    // The null signal and slot act as wildcards: this cuts both connections made by
    // attachSeries(), so a detached series no longer triggers repaints here.
    disconnect(series, nullptr, this, nullptr);
    update();
}

// Any pointer other than the left axis, null included, gets the state of the bottom axis.
TChart::AxisState TChart::axisState(const TChartAxis *axis) const
{
    const Layout l = layout();
    const Layout::Axis &a = axis == d->leftAxis ? l.y : l.x;
    return {a.range.min, a.range.max, a.values, a.texts};
}

// Works in a fixed order because each stage needs the one before: data ranges, horizontal bands,
// legend width, left labels with the depth, and finally the bottom labels, which need the finished
// plot width.
TChart::Layout TChart::layout() const
{
    Layout l;
    const int bevel = d->bevelOuter == Bevel::None ? 0 : kBevelWidth;
    l.inner = rect().adjusted(bevel, bevel, -bevel, -bevel);
    const QFontMetrics fm = fontMetrics();
    const int lineHeight = fm.height();

    // Ranges: the union of the series' extents.
    bool valid = false;
    // The zeros are placeholders that the first valid series replaces, so they don't stretch the
    // range: series spanning 5 to 9 and 7 to 12 give 5 to 12, not 0 to 12. If no series has valid
    // bounds, autoRange() is told so through the flag.
    double x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    for (const QPointer<TFastLineSeries> &s : d->series) {
        if (!s)
            continue;
        const TFastLineSeries::Bounds b = s->bounds();
        if (!b.valid)
            continue;
        x0 = valid ? std::min(x0, b.minX) : b.minX;
        x1 = valid ? std::max(x1, b.maxX) : b.maxX;
        y0 = valid ? std::min(y0, b.minY) : b.minY;
        y1 = valid ? std::max(y1, b.maxY) : b.maxY;
        valid = true;
    }
    l.x.range = AxisTicks::autoRange(x0, x1, valid);
    l.y.range = AxisTicks::autoRange(y0, y1, valid);

    // Top down: the top margin, the title band, then the plot box.
    const int top
        = std::max(l.inner.top(), static_cast<int>(std::lround(height() * d->marginTop / 100.0)));
    // A hidden title counts as zero lines, which makes its band empty and moves the plot box up.
    const int titleLines = d->title->isVisible() ? static_cast<int>(d->title->text().size()) : 0;
    l.title = QRect(l.inner.left(), top, l.inner.width(), titleLines * lineHeight);
    const int boxTop = top + l.title.height(); // top outline of the back wall
    // Built up from the bottom edge: padding, one line of labels, gap, tick. With an inner bottom
    // of 248 and a line height of 15 the axis is on row 223 and its labels fill rows 230 to 244.
    // paintChart() places them with the same constants, so change both together.
    const int axisRow = l.inner.bottom() - kPadBottom - lineHeight - kLabelGap - kTick;

    // The legend's width comes out of the plot box.
    if (d->legend->isVisible()) {
        int textWidth = 0;
        for (const QPointer<TFastLineSeries> &s : d->series) {
            if (!s)
                continue;
            QString text = s->title();
            if (text.isEmpty())
                text = s->objectName();
            textWidth = std::max(textWidth, fm.horizontalAdvance(text));
            l.entries.append({s->seriesColor(), text});
        }
        if (!l.entries.isEmpty()) {
            // The leading 2 is the outline, one pixel on either side. A widest text of 40 pixels
            // gives 2 + 6 + 14 + 4 + 40 = 66. The right edge below also leaves room for the
            // shadow.
            const int width = 2 + 2 * kLegendPad + kSwatchWidth + kSwatchGap + textWidth;
            const int height = 2 + 2 * kLegendPad + static_cast<int>(l.entries.size()) * lineHeight;
            const int right = l.inner.right() - kPadRight - kShadow;
            l.legend = QRect(right - width + 1, boxTop, width, height);
        }
    }
    const int boxRight
        = l.legend.isNull() ? l.inner.right() - kPadRight : l.legend.left() - kLegendGap;

    // The left labels' width sets the left axis' column, and the depth
    // depends on the box that leaves; the left axis is as long as the box
    // minus the depth. Two passes settle it.
    const int separation = d->leftAxis->labelsSeparation();
    // Returns the axis column for a given depth, but also overwrites the step, values and texts in
    // l.y. The last call must therefore be the one with the final depth, as its labels are the
    // ones painted. The length equals the height the plot gets further down.
    const auto leftAxisColumn = [&](int depth) {
        const int length = axisRow - (boxTop + depth + 1);
        const AxisTicks::Ticks ticks = AxisTicks::niceTicks(
            l.y.range.min, l.y.range.max, AxisTicks::maxLabelCount(length, lineHeight, separation));
        const double magnitude = std::max(std::abs(l.y.range.min), std::abs(l.y.range.max));
        l.y.step = ticks.step;
        l.y.values = ticks.values;
        l.y.texts.clear();
        int width = 0;
        for (double v : ticks.values) {
            l.y.texts.append(AxisTicks::format(v, ticks.step, magnitude));
            width = std::max(width, fm.horizontalAdvance(l.y.texts.last()));
        }
        return l.inner.left() + kPadLeft + width + kLabelGap + kTick;
    };
    if (d->view3D) {
        // The first pass measures the box as if it were flat. With a box of 340 by 213 and 15
        // percent the depth is 31.95, rounded to 32; at 100 percent it stops at 106. The inner
        // std::max keeps the upper limit from going below 0 in a tiny widget, where std::clamp
        // would be undefined.
        const int flatColumn = leftAxisColumn(0);
        const int side = std::min(boxRight - flatColumn + 1, axisRow - boxTop + 1);
        l.depth = std::clamp(static_cast<int>(std::lround(side * d->chart3DPercent / 100.0)), 0,
                             std::max(0, side / 2));
    }
    // Runs for flat charts too. In 3-D the shorter axis may take fewer and narrower labels, which
    // can shift the column; the depth is not computed again.
    const int axisColumn = leftAxisColumn(l.depth);
    // The front plane and the back wall are the same box shifted by the depth. With boxTop 11,
    // boxRight 379, axisRow 223 and depth 32, the plot spans rows 44 to 222 and ends at column
    // 346, while the back wall spans rows 11 to 191 and ends at column 379.
    l.plot = QRect(QPoint(axisColumn + 1, boxTop + l.depth + 1),
                   QPoint(boxRight - l.depth - 1, axisRow - 1));
    l.back = QRect(QPoint(axisColumn + l.depth, boxTop), QPoint(boxRight, axisRow - l.depth));
    // Two pixels is the least that leaves mappingArea() a size above zero. The axis ranges stay
    // filled in, so axisState() still reports them, with no labels.
    if (l.plot.width() < 2 || l.plot.height() < 2) {
        // Too small for a plot: no box, no labels.
        l.plot = QRect();
        l.back = QRect();
        l.depth = 0;
        l.y.values.clear();
        l.y.texts.clear();
        return l;
    }

    // Bottom labels: their width depends on the step, so try steps from the
    // finest a single digit allows until the widest label fits the cap.
    const int length = l.plot.width();
    const int xSeparation = d->bottomAxis->labelsSeparation();
    const int digitCap
        = AxisTicks::maxLabelCount(length, fm.horizontalAdvance(QLatin1Char('0')), xSeparation);
    const double magnitude = std::max(std::abs(l.x.range.min), std::abs(l.x.range.max));
    AxisTicks::Step step = AxisTicks::niceTicks(l.x.range.min, l.x.range.max, digitCap).step;
    // Goes on to the next step while the labels don't fit: if the widest text leaves room for 8, a
    // step that yields 11 values is passed over. The width is measured again for every step
    // because the texts change with it. The loop is bounded, and when no step fits the axis simply
    // stays without labels.
    for (int i = 0; digitCap > 0 && i < 64 && std::isfinite(step.value());
         ++i, step = step.next()) {
        const QList<double> values
            = AxisTicks::valuesForStep(l.x.range.min, l.x.range.max, step, digitCap);
        QStringList texts;
        int width = 0;
        for (double v : values) {
            texts.append(AxisTicks::format(v, step, magnitude));
            width = std::max(width, fm.horizontalAdvance(texts.last()));
        }
        if (values.size() <= AxisTicks::maxLabelCount(length, width, xSeparation)) {
            l.x.step = step;
            l.x.values = values;
            l.x.texts = texts;
            break;
        }
    }
    return l;
}

void TChart::paintEvent(QPaintEvent *)
{
    // Nothing may unwind into Qt's event dispatch.
    try {
        // The painter and the layout both live inside the try block: an exception from either is
        // caught, and the painter has been destroyed before a handler runs.
        QPainter painter(this);
        paintChart(painter, layout());
    } catch (const std::exception &e) {
        qWarning("TChart: painting failed: %s", e.what());
    } catch (...) {
        qWarning("TChart: painting failed");
    }
}

// The order of drawing matters, since later parts cover earlier ones: panel, bevel, title, walls,
// grid, outlines, axes, series, legend. The positions come from the layout, while colours, pens
// and the font are read from the current state.
void TChart::paintChart(QPainter &p, const Layout &l)
{
    const QPalette pal = palette();
    const QColor panel
        = d->color.isValid() ? d->color : ChartColors::color(ChartColors::Name::clBtnFace, pal);
    const QColor text = ChartColors::color(ChartColors::Name::clWindowText, pal);
    const QRect all = rect();
    p.fillRect(all, panel);

    if (d->bevelOuter != Bevel::None) {
        const bool raised = d->bevelOuter == Bevel::Raised;
        const QColor light = pal.color(QPalette::Light);
        const QColor dark = pal.color(QPalette::Dark);
        // Raised has light top and left edges, and other bevels swap the two colours. The second
        // pair of lines is drawn over the corners it shares with the first.
        p.setPen(hairline(raised ? light : dark));
        p.drawLine(all.topLeft(), all.topRight());
        p.drawLine(all.topLeft(), all.bottomLeft());
        p.setPen(hairline(raised ? dark : light));
        p.drawLine(all.bottomLeft(), all.bottomRight());
        p.drawLine(all.topRight(), all.bottomRight());
    }
    // Set after the bevel, which lies outside this rectangle, so that a long title or label can't
    // paint over it.
    p.setClipRect(l.inner);
    p.setFont(font());

    // Title, one line per text line.
    if (d->title->isVisible()) {
        p.setPen(text);
        const QStringList lines = d->title->text();
        // Recovers the line height layout() used: a band of 45 pixels for 3 lines gives 15.
        // Testing for an empty band first avoids dividing by zero when the title has no lines.
        const int lineHeight
            = l.title.isEmpty() ? 0 : l.title.height() / static_cast<int>(lines.size());
        for (qsizetype i = 0; i < lines.size(); ++i) {
            const QRect band(l.title.left(), l.title.top() + static_cast<int>(i) * lineHeight,
                             l.title.width(), lineHeight);
            p.drawText(band, Qt::AlignHCenter | Qt::AlignVCenter, lines[i]);
        }
    }

    // Without a plot the painting ends with the title; the legend is left out too, even if the
    // layout holds one.
    if (l.plot.isNull())
        return;

    // The box: the front plane is plotRect(); the axes run along its left and
    // bottom edges, the back wall lies up and right by the depth.
    const int dp = l.depth;
    const int xa = l.plot.left() - 1; // left axis column
    const int ya = l.plot.bottom() + 1; // bottom axis row
    const int xr = l.plot.right() + 1;
    const int yt = l.plot.top() - 1;
    // Both side walls are parallelograms that rise one pixel per pixel to the right. The order of
    // the corners matters, because the outline code below picks them by index.
    const QPolygon leftWall(
        {QPoint(xa, yt), QPoint(xa + dp, yt - dp), QPoint(xa + dp, ya - dp), QPoint(xa, ya)});
    const QPolygon bottomWall(
        {QPoint(xa, ya), QPoint(xa + dp, ya - dp), QPoint(xr + dp, ya - dp), QPoint(xr, ya)});

    // Fills first, over the outline pixels too, so no seam shows between a
    // fill and its outline at any pixel ratio.
    p.setPen(Qt::NoPen);
    if (d->backWall->brushStyle() != Qt::NoBrush)
        p.fillRect(l.back, d->backWall->brush());
    // With no depth both polygons collapse into lines, so there is nothing to fill.
    if (dp > 0) {
        for (const auto &[wall, shape] :
             {std::pair {d->leftWall, &leftWall}, std::pair {d->bottomWall, &bottomWall}}) {
            if (wall->brushStyle() == Qt::NoBrush)
                continue;
            p.setBrush(wall->brush());
            p.drawPolygon(*shape);
        }
        p.setBrush(Qt::NoBrush);
    }

    // Grid: on the back wall, continued across the left and bottom walls.
    p.setPen(hairline(QColor(128, 128, 128), Qt::DotLine));
    // A grid line right beside the box's outline would only thicken it.
    for (double v : l.y.values) {
        // The row belongs to the front plane; the same value on the back wall sits higher by the
        // depth. With row 100 and depth 32 the line climbs the left wall from 100 to 68 and
        // continues along row 68, stopping one pixel short of the outline at either end.
        const int r = l.row(v);
        if (r <= l.plot.top() || r >= l.plot.bottom())
            continue;
        if (dp > 0)
            p.drawLine(xa, r, xa + dp, r - dp);
        p.drawLine(xa + dp + 1, r - dp, xr + dp - 1, r - dp);
    }
    for (double v : l.x.values) {
        const int c = l.column(v);
        if (c <= l.plot.left() || c >= l.plot.right())
            continue;
        if (dp > 0)
            p.drawLine(c, ya, c + dp, ya - dp);
        p.drawLine(c + dp, yt - dp + 1, c + dp, ya - dp - 1);
    }

    // Outlines.
    if (d->backWall->penVisible()) {
        p.setPen(hairline(d->backWall->penColor()));
        p.drawLine(l.back.topLeft(), l.back.topRight());
        p.drawLine(l.back.topRight(), l.back.bottomRight());
        p.drawLine(l.back.topLeft(), l.back.bottomLeft());
        p.drawLine(l.back.bottomLeft(), l.back.bottomRight());
    }
    if (dp > 0 && d->leftWall->penVisible()) {
        p.setPen(hairline(d->leftWall->penColor()));
        p.drawLine(leftWall[0], leftWall[1]);
        p.drawLine(leftWall[1], leftWall[2]);
        p.drawLine(leftWall[2], leftWall[3]);
    }
    // Two edges are left out on purpose: the front one is drawn as the bottom axis, and the
    // slanted left one is shared with the left wall.
    if (dp > 0 && d->bottomWall->penVisible()) {
        p.setPen(hairline(d->bottomWall->penColor()));
        p.drawLine(bottomWall[1], bottomWall[2]);
        p.drawLine(bottomWall[2], bottomWall[3]);
    }

    // Axes, ticks and labels.
    const int lineHeight = fontMetrics().height();
    p.setPen(hairline(text));
    p.drawLine(xa, yt, xa, ya);
    p.drawLine(xa, ya, xr, ya);
    for (qsizetype i = 0; i < l.y.values.size(); ++i) {
        const int r = l.row(l.y.values[i]);
        p.drawLine(xa - kTick, r, xa - 1, r);
        // As tall as one text line and centred on the tick: for a line height of 15 it reaches
        // from r - 7 to r + 7.
        const QRect box(QPoint(l.inner.left(), r - lineHeight / 2),
                        QPoint(xa - kTick - kLabelGap - 1, r - lineHeight / 2 + lineHeight - 1));
        p.drawText(box, Qt::AlignRight | Qt::AlignVCenter, l.y.texts[i]);
    }
    for (qsizetype i = 0; i < l.x.values.size(); ++i) {
        const int c = l.column(l.x.values[i]);
        p.drawLine(c, ya + 1, c, ya + kTick);
        // Centred on the tick, but kept inside the panel at its ends.
        const int width = fontMetrics().horizontalAdvance(l.x.texts[i]);
        // With an inner right edge of 398, a 40-pixel label for column 390 would start at 370 and
        // run over; it starts at 359 instead and ends at 398. The left limit is applied last, so a
        // label wider than the panel keeps its beginning visible.
        const int left
            = std::max(l.inner.left(), std::min(c - width / 2, l.inner.right() + 1 - width));
        const QRect box(left, ya + kTick + kLabelGap + 1, width, lineHeight);
        p.drawText(box, Qt::AlignCenter, l.x.texts[i]);
    }

    // Series, clipped to the plot area.
    const QRectF area = mappingArea(l.plot);
    for (const QPointer<TFastLineSeries> &s : d->series) {
        if (!s)
            continue;
        // Saving and restoring keeps a series' pen, brush and clip from reaching the next series
        // or the legend. Intersecting the clip keeps the one set for the inner area in force.
        p.save();
        p.setClipRect(l.plot, Qt::IntersectClip);
        s->draw(p, PlotView{area, l.x.range.min, l.x.range.max, l.y.range.min, l.y.range.max});
        p.restore();
    }

    // Legend with a shadow, one row per series.
    if (!l.legend.isNull()) {
        p.setPen(Qt::NoPen);
        // The shadow goes first and the white box covers most of it, leaving a strip of kShadow
        // pixels at the right and bottom.
        p.fillRect(l.legend.translated(kShadow, kShadow), pal.color(QPalette::Dark));
        p.fillRect(l.legend, ChartColors::color(ChartColors::Name::clWhite, pal));
        p.setPen(hairline(text));
        p.drawLine(l.legend.topLeft(), l.legend.topRight());
        p.drawLine(l.legend.topRight(), l.legend.bottomRight());
        p.drawLine(l.legend.bottomRight(), l.legend.bottomLeft());
        p.drawLine(l.legend.bottomLeft(), l.legend.topLeft());
        const int swatchHeight = std::max(4, lineHeight / 2);
        for (qsizetype i = 0; i < l.entries.size(); ++i) {
            // Mirrors the height formula in layout(): outline, padding, then one line height per
            // row. For a legend top of 11 and a line height of 15 the rows start at 15 and 30.
            const int rowTop = l.legend.top() + 1 + kLegendPad + static_cast<int>(i) * lineHeight;
            const QRect swatch(l.legend.left() + 1 + kLegendPad,
                               rowTop + (lineHeight - swatchHeight) / 2, kSwatchWidth,
                               swatchHeight);
            p.fillRect(swatch, l.entries[i].color);
            p.setPen(hairline(text));
            p.drawLine(swatch.topLeft(), swatch.topRight());
            p.drawLine(swatch.topRight(), swatch.bottomRight());
            p.drawLine(swatch.bottomRight(), swatch.bottomLeft());
            p.drawLine(swatch.bottomLeft(), swatch.topLeft());
            const QRect label(QPoint(swatch.right() + 1 + kSwatchGap, rowTop),
                              QPoint(l.legend.right() - 1, rowTop + lineHeight - 1));
            p.drawText(label, Qt::AlignLeft | Qt::AlignVCenter, l.entries[i].text);
        }
    }
}

// A repaint is enough, because font metrics and palette colours are read again at that time. The
// base class still receives every event, handled here or not.
void TChart::changeEvent(QEvent *event)
{
    switch (event->type()) {
    case QEvent::FontChange:
    case QEvent::PaletteChange:
    case QEvent::StyleChange:
        update();
        break;
    default:
        break;
    }
    QWidget::changeEvent(event);
}
