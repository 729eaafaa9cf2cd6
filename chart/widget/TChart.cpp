// SPDX-FileCopyrightText: 2026 The function-plots developers
// SPDX-License-Identifier: MIT

#include <fpchart/TChart.h>

#include <fpchart/ChartInteraction.h>
#include <fpchart/TChartAxis.h>
#include <fpchart/TChartLegend.h>
#include <fpchart/TChartTitle.h>
#include <fpchart/TChartWall.h>
#include <fpchart/TFastLineSeries.h>

#include "layout/ChartColors.h"
#include "layout/ChartLayout.h"
#include "paint/BackgroundCache.h"
#include "paint/ChartPainter.h"
#include "paint/OverlayPainter.h"
#include "paint/ProgressPainter.h"
#include "widget/ChartAccessible.h"
#include "widget/ChartContext.h"
#include "widget/SeriesName.h"
#include "widget/TChart_p.h"
#include "widget/TFastLineSeries_p.h"

#include <QAccessible>
#include <QBackingStore>
#include <QEvent>
#include <QFontMetrics>
#include <QHash>
#include <QPainter>
#include <QPointer>
#include <QtDebug>

#include <algorithm>
#include <cmath>
#include <exception>
#include <optional>

using namespace fpchart;

namespace {

/// The metrics of the chart's font, remembering each text's width: a zoom
/// step lays the axes out again, and most of the texts it measures on the
/// way it has measured before.
class RememberingTextMetrics final : public TextMetrics
{
public:
    void setFont(const QFont &font)
    {
        if (m_metrics && font == m_font)
            return;
        m_font = font;
        m_metrics.emplace(font);
        m_widths.clear();
    }
    void reset() { m_metrics.reset(); }

    int lineHeight() const override { return m_metrics->height(); }
    int width(const QString &text) const override
    {
        if (const auto it = m_widths.constFind(text); it != m_widths.cend())
            return *it;
        if (m_widths.size() >= kMaxTexts)
            m_widths.clear();
        const int w = m_metrics->horizontalAdvance(text);
        m_widths.insert(text, w);
        return w;
    }

private:
    static constexpr qsizetype kMaxTexts = 4096;
    QFont m_font;
    std::optional<QFontMetrics> m_metrics;
    mutable QHash<QString, int> m_widths;
};

} // namespace

struct FPCHART_NO_EXPORT TChart::Private final : ChartContext
{
    explicit Private(TChart &owner) : q(owner) { }

    TChart &q;
    struct Parts
    {
        TChartTitle *title = nullptr;
        TChartLegend *legend = nullptr;
        TChartAxis *leftAxis = nullptr;
        TChartAxis *bottomAxis = nullptr;
        TChartWall *backWall = nullptr;
        TChartWall *leftWall = nullptr;
        TChartWall *bottomWall = nullptr;
    } parts;
    QList<QPointer<TFastLineSeries>> attached;

    QColor color; // invalid: the palette's button face
    Bevel bevelOuter = Bevel::Raised;
    bool view3D = true;
    int chart3DPercent = 15;
    int marginTop = 4;

    mutable std::optional<ChartLayout> cachedLayout; // empty when out of date
    // The series' point revisions the layout was computed for: a series
    // announces new points only on the next event-loop turn, but queries
    // made before then must already see them.
    mutable quint64 layoutRevision = 0;
    mutable RememberingTextMetrics metrics;
    // What the screen showed behind the series at the last frame.
    BackgroundCache background;
    ChartInteraction *interaction = nullptr;
    // Set while the chart paints its own picture, for export.
    bool pictureOnly = false;

    quint64 seriesRevision() const;
    /// Lets Qt skip painting what lies behind the chart wherever the chart
    /// covers every pixel of its own.
    void updateOpaque();
    ChartLayoutInput layoutInput() const;
    ChartStyle style() const;
    QList<SeriesLine> lines() const;
    /// What the chart shows of its series' sample files.
    FileStatus fileStatus() const;

