// SPDX-FileCopyrightText: 2026 The function-plots developers
// SPDX-License-Identifier: MIT

#include <fpchart/ChartInteraction.h>

#include <fpchart/ExportFormats.h>
#include <fpchart/TChartAxis.h>
#include <fpchart/TChartValueList.h>
#include <fpchart/TFastLineSeries.h>

#include "layout/ChartLayout.h"
#include "paint/OverlayPainter.h"
#include "view/HitTest.h"
#include "view/ViewHistory.h"
#include "view/ViewRange.h"
#include "widget/ChartAnnouncer.h"
#include "widget/ChartCommands.h"
#include "widget/ChartContext.h"
#include "widget/ChartInteraction_p.h"
#include "widget/SeriesName.h"
#include "widget/TFastLineSeries_p.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QList>
#include <QMetaMethod>
#include <QMouseEvent>
#include <QToolTip>
#include <QWheelEvent>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <exception>

namespace fpchart {

namespace {

constexpr int kReadoutRadius = 5; // pixels between the cursor and a point it reads
constexpr int kDragThreshold = 3; // pixels a box must span to count as a drag
constexpr double kWheelStep = 0.8; // range factor per wheel notch and per + key
constexpr double kKeyPan = 0.1; // fraction of the plot an arrow key moves
constexpr std::size_t kMaxScan = std::size_t(1) << 20; // points the readout looks at, at most

ChartInteraction::FileNameProvider fileNameProvider = nullptr;

// The provider's answer, when one is set; else the commands ask with their
// own file dialog.
std::optional<QString> askFileName(QWidget *parent, const QString &caption,
                                   const QString &suggested, const QString &filters,
                                   QString *selectedFilter)
{
    if (fileNameProvider)
        return fileNameProvider(parent, caption, suggested, filters, selectedFilter);
    return std::nullopt;
}

QString displayNumber(double value)
{
    QString text = ChartExport::roundTripText(value);
    text.replace(QLatin1Char('-'), QChar(0x2212));
    return text;
}

QString valueName(const TChartValueList *values, const char *fallback)
{
    const QString name = values ? values->name() : QString();
    return name.isEmpty() ? QString::fromLatin1(fallback) : name;
}

} // namespace

/// The event state machine: which drag is under way, what the readout
/// marks, whether the focus frame shows; and the view steps the user's
/// hands lead to.
struct FPCHART_NO_EXPORT ChartInteraction::Private
{
    Private(ChartInteraction &owner, ChartContext &context);

    enum class Drag { None, Band, Pan };

    ChartInteraction &q;
    ChartContext &chart;
    QWidget &widget;
    bool readout = true;
    bool zoom = true;
    bool pan = true;
    bool contextMenu = true;

    Drag drag = Drag::None;
    QPoint pressPos;
    QPoint dragPos;
    PlotView panStart; // the view at the press
    ViewStep panStartStep;
    Qt::Orientations panAxes; // both, or the axis a pan started on

    std::optional<Hit> marked;
    bool focusFrame = false;
    QList<QPointer<TFastLineSeries>> watched;

    ViewHistory history;
    ChartCommands commands;
    ChartAnnouncer announcer;

    QRect plot() const { return chart.layout().plot; }
    Place placeAt(QPoint pos) const { return fpchart::placeAt(chart.layout(), pos); }

    bool handle(QEvent *event);
    bool mousePress(QMouseEvent *event);
    bool mouseMove(QMouseEvent *event);
    bool mouseRelease(QMouseEvent *event);
    bool doubleClick(QMouseEvent *event);
    bool wheel(QWheelEvent *event);
    bool keyPress(QKeyEvent *event);
    bool arrowKey(int key);
    bool zoomKey(double factor);
    bool homeKey();
    bool historyKey(bool forward);
    bool escapeKey();
    bool menuKey();
    bool contextMenuEvent(QContextMenuEvent *event);
    void focusIn(QFocusEvent *event);
    void focusOut();
    void endDrag();

    void setHover(QPointF pos, QPoint globalPos);
    void clearHover();

