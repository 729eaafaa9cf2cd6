#include <fpchart/TChart.h>

#include "layout/ChartColors.h"
#include "layout/ChartLayout.h"
#include "paint/ChartPainter.h"
#include "widget/SeriesName.h"
#include <fpchart/ChartInteraction.h>
#include <fpchart/TChartAxis.h>
#include <fpchart/TChartLegend.h>
#include <fpchart/TChartTitle.h>
#include <fpchart/TChartWall.h>
#include <fpchart/TFastLineSeries.h>

#include <QEvent>
#include <QPainter>
#include <QPointer>
#include <QtDebug>

#include <algorithm>
#include <exception>
#include <optional>

struct TChart::Private
{
    TChartTitle *title = nullptr;
    TChartLegend *legend = nullptr;
    TChartAxis *leftAxis = nullptr;
    TChartAxis *bottomAxis = nullptr;
    TChartWall *backWall = nullptr;
    TChartWall *leftWall = nullptr;
    TChartWall *bottomWall = nullptr;
    QList<QPointer<TFastLineSeries>> series;

    QColor color; // invalid: the palette's button face
    Bevel bevelOuter = Bevel::Raised;
    bool view3D = true;
    int chart3DPercent = 15;
    int marginTop = 4;

    std::optional<ChartLayout> layout; // empty when out of date
    // The series' point revisions the layout was computed for: a series
    // announces new points only on the next event-loop turn, but queries
    // made before then must already see them.
    quint64 layoutRevision = 0;
    quint64 seriesRevision() const;
    ChartInteraction *interaction = nullptr;

    ChartLayoutInput layoutInput(const TChart &chart) const;
    ChartStyle style(const TChart &chart) const;
};

quint64 TChart::Private::seriesRevision() const
{
    quint64 sum = 0;
    for (const QPointer<TFastLineSeries> &s : series) {
        if (s)
            sum += s->revision();
    }
    return sum;
}

ChartLayoutInput TChart::Private::layoutInput(const TChart &chart) const
{
    ChartLayoutInput in;
    in.size = chart.size();
    in.bevelWidth = bevelOuter == Bevel::None ? 0 : 1;
    in.marginTop = marginTop;
    in.titleVisible = title->isVisible();
    in.titleText = title->text();
    in.legendVisible = legend->isVisible();
    in.view3D = view3D;
    in.chart3DPercent = chart3DPercent;
    in.bottom = bottomAxis->rangeSetting();
    in.left = leftAxis->rangeSetting();
    for (const QPointer<TFastLineSeries> &s : series) {
        if (!s)
            continue;
        in.legendEntries.append({s->seriesColor(), seriesName(*s)});
        const TFastLineSeries::Bounds b = s->bounds();
        if (!b.valid)
            continue;
        ChartLayoutInput::Extents &e = in.data;
        e.minX = e.valid ? std::min(e.minX, b.minX) : b.minX;
        e.maxX = e.valid ? std::max(e.maxX, b.maxX) : b.maxX;
        e.minY = e.valid ? std::min(e.minY, b.minY) : b.minY;
        e.maxY = e.valid ? std::max(e.maxY, b.maxY) : b.maxY;
        e.valid = true;
    }
    return in;
}

ChartStyle TChart::Private::style(const TChart &chart) const
{
    using namespace ChartColors;
    const QPalette &pal = chart.palette();
    ChartStyle s;
    s.font = chart.font();
    // A palette panel takes the palette's text; a stored panel colour takes
    // an ink chosen for it.
    s.panel = color.isValid() ? color : ChartColors::color(Name::clBtnFace, pal);
    s.panelText = color.isValid() ? inkOn(s.panel)
                                  : readableOn(ChartColors::color(Name::clBtnText, pal), s.panel);
    switch (bevelOuter) {
    case Bevel::None:
        s.bevel = ChartStyle::Bevel::None;
        break;
    case Bevel::Lowered:
        s.bevel = ChartStyle::Bevel::Lowered;
        break;
    case Bevel::Raised:
        s.bevel = ChartStyle::Bevel::Raised;
        break;
    }
    s.bevelLight = ChartColors::color(Name::clBtnHighlight, pal);
    s.bevelDark = ChartColors::color(Name::clBtnShadow, pal);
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
    s.back = wall(backWall);
    s.left = wall(leftWall);
    s.bottom = wall(bottomWall);
    s.legendFill = ChartColors::color(Name::clWhite, pal);
    s.legendText = inkOn(s.legendFill);
    s.legendShadow = ChartColors::color(Name::clBtnShadow, pal);
    return s;
}