    // ChartContext
    QWidget &widget() const override { return q; }
    TChartAxis &bottomAxis() const override { return *parts.bottomAxis; }
    TChartAxis &leftAxis() const override { return *parts.leftAxis; }
    const ChartLayout &layout() const override;
    QList<TFastLineSeries *> series() const override;
    QStringList titleText() const override { return parts.title->text(); }
    void renderPicture(QPainter &painter) override;
};

namespace {

QAccessibleInterface *accessibleChart(const QString &className, QObject *object)
{
    if (className == QLatin1String("TChart")) {
        if (auto *chart = qobject_cast<TChart *>(object))
            return new ChartAccessible(chart, ChartAccess::context(*chart));
    }
    return nullptr;
}

void installAccessibility()
{
    static const bool installed = [] {
        QAccessible::installFactory(accessibleChart);
        return true;
    }();
    Q_UNUSED(installed);
}

} // namespace

quint64 TChart::Private::seriesRevision() const
{
    quint64 sum = 0;
    for (const QPointer<TFastLineSeries> &s : attached) {
        if (s)
            sum += s->revision();
    }
    return sum;
}

void TChart::Private::updateOpaque()
{
    // The panel covers the whole widget, unless it lets the parent show
    // through or, at a fractional pixel ratio, leaves a fringe of device
    // pixels at the widget's edges to the parent.
    const double ratio = q.devicePixelRatioF();
    const QColor panel
        = color.isValid() ? color : ChartColors::color(ChartColors::Name::clBtnFace, q.palette());
    const bool opaque = ratio == std::floor(ratio) && panel.alpha() == 255;
    if (q.testAttribute(Qt::WA_OpaquePaintEvent) != opaque)
        q.setAttribute(Qt::WA_OpaquePaintEvent, opaque);
}

ChartLayoutInput TChart::Private::layoutInput() const
{
    ChartLayoutInput in;
    in.size = q.size();
    in.bevelWidth = bevelOuter == Bevel::None ? 0 : 1;
    in.marginTop = marginTop;
    in.titleVisible = parts.title->isVisible();
    in.titleText = parts.title->text();
    in.legendVisible = parts.legend->isVisible();
    in.view3D = view3D;
    in.chart3DPercent = chart3DPercent;
    in.bottom = parts.bottomAxis->setting();
    in.left = parts.leftAxis->setting();
    for (const QPointer<TFastLineSeries> &s : attached) {
        if (!s)
            continue;
        in.legendEntries.append({s->seriesColor(), seriesName(*s)});
        const Extents b = s->bounds();
        if (!b.valid)
            continue;
        Extents &e = in.data;
        e.x.min = e.valid ? std::min(e.x.min, b.x.min) : b.x.min;
        e.x.max = e.valid ? std::max(e.x.max, b.x.max) : b.x.max;
        e.y.min = e.valid ? std::min(e.y.min, b.y.min) : b.y.min;
        e.y.max = e.valid ? std::max(e.y.max, b.y.max) : b.y.max;
        e.valid = true;
    }
    return in;
}

ChartStyle TChart::Private::style() const
{
    using namespace ChartColors;
    const QPalette &pal = q.palette();
    ChartStyle s;
    s.font = q.font();
    // A palette panel takes the palette's text; a panel colour of its own
    // takes an ink chosen for it.
    s.panel = color.isValid() ? color : ChartColors::color(Name::clBtnFace, pal);
    s.panelText = color.isValid() ? inkOn(s.panel)
                                  : readableOn(ChartColors::color(Name::clBtnText, pal), s.panel);
    // Raised lights the top and left edges, lowered the bottom and right.
    const QColor light = ChartColors::color(Name::clBtnHighlight, pal);
    const QColor dark = ChartColors::color(Name::clBtnShadow, pal);
    s.bevel = bevelOuter != Bevel::None;
    s.bevelTopLeft = bevelOuter == Bevel::Raised ? light : dark;
    s.bevelBottomRight = bevelOuter == Bevel::Raised ? dark : light;
    const auto wall = [&](const TChartWall *w) {
        ChartStyle::Wall out;
        out.fill = w->brush();
        const bool clear = w->brushStyle() == Qt::NoBrush;
        const QColor surface = clear ? s.panel : w->color();
        const QColor ink = clear ? s.panelText : inkOn(surface);
        out.outlined = w->penVisible();
        out.outline = w->penColor().isValid() ? w->penColor() : ink;
        out.grid = gridOn(surface);
        return out;
    };
    s.back = wall(parts.backWall);
    s.left = wall(parts.leftWall);
    s.bottom = wall(parts.bottomWall);
    s.legendFill = ChartColors::color(Name::clWhite, pal);
    s.legendText = inkOn(s.legendFill);
    s.legendShadow = ChartColors::color(Name::clBtnShadow, pal);
    return s;
}