    /// What the axes show now.
    ViewStep currentStep() const;
    /// The step showing \a view's ranges on \a axes, the others as they are.
    ViewStep along(const PlotView &view, Qt::Orientations axes) const;
    /// A step of the user's: shown and kept in the history.
    void step(const ViewStep &to);
    /// Zooms \a axes by \a factor about the widget point \a centre.
    void zoomAbout(double factor, QPointF centre, Qt::Orientations axes);
};

namespace {

ViewStep stepOf(const PlotView &view)
{
    return {view.x, view.y};
}

/// Shows \a step on \a chart's axes.
void show(ChartContext &chart, const ViewStep &step)
{
    TChartAxis &x = chart.bottomAxis();
    TChartAxis &y = chart.leftAxis();
    if (step.x)
        x.setRange(step.x->min, step.x->max);
    else
        x.setAutomatic(true);
    if (step.y)
        y.setRange(step.y->min, step.y->max);
    else
        y.setAutomatic(true);
}

} // namespace

ChartInteraction::Private::Private(ChartInteraction &owner, ChartContext &context)
    : q(owner), chart(context), widget(context.widget()),
      commands(context,
               {[&owner] { owner.resetView(); }, [&owner] { owner.goBack(); },
                [&owner] { owner.goForward(); }, [&owner] { return owner.canGoBack(); },
                [&owner] { return owner.canGoForward(); }},
               askFileName, nullptr),
      announcer(
          context,
          [&owner] {
              return owner.isSignalConnected(
                  QMetaMethod::fromSignal(&ChartInteraction::descriptionChanged));
          },
          nullptr)
{
}

ChartInteraction::ChartInteraction(ChartContext &chart, QObject *parent)
    : QObject(parent), d(std::make_unique<Private>(*this, chart))
{
    QWidget &widget = chart.widget();
    widget.setMouseTracking(true);
    widget.setFocusPolicy(Qt::StrongFocus);
    widget.installEventFilter(this);
    for (TChartAxis *axis : {&chart.leftAxis(), &chart.bottomAxis()})
        connect(axis, &TChartAxis::changed, this, [this] { d->announcer.schedule(); });
    connect(&d->announcer, &ChartAnnouncer::announced, this, &ChartInteraction::descriptionChanged);
}

ChartInteraction::~ChartInteraction() = default;

bool ChartInteraction::readoutEnabled() const
{
    return d->readout;
}

void ChartInteraction::setReadoutEnabled(bool on)
{
    if (d->readout == on)
        return;
    d->readout = on;
    if (!on)
        d->clearHover();
    Q_EMIT changed();
}

bool ChartInteraction::zoomEnabled() const
{
    return d->zoom;
}

void ChartInteraction::setZoomEnabled(bool on)
{
    if (d->zoom == on)
        return;
    d->zoom = on;
    Q_EMIT changed();
}

bool ChartInteraction::panEnabled() const
{
    return d->pan;
}

void ChartInteraction::setPanEnabled(bool on)
{
    if (d->pan == on)
        return;
    d->pan = on;
    Q_EMIT changed();
}

bool ChartInteraction::contextMenuEnabled() const
{
    return d->contextMenu;
}

void ChartInteraction::setContextMenuEnabled(bool on)
{
    if (d->contextMenu == on)
        return;
    d->contextMenu = on;
    Q_EMIT changed();
}

std::optional<ChartInteraction::Hit> ChartInteraction::hitAt(QPointF pos) const
{
    const ChartLayout &layout = d->chart.layout();
    const QRectF shown = shownArea(layout.plot);
    if (layout.plot.isNull() || !shown.contains(pos))
        return std::nullopt;
    HitQuery query {layout.view(), pos,     kReadoutRadius, kReadoutRadius * kReadoutRadius,
                    shown,         kMaxScan};
    std::optional<Hit> best;
    for (TFastLineSeries *series : d->chart.series()) {
        const bool sortedX = series->xValues()->order() == TChartValueList::loAscending;
        const Points points = SeriesAccess::of(*series).shownPoints();
        if (const std::optional<NearPoint> near = nearestPoint(points, sortedX, query)) {
            best = Hit {series, static_cast<int>(near->index), near->x, near->y};
            query.within = near->distance2;
        }
    }
    return best;
}

std::optional<ChartInteraction::Hit> ChartInteraction::markedPoint() const
{
    const std::optional<Hit> &marked = d->marked;
    if (!marked || !marked->series)
        return std::nullopt;
    const TFastLineSeries &s = *marked->series;
    // The series may have changed since the point was found.
    if (marked->index >= s.count()
        || s.xValue(marked->index) * s.xValues()->multiplier() != marked->x
        || s.yValue(marked->index) * s.yValues()->multiplier() != marked->y)
        return std::nullopt;
    return marked;
}

QString ChartInteraction::readoutText(const Hit &hit)
{
    if (!hit.series)
        return {};
    return seriesName(*hit.series) + QLatin1Char('\n') + valueName(hit.series->xValues(), "X")
        + QStringLiteral(" = ") + displayNumber(hit.x) + QLatin1Char('\n')
        + valueName(hit.series->yValues(), "Y") + QStringLiteral(" = ") + displayNumber(hit.y);
}

void ChartInteraction::resetView()
{
    d->step(ViewStep {});
}

void ChartInteraction::zoomToBox(const QRectF &box)
{
    const ChartLayout &layout = d->chart.layout();
    if (layout.plot.isNull())
        return;
    if (const std::optional<PlotView> view = ViewRange::boxed(layout.view(), box))
        d->step(stepOf(*view));
}

void ChartInteraction::zoomBy(double factor, QPointF centre)
{
    d->zoomAbout(factor, centre, Qt::Horizontal | Qt::Vertical);
}

void ChartInteraction::panBy(QPointF pixels)
{
    if (const std::optional<PlotView> view = ViewRange::pannedBy(d->chart.layout().view(), pixels))
        d->step(stepOf(*view));
}

bool ChartInteraction::canGoBack() const
{
    return d->history.canGoBack(d->currentStep());
}

bool ChartInteraction::canGoForward() const
{
    return d->history.canGoForward(d->currentStep());
}

void ChartInteraction::goBack()
{
    if (const std::optional<ViewStep> to = d->history.back(d->currentStep()))
        show(d->chart, *to);
}

void ChartInteraction::goForward()
{
    if (const std::optional<ViewStep> to = d->history.forward(d->currentStep()))
        show(d->chart, *to);
}

QMenu *ChartInteraction::contextMenu() const
{
    return d->commands.openMenu();
}

void ChartInteraction::openContextMenu(QPoint globalPos)
{
    d->clearHover();
    d->commands.popup(globalPos);
}

bool ChartInteraction::focusFrameShown() const
{
    return d->focusFrame && d->widget.hasFocus();
}

Overlay ChartInteraction::overlay() const
{
    Overlay overlay;
    const QPalette pal = d->widget.palette();
    overlay.highlight = pal.color(QPalette::Highlight);
    if (d->drag == Private::Drag::Band)
        overlay.band = QRect(d->pressPos, d->dragPos).normalized();
    const ChartLayout &layout = d->chart.layout();
    if (const std::optional<Hit> hit = markedPoint(); hit && !layout.plot.isNull()) {
        const PlotView view = layout.view();
        const QPointF at(PixelMap::x(view)(hit->x), PixelMap::y(view)(hit->y));
        if (shownArea(layout.plot).contains(at)) {
            overlay.marker = at;
            overlay.markerColor = hit->series->seriesColor();
            overlay.markerFill = pal.color(QPalette::Base);
        }
    }
    if (focusFrameShown())
        overlay.focusFrame = d->widget.rect().adjusted(2, 2, -3, -3);
    return overlay;
}

void ChartInteraction::watchSeries(TFastLineSeries *series)
{
    d->announcer.schedule();
    d->watched.removeAll(QPointer<TFastLineSeries>());
    if (!series || d->watched.contains(series))
        return;
    d->watched.append(series);
    // Only while the chart draws the series: it may be detached and kept.
    const auto shown = [this, s = QPointer<TFastLineSeries>(series)] {
        return s && d->chart.series().contains(s.data());
    };
    // A refilled series shows its data as the first time, whatever the view.
    connect(series, &TFastLineSeries::cleared, this, [this, shown] {
        if (shown())
            resetView();
    });
    // The series already sends one changed() per event-loop turn, so its
    // points are announced at once; a pending announcement covers them too.
    connect(series, &TFastLineSeries::changed, this, [this, shown] {
        if (shown())
            d->announcer.announceUnlessPending();
    });
    connect(series, &QObject::destroyed, this, [this] { d->announcer.schedule(); });
}

void ChartInteraction::setFileNameProvider(FileNameProvider provider)
{
    fileNameProvider = provider;
}

bool ChartInteraction::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != &d->widget)
        return false;
    // Nothing may unwind into Qt's event dispatch.
    try {
        return d->handle(event);
    } catch (const std::exception &e) {
        qWarning("ChartInteraction: %s", e.what());
    } catch (...) {
        qWarning("ChartInteraction: unknown exception");
    }
    return false;
}