TChart::TChart(QWidget *parent) : QWidget(parent), d(std::make_unique<Private>())
{
    d->title = new TChartTitle(this);
    d->legend = new TChartLegend(this);
    d->leftAxis = new TChartAxis(TChartAxis::Position::Left, this);
    d->bottomAxis = new TChartAxis(TChartAxis::Position::Bottom, this);
    using ChartColors::Name;
    d->backWall = new TChartWall(ChartColors::color(Name::clWhite, palette()), this);
    d->leftWall = new TChartWall(ChartColors::color(Name::clPaleYellow, palette()), this);
    d->bottomWall = new TChartWall(ChartColors::color(Name::clWhite, palette()), this);

    connect(d->title, &TChartTitle::changed, this, &TChart::settingChanged);
    connect(d->legend, &TChartLegend::changed, this, &TChart::settingChanged);
    for (TChartAxis *axis : {d->leftAxis, d->bottomAxis})
        connect(axis, &TChartAxis::changed, this, &TChart::settingChanged);
    for (TChartWall *wall : {d->backWall, d->leftWall, d->bottomWall})
        connect(wall, &TChartWall::changed, this, &TChart::settingChanged);
    d->interaction = new ChartInteraction(this);
}

TChart::~TChart()
{
    // Let the series forget us while our state still exists: QWidget's
    // destructor deletes child series only after ours has run.
    const auto series = d->series;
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

ChartInteraction *TChart::interaction() const
{
    return d->interaction;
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
    return d->title->isVisible();
}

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

QRect TChart::plotRect() const
{
    return chartLayout().plot;
}

QRect TChart::backWallRect() const
{
    return chartLayout().back;
}

QRect TChart::legendRect() const
{
    return chartLayout().legend;
}

int TChart::depth3D() const
{
    return chartLayout().depth;
}

const ChartLayout &TChart::chartLayout() const
{
    // A hidden widget gets its resize event only when shown, so the size is
    // checked here rather than in resizeEvent().
    const quint64 revision = d->seriesRevision();
    if (!d->layout || d->layout->rect.size() != size() || d->layoutRevision != revision) {
        d->layout = computeChartLayout(d->layoutInput(*this), FontTextMetrics(font()));
        d->layoutRevision = revision;
    }
    return *d->layout;
}

void TChart::invalidateLayout()
{
    d->layout.reset();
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
    if (!series || d->series.contains(series))
        return;
    d->series.append(series);
    // update() coalesces: a burst of additions costs one layout and one
    // repaint. The legend shows the object name of a series without title.
    connect(series, &TFastLineSeries::changed, this, &TChart::invalidateLayout);
    connect(series, &QObject::objectNameChanged, this, &TChart::invalidateLayout);
    d->interaction->watchSeries(series);
    connect(series, &QObject::destroyed, this, [this] {
        d->series.removeAll(QPointer<TFastLineSeries>());
        invalidateLayout();
    });
    invalidateLayout();
}

void TChart::detachSeries(TFastLineSeries *series)
{
    if (!series || !d->series.contains(series))
        return;
    d->series.removeAll(series);
    disconnect(series, nullptr, this, nullptr);
    invalidateLayout();
}

void TChart::paintEvent(QPaintEvent *)
{
    // Nothing may unwind into Qt's event dispatch.
    try {
        const QList<TFastLineSeries *> list = seriesList();
        const QList<const TFastLineSeries *> series(list.cbegin(), list.cend());
        QPainter painter(this);
        ChartPainter::paint(painter, chartLayout(), d->style(*this), series);
        d->interaction->paintOverlay(painter);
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
    // from the palette at each paint, so nothing else needs doing here.
    if (event->type() == QEvent::FontChange)
        d->layout.reset();
    QWidget::changeEvent(event);
}