QList<SeriesLine> TChart::Private::lines() const
{
    QList<SeriesLine> list;
    for (const QPointer<TFastLineSeries> &s : attached) {
        if (s) {
            const auto &series = SeriesAccess::of(*s);
            list.append({series.shownPoints(), series.linePen});
        }
    }
    return list;
}

const ChartLayout &TChart::Private::layout() const
{
    // A hidden widget gets its resize event only when shown, so the size is
    // checked here rather than in resizeEvent().
    const quint64 revision = seriesRevision();
    if (!cachedLayout || cachedLayout->rect.size() != q.size() || layoutRevision != revision) {
        metrics.setFont(q.font());
        cachedLayout = computeChartLayout(layoutInput(), metrics);
        layoutRevision = revision;
    }
    return *cachedLayout;
}

QList<TFastLineSeries *> TChart::Private::series() const
{
    QList<TFastLineSeries *> list;
    for (const QPointer<TFastLineSeries> &s : attached) {
        if (s)
            list.append(s.data());
    }
    return list;
}

void TChart::Private::renderPicture(QPainter &painter)
{
    struct Guard
    {
        bool &flag;
        explicit Guard(bool &f) : flag(f) { flag = true; }
        ~Guard() { flag = false; }
        Guard(const Guard &) = delete;
        Guard &operator=(const Guard &) = delete;
    } guard(pictureOnly);
    q.render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
}

ChartContext &ChartAccess::context(TChart &chart)
{
    return *chart.d;
}

const ChartContext &ChartAccess::context(const TChart &chart)
{
    return *chart.d;
}

const ChartLayout &ChartAccess::layout(const TChart &chart)
{
    return chart.d->layout();
}

TChart::TChart(QWidget *parent) : QWidget(parent), d(std::make_unique<Private>(*this))
{
    Private::Parts &p = d->parts;
    p.title = new TChartTitle(this);
    p.legend = new TChartLegend(this);
    p.leftAxis = new TChartAxis(TChartAxis::Position::Left, *d, this);
    p.bottomAxis = new TChartAxis(TChartAxis::Position::Bottom, *d, this);
    using ChartColors::Name;
    p.backWall = new TChartWall(ChartColors::color(Name::clWhite, palette()), this);
    p.leftWall = new TChartWall(ChartColors::color(Name::clPaleYellow, palette()), this);
    p.bottomWall = new TChartWall(ChartColors::color(Name::clWhite, palette()), this);

    connect(p.title, &TChartTitle::changed, this, &TChart::settingChanged);
    connect(p.legend, &TChartLegend::changed, this, &TChart::settingChanged);
    for (TChartAxis *axis : {p.leftAxis, p.bottomAxis})
        connect(axis, &TChartAxis::changed, this, &TChart::settingChanged);
    for (TChartWall *wall : {p.backWall, p.leftWall, p.bottomWall})
        connect(wall, &TChartWall::changed, this, &TChart::settingChanged);
    installAccessibility();
    d->interaction = new ChartInteraction(*d, this);
}

TChart::~TChart()
{
    // Let the series forget us while our state still exists: QWidget's
    // destructor deletes child series only after ours has run.
    const auto series = d->attached;
    for (const QPointer<TFastLineSeries> &s : series) {
        if (s)
            s->setParentChart(nullptr);
    }
}