bool ChartInteraction::Private::handle(QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        return mousePress(static_cast<QMouseEvent *>(event));
    case QEvent::MouseMove:
        return mouseMove(static_cast<QMouseEvent *>(event));
    case QEvent::MouseButtonRelease:
        return mouseRelease(static_cast<QMouseEvent *>(event));
    case QEvent::MouseButtonDblClick:
        return doubleClick(static_cast<QMouseEvent *>(event));
    case QEvent::Wheel:
        return wheel(static_cast<QWheelEvent *>(event));
    case QEvent::KeyPress:
        return keyPress(static_cast<QKeyEvent *>(event));
    case QEvent::ContextMenu:
        return contextMenuEvent(static_cast<QContextMenuEvent *>(event));
    case QEvent::FocusIn:
        focusIn(static_cast<QFocusEvent *>(event));
        return false;
    case QEvent::FocusOut:
        focusOut();
        return false;
    case QEvent::Leave:
        clearHover();
        return false;
    case QEvent::Hide:
        clearHover();
        endDrag();
        return false;
    case QEvent::ToolTip:
        return true; // the readout shows its own
    case QEvent::LanguageChange:
        commands.languageChanged();
        return false;
    default:
        return false;
    }
}

bool ChartInteraction::Private::mousePress(QMouseEvent *event)
{
    if (drag != Drag::None)
        return false;
    // The mouse's own back and forward buttons, anywhere on the chart.
    if (event->button() == Qt::BackButton || event->button() == Qt::ForwardButton)
        return historyKey(event->button() == Qt::ForwardButton);
    const QPoint pos = event->position().toPoint();
    const Place place = placeAt(pos);
    if (place == Place::None)
        return false;
    const bool ctrl = event->modifiers().testFlag(Qt::ControlModifier);
    const bool left = event->button() == Qt::LeftButton;
    if (focusFrame) {
        focusFrame = false; // the mouse has taken over
        widget.update();
    }
    if (place == Place::Grid && zoom && left && !ctrl) {
        // A box drawn from the back wall's band starts at the plot's edge.
        drag = Drag::Band;
        pressPos = dragPos = intoPlot(plot(), pos);
        clearHover();
        return true;
    }
    // Over an axis the left button pans too: there is no box to draw there.
    if (pan && (event->button() == Qt::MiddleButton || (left && (ctrl || place != Place::Grid)))) {
        drag = Drag::Pan;
        pressPos = dragPos = pos;
        panStart = chart.layout().view();
        panStartStep = currentStep();
        panAxes = place == Place::BottomAxis ? Qt::Horizontal
            : place == Place::LeftAxis       ? Qt::Vertical
                                             : Qt::Horizontal | Qt::Vertical;
        widget.setCursor(Qt::ClosedHandCursor);
        clearHover();
        return true;
    }
    return false;
}

bool ChartInteraction::Private::mouseMove(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    switch (drag) {
    case Drag::Band: {
        // The band stays inside the plot area.
        const QRect area = plot();
        dragPos = QPoint(std::clamp(pos.x(), area.left(), area.right()),
                         std::clamp(pos.y(), area.top(), area.bottom()));
        widget.update();
        return true;
    }
    case Drag::Pan: {
        // From the ranges at the press, so rounding does not add up; over
        // the plot as it is now.
        const PlotView from {chart.layout().view().area, panStart.x, panStart.y};
        if (const std::optional<PlotView> view
            = ViewRange::pannedBy(from, QPointF(pos - pressPos), panAxes)) {
            ViewStep moved = panStartStep;
            if (panAxes.testFlag(Qt::Horizontal))
                moved.x = view->x;
            if (panAxes.testFlag(Qt::Vertical))
                moved.y = view->y;
            show(chart, moved);
        }
        dragPos = pos;
        return true;
    }
    case Drag::None:
        break;
    }
    if (readout && event->buttons() == Qt::NoButton)
        setHover(event->position(), event->globalPosition().toPoint());
    return false;
}

bool ChartInteraction::Private::mouseRelease(QMouseEvent *event)
{
    const Drag ended = drag;
    if (ended == Drag::None)
        return false;
    const bool bandButton = event->button() == Qt::LeftButton;
    const bool panButton = event->button() == Qt::MiddleButton || event->button() == Qt::LeftButton;
    if ((ended == Drag::Band && !bandButton) || (ended == Drag::Pan && !panButton))
        return true;
    if (ended == Drag::Pan) {
        endDrag();
        widget.unsetCursor();
        return true;
    }
    drag = Drag::None;
    // A box drawn down and to the right, at least the threshold both ways,
    // zooms to it; one drawn up and to the left goes back to the data's own
    // ranges. Along the other diagonal, along one direction only, or short
    // of the threshold either way, letting go changes nothing.
    const QPoint delta = dragPos - pressPos;
    if (delta.x() >= kDragThreshold && delta.y() >= kDragThreshold)
        q.zoomToBox(QRectF(QPointF(pressPos), QPointF(dragPos)));
    else if (delta.x() <= -kDragThreshold && delta.y() <= -kDragThreshold)
        q.resetView();
    widget.update(); // the band goes
    return true;
}