TChartTitle *TChart::title() const
{
    return d->parts.title;
}

TChartLegend *TChart::legend() const
{
    return d->parts.legend;
}

TChartAxis *TChart::leftAxis() const
{
    return d->parts.leftAxis;
}

TChartAxis *TChart::bottomAxis() const
{
    return d->parts.bottomAxis;
}

TChartWall *TChart::backWall() const
{
    return d->parts.backWall;
}

TChartWall *TChart::leftWall() const
{
    return d->parts.leftWall;
}

TChartWall *TChart::bottomWall() const
{
    return d->parts.bottomWall;
}

ChartInteraction *TChart::interaction() const
{
    return d->interaction;
}

QList<TFastLineSeries *> TChart::seriesList() const
{
    return d->series();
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
    d->updateOpaque();
    settingChanged();
}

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
    settingChanged();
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
    settingChanged();
}

int TChart::chart3DPercent() const
{
    return d->chart3DPercent;
}

void TChart::setChart3DPercent(int percent)
{
    percent = std::clamp(percent, 0, 100);
    if (d->chart3DPercent == percent)
        return;
    d->chart3DPercent = percent;
    settingChanged();
}

int TChart::marginTop() const
{
    return d->marginTop;
}

void TChart::setMarginTop(int percent)
{
    percent = std::clamp(percent, 0, 100);
    if (d->marginTop == percent)
        return;
    d->marginTop = percent;
    settingChanged();
}

bool TChart::titleVisible() const
{
    return d->parts.title->isVisible();
}

void TChart::setTitleVisible(bool visible)
{
    d->parts.title->setVisible(visible);
}

QStringList TChart::titleText() const
{
    return d->parts.title->text();
}

void TChart::setTitleText(const QStringList &lines)
{
    d->parts.title->setText(lines);
}

bool TChart::legendVisible() const
{
    return d->parts.legend->isVisible();
}

void TChart::setLegendVisible(bool visible)
{
    d->parts.legend->setVisible(visible);
}

int TChart::bottomAxisLabelsSeparation() const
{
    return d->parts.bottomAxis->labelsSeparation();
}

void TChart::setBottomAxisLabelsSeparation(int percent)
{
    d->parts.bottomAxis->setLabelsSeparation(percent);
}

QColor TChart::backWallBrushColor() const
{
    return d->parts.backWall->color();
}

void TChart::setBackWallBrushColor(const QColor &color)
{
    d->parts.backWall->setColor(color);
}

Qt::BrushStyle TChart::backWallBrushStyle() const
{
    return d->parts.backWall->brushStyle();
}

void TChart::setBackWallBrushStyle(Qt::BrushStyle style)
{
    d->parts.backWall->setBrushStyle(style);
}

QColor TChart::leftWallColor() const
{
    return d->parts.leftWall->color();
}

void TChart::setLeftWallColor(const QColor &color)
{
    d->parts.leftWall->setColor(color);
}

bool TChart::leftWallPenVisible() const
{
    return d->parts.leftWall->penVisible();
}

void TChart::setLeftWallPenVisible(bool visible)
{
    d->parts.leftWall->setPenVisible(visible);
}

QRect TChart::plotRect() const
{
    return d->layout().plot;
}

QRect TChart::backWallRect() const
{
    return d->layout().back;
}

QRect TChart::legendRect() const
{
    return d->layout().legend;
}

int TChart::depth3D() const
{
    return d->layout().depth;
}

void TChart::invalidateLayout()
{
    d->cachedLayout.reset();
    update();
}

void TChart::settingChanged()
{
    invalidateLayout();
    Q_EMIT changed();
}

QSize TChart::sizeHint() const
{
    return {400, 250};
}

QSize TChart::minimumSizeHint() const
{
    return {120, 90};
}