bool ChartInteraction::Private::doubleClick(QMouseEvent *event)
{
    if (!zoom || event->button() != Qt::LeftButton)
        return false;
    const Place place = placeAt(event->position().toPoint());
    if (place == Place::None)
        return false;
    drag = Drag::None;
    widget.unsetCursor();
    // On an axis, that axis alone follows the data again.
    ViewStep to;
    if (place == Place::BottomAxis)
        to.y = currentStep().y;
    else if (place == Place::LeftAxis)
        to.x = currentStep().x;
    step(to);
    return true;
}

bool ChartInteraction::Private::wheel(QWheelEvent *event)
{
    const QPoint pos = event->position().toPoint();
    const Place place = placeAt(pos);
    if (!zoom || place == Place::None)
        return false;
    const QPoint delta = event->angleDelta();
    const int notches = delta.y() != 0 ? delta.y() : delta.x();
    // About the value under the cursor, or the nearest one the plot shows.
    if (notches != 0)
        zoomAbout(std::pow(kWheelStep, notches / 120.0), intoPlot(plot(), pos),
                  place == Place::BottomAxis     ? Qt::Horizontal
                      : place == Place::LeftAxis ? Qt::Vertical
                                                 : Qt::Horizontal | Qt::Vertical);
    event->accept();
    return true;
}

bool ChartInteraction::Private::keyPress(QKeyEvent *event)
{
    // Back and forward as browsers and plotting toolbars have them: Alt with
    // the left and right arrows, Backspace and Shift+Backspace, the keys the
    // platform names for it, and the keyboard's own back and forward keys.
    const int key = event->key();
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (event->matches(QKeySequence::Back) || key == Qt::Key_Back
        || (key == Qt::Key_Left && modifiers == Qt::AltModifier)
        || (key == Qt::Key_Backspace && modifiers == Qt::NoModifier))
        return historyKey(false);
    if (event->matches(QKeySequence::Forward) || key == Qt::Key_Forward
        || (key == Qt::Key_Right && modifiers == Qt::AltModifier)
        || (key == Qt::Key_Backspace && modifiers == Qt::ShiftModifier))
        return historyKey(true);
    switch (key) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
        return arrowKey(event->key());
    case Qt::Key_Plus:
    case Qt::Key_Equal:
        return zoomKey(kWheelStep);
    case Qt::Key_Minus:
    case Qt::Key_Underscore:
        return zoomKey(1 / kWheelStep);
    case Qt::Key_Home:
        return homeKey();
    case Qt::Key_Escape:
        return escapeKey();
    case Qt::Key_Menu:
        return menuKey();
    case Qt::Key_F10:
        return event->modifiers().testFlag(Qt::ShiftModifier) && menuKey();
    default:
        return false;
    }
}

bool ChartInteraction::Private::arrowKey(int key)
{
    const QRect area = plot();
    if (!pan || area.isNull())
        return false;
    // The view moves the arrow's way, so the data moves the other.
    const double dx = kKeyPan * (area.width() - 1);
    const double dy = kKeyPan * (area.height() - 1);
    const QPointF step = key == Qt::Key_Left ? QPointF(dx, 0)
        : key == Qt::Key_Right               ? QPointF(-dx, 0)
        : key == Qt::Key_Up                  ? QPointF(0, dy)
                                             : QPointF(0, -dy);
    q.panBy(step);
    return true;
}

bool ChartInteraction::Private::zoomKey(double factor)
{
    const QRect area = plot();
    if (!zoom || area.isNull())
        return false;
    q.zoomBy(factor, QRectF(area).center());
    return true;
}

bool ChartInteraction::Private::homeKey()
{
    if (!zoom && !pan)
        return false;
    q.resetView();
    return true;
}

bool ChartInteraction::Private::historyKey(bool forward)
{
    if (!zoom && !pan)
        return false;
    // Not in the middle of a drag, whose view is not a step yet.
    if (drag == Drag::None) {
        if (forward)
            q.goForward();
        else
            q.goBack();
    }
    return true;
}

bool ChartInteraction::Private::escapeKey()
{
    if (drag == Drag::None)
        return false;
    endDrag();
    widget.unsetCursor();
    widget.update();
    return true;
}

bool ChartInteraction::Private::menuKey()
{
    if (!contextMenu)
        return false;
    const QRect area = plot();
    q.openContextMenu(widget.mapToGlobal(area.isNull() ? widget.rect().center()
                                                       : QRectF(area).center().toPoint()));
    return true;
}

bool ChartInteraction::Private::contextMenuEvent(QContextMenuEvent *event)
{
    if (!contextMenu)
        return false;
    const QRect area = plot();
    const QPoint at = event->reason() == QContextMenuEvent::Mouse
        ? event->globalPos()
        : widget.mapToGlobal(area.isNull() ? widget.rect().center() : area.center());
    q.openContextMenu(at);
    return true;
}

void ChartInteraction::Private::focusIn(QFocusEvent *event)
{
    const Qt::FocusReason reason = event->reason();
    focusFrame = reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason;
    if (focusFrame)
        widget.update();
}

void ChartInteraction::Private::focusOut()
{
    if (focusFrame) {
        focusFrame = false;
        widget.update();
    }
}

void ChartInteraction::Private::endDrag()
{
    // A pan is one step of the history, from where it started to where it
    // ended, if it moved the view at all; a band not let go of leaves the
    // view as it was.
    if (drag == Drag::Pan) {
        const PlotView now = chart.layout().view();
        if (now.x != panStart.x || now.y != panStart.y)
            history.record(panStartStep, currentStep());
    }
    drag = Drag::None;
}

void ChartInteraction::Private::setHover(QPointF pos, QPoint globalPos)
{
    const std::optional<Hit> hit = q.hitAt(pos);
    if (!hit) {
        clearHover();
        return;
    }
    const std::optional<Hit> before = q.markedPoint();
    if (!before || before->series != hit->series || before->index != hit->index) {
        marked = hit;
        widget.update();
    }
    QToolTip::showText(globalPos, readoutText(*hit), &widget);
}

void ChartInteraction::Private::clearHover()
{
    if (marked) {
        marked.reset();
        widget.update();
    }
    if (QToolTip::isVisible())
        QToolTip::hideText();
}

ViewStep ChartInteraction::Private::currentStep() const
{
    const auto shown = [](const TChartAxis &axis) -> std::optional<Range> {
        if (axis.automatic())
            return std::nullopt;
        return Range {axis.minimum(), axis.maximum()};
    };
    return {shown(chart.bottomAxis()), shown(chart.leftAxis())};
}

ViewStep ChartInteraction::Private::along(const PlotView &view, Qt::Orientations axes) const
{
    ViewStep s = currentStep();
    if (axes.testFlag(Qt::Horizontal))
        s.x = view.x;
    if (axes.testFlag(Qt::Vertical))
        s.y = view.y;
    return s;
}

void ChartInteraction::Private::step(const ViewStep &to)
{
    history.record(currentStep(), to);
    show(chart, to);
}

void ChartInteraction::Private::zoomAbout(double factor, QPointF centre, Qt::Orientations axes)
{
    const ChartLayout &layout = chart.layout();
    if (layout.plot.isNull())
        return;
    if (const std::optional<PlotView> view
        = ViewRange::zoomedAbout(layout.view(), centre, factor, axes))
        step(along(*view, axes));
}

const ViewHistory &InteractionAccess::history(const ChartInteraction &interaction)
{
    return interaction.d->history;
}

} // namespace fpchart