void TChart::attachSeries(TFastLineSeries *series)
{
    if (!series || d->attached.contains(series))
        return;
    d->attached.append(series);
    // update() coalesces: a burst of additions costs one layout and one
    // repaint. The legend shows the object name of a series without title.
    connect(series, &TFastLineSeries::changed, this, &TChart::invalidateLayout);
    connect(series, &QObject::objectNameChanged, this, &TChart::invalidateLayout);
    d->interaction->watchSeries(series);
    // A series that dies is gone for every QPointer by the time this comes.
    connect(series, &QObject::destroyed, this, [this] {
        d->attached.removeAll(QPointer<TFastLineSeries>());
        invalidateLayout();
    });
    invalidateLayout();
}

void TChart::detachSeries(TFastLineSeries *series)
{
    if (!series || !d->attached.contains(series))
        return;
    d->attached.removeAll(series);
    disconnect(series, nullptr, this, nullptr);
    invalidateLayout();
}

// The series' end of attaching: the chart keeps the list, so this lives with
// it, and the series itself needs to know nothing of charts.
void TFastLineSeries::setParentChart(TChart *chart)
{
    TChart *current = parentChart();
    if (chart == current)
        return;
    if (current)
        current->detachSeries(this);
    d->chartObject = chart;
    d->chart = chart;
    if (chart)
        chart->attachSeries(this);
}

FileStatus TChart::Private::fileStatus() const
{
    FileStatus status;
    for (const QPointer<TFastLineSeries> &s : attached) {
        if (!s)
            continue;
        const auto &series = SeriesAccess::of(*s);
        if (series.fileLoading())
            status.progress = std::min(status.progress.value_or(1.0), series.fileProgress());
        if (!series.points.file())
            continue;
        if (!series.error.isEmpty())
            status.messages.append(series.error);
    }
    const QPalette &pal = q.palette();
    status.bar = pal.color(QPalette::Highlight);
    status.text = ChartColors::readableOn(pal.color(QPalette::Text), parts.backWall->color());
    status.font = q.font();
    return status;
}

void TChart::paintEvent(QPaintEvent *)
{
    // Nothing may unwind into Qt's event dispatch.
    try {
        // A sample file is checked, and what its summary finished taken in,
        // before each frame.
        for (const QPointer<TFastLineSeries> &s : d->attached) {
            if (s)
                SeriesAccess::of(*s).refreshFile(*s);
        }
        QPainter painter(this);
        const ChartLayout &layout = d->layout();
        const ChartStyle style = d->style();
        if (d->pictureOnly) {
            ChartPainter::paint(painter, layout, style, d->lines());
            paintFileStatus(painter, layout.plot, d->fileStatus());
            return;
        }
        // The screen may have changed under the chart.
        const bool wasOpaque = testAttribute(Qt::WA_OpaquePaintEvent);
        d->updateOpaque();
        if (wasOpaque && !testAttribute(Qt::WA_OpaquePaintEvent))
            update(); // once more, over what the parent paints at the edges
        // The background is put back from the last frame where it is the
        // same, so a frame costs little more than its series.
        const bool legendFirst = ChartPainter::legendClearOfSeries(layout);
        QBackingStore *store = backingStore();
        d->background.paint(painter, store ? store->paintDevice() : nullptr, layout, style,
                            legendFirst);
        ChartPainter::paintSeries(painter, layout, d->lines());
        if (!legendFirst)
            ChartPainter::paintLegend(painter, layout, style);
        paintFileStatus(painter, layout.plot, d->fileStatus());
        paintOverlay(painter, d->interaction->overlay());
    } catch (const std::exception &e) {
        qWarning("TChart: painting failed: %s", e.what());
    } catch (...) {
        qWarning("TChart: painting failed");
    }
}

void TChart::changeEvent(QEvent *event)
{
    // The layout measures text, so a new font makes it stale; QWidget itself
    // repaints on font, style and palette changes, and colours are taken
    // from the palette at each paint. A palette may make the panel
    // translucent, and then what lies behind it must be painted again.
    if (event->type() == QEvent::FontChange) {
        d->cachedLayout.reset();
        d->metrics.reset();
    }
    if (event->type() == QEvent::PaletteChange)
        d->updateOpaque();
    QWidget::changeEvent(event);
}
