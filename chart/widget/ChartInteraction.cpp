#include <fpchart/ChartInteraction.h>

#include "layout/AxisTicks.h"
#include "widget/ChartAccessible.h"
#include "widget/SeriesName.h"
#include <fpchart/ChartExport.h>
#include <fpchart/TChart.h>
#include <fpchart/TChartAxis.h>
#include <fpchart/TChartValueList.h>
#include <fpchart/TFastLineSeries.h>

#include <QAccessible>
#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QToolTip>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>

namespace {

constexpr double kMax = std::numeric_limits<double>::max();
constexpr int kReadoutRadius = 5; // pixels between the cursor and a point it reads
constexpr int kDragThreshold = 3; // pixels a box must span to count as a drag
constexpr double kWheelStep = 0.8; // range factor per wheel notch and per + key
constexpr double kKeyPan = 0.1; // fraction of the plot an arrow key moves
constexpr qsizetype kMaxScan = 1 << 20; // points the readout looks at, at most

ChartInteraction::FileNameProvider fileNameProvider = nullptr;

// A continuous map from an axis' values to widget coordinates, taken once so
// that searching many points maps each with a multiplication and an addition.
struct AxisMap
{
    explicit AxisMap(const TChartAxis &axis)
        : min(axis.minimum()), max(axis.maximum()), p0(axis.mapToPixel(min)),
          p1(axis.mapToPixel(max))
    {
    }
    double map(double value) const { return p0 + AxisTicks::fraction(value, min, max) * (p1 - p0); }

    double min;
    double max;
    double p0;
    double p1;
};

// The narrowest range worth showing near these values: a few ulps of the
// larger end, and never so narrow that halves of it would be subnormal.
double minimumSpan(double lo, double hi)
{
    const double magnitude = std::max(std::abs(lo), std::abs(hi));
    const double ulp = magnitude < kMax ? std::nextafter(magnitude, kMax) - magnitude
                                        : magnitude - std::nextafter(magnitude, 0.0);
    return std::max(16 * ulp, 16 * std::numeric_limits<double>::min());
}

struct Span
{
    double lo;
    double hi;
};

// Keeps both ends of a range given in halves within the doubles, moving it
// back inside when \a keepWidth (a pan) or cutting it (a zoom out).
Span finiteFromHalves(double lo2, double hi2, bool keepWidth)
{
    if (keepWidth) {
        if (lo2 < -kMax / 2) {
            hi2 += -kMax / 2 - lo2;
            lo2 = -kMax / 2;
        }
        if (hi2 > kMax / 2) {
            lo2 -= hi2 - kMax / 2;
            hi2 = kMax / 2;
        }
    }
    lo2 = std::clamp(lo2, -kMax / 2, kMax / 2);
    hi2 = std::clamp(hi2, -kMax / 2, kMax / 2);
    return {2 * lo2, 2 * hi2};
}

// [lo, hi] moved by \a fraction of its width towards lower values.
Span shifted(Span s, double fraction)
{
    const double half = s.hi / 2 - s.lo / 2;
    return finiteFromHalves(s.lo / 2 - fraction * half, s.hi / 2 - fraction * half, true);
}

// [lo, hi] scaled by \a factor about \a anchor; at the narrow end it stops
// at minimumSpan().
Span scaled(Span s, double anchor, double factor)
{
    const Span out = finiteFromHalves(anchor / 2 - (anchor / 2 - s.lo / 2) * factor,
                                      anchor / 2 + (s.hi / 2 - anchor / 2) * factor, false);
    const double narrowest = minimumSpan(out.lo, out.hi);
    if (out.hi / 2 - out.lo / 2 >= narrowest / 2)
        return out;
    if (s.hi / 2 - s.lo / 2 <= narrowest / 2 * (1 + 1e-9))
        return s; // already as narrow as it goes
    return finiteFromHalves(anchor / 2 - narrowest / 4, anchor / 2 + narrowest / 4, true);
}

// A range of at least minimumSpan() around the middle of [lo, hi].
Span atLeastMinimum(double lo, double hi)
{
    const double narrowest = minimumSpan(lo, hi);
    if (hi / 2 - lo / 2 >= narrowest / 2)
        return {lo, hi};
    const double middle = lo / 2 + hi / 2;
    return finiteFromHalves(middle / 2 - narrowest / 4, middle / 2 + narrowest / 4, true);
}

// Where a point of a series shows: the plot's pixels, whole. The readout
// finds only points there, and the marker is drawn only there.
QRectF shownArea(const QRect &plot)
{
    return QRectF(plot).adjusted(-0.5, -0.5, 0.5, 0.5);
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

QPen hairline(const QColor &color)
{
    QPen pen(color, 1);
    pen.setCosmetic(true);
    return pen;
}

} // namespace

ChartInteraction::ChartInteraction(TChart *chart) : QObject(chart), m_chart(chart)
{
    ChartAccessible::install();
    chart->setMouseTracking(true);
    chart->setFocusPolicy(Qt::StrongFocus);
    chart->installEventFilter(this);
    for (TChartAxis *axis : {chart->leftAxis(), chart->bottomAxis()})
        connect(axis, &TChartAxis::changed, this, &ChartInteraction::scheduleDescription);
}

ChartInteraction::~ChartInteraction()
{
    delete m_menu;
}

bool ChartInteraction::readoutEnabled() const
{
    return m_readout;
}

void ChartInteraction::setReadoutEnabled(bool on)
{
    if (m_readout == on)
        return;
    m_readout = on;
    if (!on)
        clearHover();
    Q_EMIT changed();
}

bool ChartInteraction::zoomEnabled() const
{
    return m_zoom;
}

void ChartInteraction::setZoomEnabled(bool on)
{
    if (m_zoom == on)
        return;
    m_zoom = on;
    Q_EMIT changed();
}

bool ChartInteraction::panEnabled() const
{
    return m_pan;
}

void ChartInteraction::setPanEnabled(bool on)
{
    if (m_pan == on)
        return;
    m_pan = on;
    Q_EMIT changed();
}

bool ChartInteraction::contextMenuEnabled() const
{
    return m_contextMenu;
}

void ChartInteraction::setContextMenuEnabled(bool on)
{
    if (m_contextMenu == on)
        return;
    m_contextMenu = on;
    Q_EMIT changed();
}

std::optional<ChartInteraction::Hit> ChartInteraction::hitAt(QPointF pos) const
{
    const QRect plot = m_chart->plotRect();
    const QRectF visible = shownArea(plot);
    if (plot.isNull() || !visible.contains(pos))
        return std::nullopt;
    const TChartAxis &xAxis = *m_chart->bottomAxis();
    const AxisMap xMap(xAxis);
    const AxisMap yMap(*m_chart->leftAxis());

    std::optional<Hit> best;
    double bestDistance = kReadoutRadius * kReadoutRadius;
    for (TFastLineSeries *series : m_chart->seriesList()) {
        const int n = series->count();
        // Points are drawn scaled by their lists' multipliers.
        const double mx = series->xValues()->multiplier();
        const double my = series->yValues()->multiplier();
        int first = 0;
        int last = n;
        if (series->xValues()->order() == TChartValueList::loAscending && mx > 0) {
            // Only points within the radius in X can be near.
            const double x0 = xAxis.mapFromPixel(pos.x() - kReadoutRadius);
            const double x1 = xAxis.mapFromPixel(pos.x() + kReadoutRadius);
            const auto lowerBound = [&](double value, bool inclusive) {
                int lo = 0;
                int hi = n;
                while (lo < hi) {
                    const int mid = lo + (hi - lo) / 2;
                    const double x = series->xValue(mid) * mx;
                    if (inclusive ? x < value : x <= value)
                        lo = mid + 1;
                    else
                        hi = mid;
                }
                return lo;
            };
            first = lowerBound(std::min(x0, x1), true);
            last = lowerBound(std::max(x0, x1), false);
        }
        last = static_cast<int>(std::min<qsizetype>(last, first + kMaxScan));
        for (int i = first; i < last; ++i) {
            const double x = series->xValue(i) * mx;
            const double y = series->yValue(i) * my;
            if (!std::isfinite(x) || !std::isfinite(y))
                continue;
            const QPointF at(xMap.map(x), yMap.map(y));
            if (!visible.contains(at))
                continue;
            const double dx = at.x() - pos.x();
            const double dy = at.y() - pos.y();
            const double distance = dx * dx + dy * dy;
            if (distance <= bestDistance) {
                bestDistance = distance;
                best = Hit {series, i, x, y};
            }
        }
    }
    return best;
}

std::optional<ChartInteraction::Hit> ChartInteraction::markedPoint() const
{
    if (!m_marked || !m_marked->series)
        return std::nullopt;
    const TFastLineSeries &s = *m_marked->series;
    // The series may have changed since the point was found.
    if (m_marked->index >= s.count()
        || s.xValue(m_marked->index) * s.xValues()->multiplier() != m_marked->x
        || s.yValue(m_marked->index) * s.yValues()->multiplier() != m_marked->y)
        return std::nullopt;
    return m_marked;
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
    m_chart->bottomAxis()->setAutomatic(true);
    m_chart->leftAxis()->setAutomatic(true);
}

void ChartInteraction::zoomToBox(const QRectF &box)
{
    const QRectF b = box.normalized();
    const TChartAxis &x = *m_chart->bottomAxis();
    const TChartAxis &y = *m_chart->leftAxis();
    const Span xs = atLeastMinimum(x.mapFromPixel(b.left()), x.mapFromPixel(b.right()));
    const Span ys = atLeastMinimum(y.mapFromPixel(b.bottom()), y.mapFromPixel(b.top()));
    setRanges(xs.lo, xs.hi, ys.lo, ys.hi);
}

void ChartInteraction::zoomBy(double factor, QPointF centre)
{
    if (!(factor > 0) || !std::isfinite(factor))
        return;
    const TChartAxis &x = *m_chart->bottomAxis();
    const TChartAxis &y = *m_chart->leftAxis();
    const Span xs = scaled({x.minimum(), x.maximum()}, x.mapFromPixel(centre.x()), factor);
    const Span ys = scaled({y.minimum(), y.maximum()}, y.mapFromPixel(centre.y()), factor);
    setRanges(xs.lo, xs.hi, ys.lo, ys.hi);
}

void ChartInteraction::panBy(QPointF pixels)
{
    const TChartAxis &x = *m_chart->bottomAxis();
    const TChartAxis &y = *m_chart->leftAxis();
    panFrom({x.minimum(), x.maximum(), y.minimum(), y.maximum()}, pixels);
}

void ChartInteraction::panFrom(const std::array<double, 4> &ranges, QPointF pixels)
{
    const QRect plot = m_chart->plotRect();
    if (plot.width() < 2 || plot.height() < 2)
        return;
    // The data follows the mouse: right moves the range down, so does up.
    const Span xs = shifted({ranges[0], ranges[1]}, pixels.x() / (plot.width() - 1));
    const Span ys = shifted({ranges[2], ranges[3]}, -pixels.y() / (plot.height() - 1));
    setRanges(xs.lo, xs.hi, ys.lo, ys.hi);
}

void ChartInteraction::setRanges(double x0, double x1, double y0, double y1)
{
    if (!(std::isfinite(x0) && std::isfinite(x1) && x0 < x1 && std::isfinite(y0)
          && std::isfinite(y1) && y0 < y1))
        return;
    m_chart->bottomAxis()->setRange(x0, x1);
    m_chart->leftAxis()->setRange(y0, y1);
}

QMenu *ChartInteraction::contextMenu() const
{
    return m_menu && m_menu->isVisible() ? m_menu.data() : nullptr;
}

void ChartInteraction::openContextMenu(QPoint globalPos)
{
    if (!m_menu) {
        // A window of its own; the chart deletes it with itself.
        m_menu = new QMenu(m_chart);
        m_menu->setObjectName(QStringLiteral("chartContextMenu"));
        const auto add = [this](const QString &text, auto slot) {
            QAction *action = m_menu->addAction(text);
            // A failing command must not unwind through the menu's signal.
            connect(action, &QAction::triggered, this, [slot] {
                try {
                    slot();
                } catch (const std::exception &e) {
                    qWarning("ChartInteraction: %s", e.what());
                } catch (...) {
                    qWarning("ChartInteraction: unknown exception");
                }
            });
        };
        add(tr("Reset zoom"), [this] { resetView(); });
        m_menu->addSeparator();
        add(tr("Copy image"), [this] {
            QGuiApplication::clipboard()->setImage(
                ChartExport::image(*m_chart, m_chart->devicePixelRatioF()));
        });
        add(tr("Save image…"), [this] { saveImage(); });
        m_menu->addSeparator();
        add(tr("Copy data"), [this] {
            QGuiApplication::clipboard()->setText(
                ChartExport::dataText(*m_chart, QLatin1Char('\t')));
        });
        add(tr("Save data…"), [this] { saveData(); });
        m_menu->addSeparator();
        add(tr("Print…"), [this] { print(); });
    }
    clearHover();
    m_menu->popup(globalPos);
}

bool ChartInteraction::focusFrameShown() const
{
    return m_focusFrame && m_chart->hasFocus();
}

void ChartInteraction::paintOverlay(QPainter &painter) const
{
    if (m_overlaySuppressed)
        return;
    painter.save();
    painter.setClipping(false);
    const QPalette pal = m_chart->palette();
    const QRect plot = m_chart->plotRect();

    if (m_drag == Drag::Band) {
        const QRect band = QRect(m_pressPos, m_dragPos).normalized();
        QColor fill = pal.color(QPalette::Highlight);
        fill.setAlpha(48);
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.fillRect(band, fill);
        painter.setPen(hairline(pal.color(QPalette::Highlight)));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(band.adjusted(0, 0, -1, -1));
    }

    if (const std::optional<Hit> hit = markedPoint(); hit && !plot.isNull()) {
        const QPointF at(AxisMap(*m_chart->bottomAxis()).map(hit->x),
                         AxisMap(*m_chart->leftAxis()).map(hit->y));
        if (shownArea(plot).contains(at)) {
            painter.setRenderHint(QPainter::Antialiasing, true);
            QPen pen(hit->series->seriesColor(), 2);
            painter.setPen(pen);
            painter.setBrush(pal.color(QPalette::Base));
            painter.drawEllipse(at, 4.0, 4.0);
        }
    }

    if (focusFrameShown()) {
        // A frame of the highlight colour just inside the bevel; the style's
        // own focus rectangle may tint the whole panel.
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setPen(hairline(pal.color(QPalette::Highlight)));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(m_chart->rect().adjusted(2, 2, -3, -3));
    }
    painter.restore();
}

void ChartInteraction::setOverlaySuppressed(bool suppressed)
{
    m_overlaySuppressed = suppressed;
}

void ChartInteraction::watchSeries(TFastLineSeries *series)
{
    scheduleDescription();
    m_watched.removeAll(QPointer<TFastLineSeries>());
    if (!series || m_watched.contains(series))
        return;
    m_watched.append(series);
    // Only while the chart draws the series: it may be detached and kept.
    const auto shown = [this, s = QPointer<TFastLineSeries>(series)] {
        return s && m_chart->seriesList().contains(s.data());
    };
    // A refilled series shows its data as the first time, whatever the view.
    connect(series, &TFastLineSeries::cleared, this, [this, shown] {
        if (shown())
            resetView();
    });
    // The series already sends one changed() per event-loop turn, so its
    // points are announced at once; a pending announcement covers them too.
    connect(series, &TFastLineSeries::changed, this, [this, shown] {
        if (shown() && !m_descriptionPending)
            announceDescription();
    });
    connect(series, &QObject::destroyed, this, &ChartInteraction::scheduleDescription);
}

void ChartInteraction::setFileNameProvider(FileNameProvider provider)
{
    fileNameProvider = provider;
}

bool ChartInteraction::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_chart)
        return false;
    // Nothing may unwind into Qt's event dispatch.
    try {
        return handleEvent(event);
    } catch (const std::exception &e) {
        qWarning("ChartInteraction: %s", e.what());
    } catch (...) {
        qWarning("ChartInteraction: unknown exception");
    }
    return false;
}

bool ChartInteraction::handleEvent(QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        return mousePress(static_cast<QMouseEvent *>(event));
    case QEvent::MouseMove:
        return mouseMove(static_cast<QMouseEvent *>(event));
    case QEvent::MouseButtonRelease:
        return mouseRelease(static_cast<QMouseEvent *>(event));
    case QEvent::MouseButtonDblClick: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (m_zoom && mouse->button() == Qt::LeftButton
            && m_chart->plotRect().contains(mouse->position().toPoint())) {
            m_drag = Drag::None;
            resetView();
            return true;
        }
        return false;
    }
    case QEvent::Wheel:
        return wheel(static_cast<QWheelEvent *>(event));
    case QEvent::KeyPress:
        return keyPress(static_cast<QKeyEvent *>(event));
    case QEvent::ContextMenu: {
        if (!m_contextMenu)
            return false;
        auto *menuEvent = static_cast<QContextMenuEvent *>(event);
        const QRect plot = m_chart->plotRect();
        const QPoint at = menuEvent->reason() == QContextMenuEvent::Mouse
            ? menuEvent->globalPos()
            : m_chart->mapToGlobal(plot.isNull() ? m_chart->rect().center() : plot.center());
        openContextMenu(at);
        return true;
    }
    case QEvent::FocusIn: {
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        m_focusFrame = reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason;
        if (m_focusFrame)
            m_chart->update();
        return false;
    }
    case QEvent::FocusOut:
        if (m_focusFrame) {
            m_focusFrame = false;
            m_chart->update();
        }
        return false;
    case QEvent::Leave:
        clearHover();
        return false;
    case QEvent::Hide:
        clearHover();
        m_drag = Drag::None;
        return false;
    case QEvent::ToolTip:
        return true; // the readout shows its own
    case QEvent::LanguageChange:
        // The menu is made again, in the new language, when next opened.
        if (m_menu && !m_menu->isVisible())
            delete m_menu;
        return false;
    default:
        return false;
    }
}

bool ChartInteraction::mousePress(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    if (!m_chart->plotRect().contains(pos) || m_drag != Drag::None)
        return false;
    const bool ctrl = event->modifiers().testFlag(Qt::ControlModifier);
    if (m_focusFrame) {
        m_focusFrame = false; // the mouse has taken over
        m_chart->update();
    }
    if (m_zoom && event->button() == Qt::LeftButton && !ctrl) {
        m_drag = Drag::Band;
        m_pressPos = m_dragPos = pos;
        clearHover();
        return true;
    }
    if (m_pan
        && (event->button() == Qt::MiddleButton || (event->button() == Qt::LeftButton && ctrl))) {
        m_drag = Drag::Pan;
        m_pressPos = m_dragPos = pos;
        const TChartAxis &x = *m_chart->bottomAxis();
        const TChartAxis &y = *m_chart->leftAxis();
        m_panStart = {x.minimum(), x.maximum(), y.minimum(), y.maximum()};
        m_chart->setCursor(Qt::ClosedHandCursor);
        clearHover();
        return true;
    }
    return false;
}

bool ChartInteraction::mouseMove(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    switch (m_drag) {
    case Drag::Band: {
        // The band stays inside the plot area.
        const QRect plot = m_chart->plotRect();
        m_dragPos = QPoint(std::clamp(pos.x(), plot.left(), plot.right()),
                           std::clamp(pos.y(), plot.top(), plot.bottom()));
        m_chart->update();
        return true;
    }
    case Drag::Pan:
        // From the range at the press, so rounding does not add up.
        panFrom(m_panStart, QPointF(pos - m_pressPos));
        m_dragPos = pos;
        return true;
    case Drag::None:
        break;
    }
    if (m_readout && event->buttons() == Qt::NoButton)
        setHover(event->position(), event->globalPosition().toPoint());
    return false;
}

bool ChartInteraction::mouseRelease(QMouseEvent *event)
{
    const Drag drag = m_drag;
    if (drag == Drag::None)
        return false;
    const bool bandButton = event->button() == Qt::LeftButton;
    const bool panButton = event->button() == Qt::MiddleButton || event->button() == Qt::LeftButton;
    if ((drag == Drag::Band && !bandButton) || (drag == Drag::Pan && !panButton))
        return true;
    m_drag = Drag::None;
    if (drag == Drag::Pan) {
        m_chart->unsetCursor();
        return true;
    }
    const QPoint delta = m_dragPos - m_pressPos;
    if (delta.x() >= kDragThreshold && delta.y() >= kDragThreshold)
        zoomToBox(QRectF(QPointF(m_pressPos), QPointF(m_dragPos)));
    else if (delta.x() <= -kDragThreshold && delta.y() <= -kDragThreshold)
        resetView();
    m_chart->update(); // the band goes
    return true;
}

bool ChartInteraction::wheel(QWheelEvent *event)
{
    if (!m_zoom || !m_chart->plotRect().contains(event->position().toPoint()))
        return false;
    const QPoint delta = event->angleDelta();
    const int notches = delta.y() != 0 ? delta.y() : delta.x();
    if (notches != 0)
        zoomBy(std::pow(kWheelStep, notches / 120.0), event->position());
    event->accept();
    return true;
}

bool ChartInteraction::keyPress(QKeyEvent *event)
{
    const QRect plot = m_chart->plotRect();
    const QPointF centre = QRectF(plot).center();
    const bool shift = event->modifiers().testFlag(Qt::ShiftModifier);
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down: {
        if (!m_pan || plot.isNull())
            return false;
        // The view moves the arrow's way, so the data moves the other.
        const double dx = kKeyPan * (plot.width() - 1);
        const double dy = kKeyPan * (plot.height() - 1);
        const QPointF step = event->key() == Qt::Key_Left ? QPointF(dx, 0)
            : event->key() == Qt::Key_Right               ? QPointF(-dx, 0)
            : event->key() == Qt::Key_Up                  ? QPointF(0, dy)
                                                          : QPointF(0, -dy);
        panBy(step);
        return true;
    }
    case Qt::Key_Plus:
    case Qt::Key_Equal:
        if (!m_zoom || plot.isNull())
            return false;
        zoomBy(kWheelStep, centre);
        return true;
    case Qt::Key_Minus:
    case Qt::Key_Underscore:
        if (!m_zoom || plot.isNull())
            return false;
        zoomBy(1 / kWheelStep, centre);
        return true;
    case Qt::Key_Home:
        if (!m_zoom && !m_pan)
            return false;
        resetView();
        return true;
    case Qt::Key_Escape:
        if (m_drag == Drag::None)
            return false;
        m_drag = Drag::None;
        m_chart->unsetCursor();
        m_chart->update();
        return true;
    case Qt::Key_Menu:
    case Qt::Key_F10:
        if (!m_contextMenu || (event->key() == Qt::Key_F10 && !shift))
            return false;
        openContextMenu(
            m_chart->mapToGlobal(plot.isNull() ? m_chart->rect().center() : centre.toPoint()));
        return true;
    default:
        return false;
    }
}

void ChartInteraction::setHover(QPointF pos, QPoint globalPos)
{
    const std::optional<Hit> hit = hitAt(pos);
    if (!hit) {
        clearHover();
        return;
    }
    const std::optional<Hit> before = markedPoint();
    if (!before || before->series != hit->series || before->index != hit->index) {
        m_marked = hit;
        m_chart->update();
    }
    QToolTip::showText(globalPos, readoutText(*hit), m_chart);
}

void ChartInteraction::clearHover()
{
    if (m_marked) {
        m_marked.reset();
        m_chart->update();
    }
    if (QToolTip::isVisible())
        QToolTip::hideText();
}

void ChartInteraction::scheduleDescription()
{
    if (m_descriptionPending)
        return;
    m_descriptionPending = true;
    // One announcement for a whole command, however many points it adds.
    QMetaObject::invokeMethod(this, &ChartInteraction::announceDescription, Qt::QueuedConnection);
}

void ChartInteraction::announceDescription()
{
    m_descriptionPending = false;
    QString description;
    try {
        description = ChartAccessible::description(*m_chart);
    } catch (...) {
        return; // out of memory: the next change tries again
    }
    if (description == m_description)
        return;
    m_description = description;
    QAccessibleEvent event(m_chart, QAccessible::DescriptionChanged);
    QAccessible::updateAccessibility(&event);
    Q_EMIT descriptionChanged(description);
}

namespace {

QString askFileName(QWidget *parent, const QString &caption, const QString &suggested,
                    const QString &filters, QString *selectedFilter)
{
    if (fileNameProvider)
        return fileNameProvider(parent, caption, suggested, filters, selectedFilter);
    return QFileDialog::getSaveFileName(parent, caption, suggested, filters, selectedFilter);
}

QString suggestedName(const TChart &chart, const char *suffix)
{
    const QString base
        = chart.objectName().isEmpty() ? QStringLiteral("chart") : chart.objectName();
    return QDir::home().filePath(base + QLatin1String(suffix));
}

void showSaveError(TChart *chart, const QString &fileName, const QString &reason)
{
    auto *box = new QMessageBox(QMessageBox::Warning, ChartInteraction::tr("Saving failed"),
                                ChartInteraction::tr("Could not save “%1”:\n%2")
                                    .arg(QDir::toNativeSeparators(fileName), reason),
                                QMessageBox::Ok, chart->window());
    box->setObjectName(QStringLiteral("chartSaveError"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

} // namespace

void ChartInteraction::saveImage()
{
    const QString png = tr("PNG image (*.png)");
    const QString svg = tr("SVG drawing (*.svg)");
    const QString pdf = tr("PDF document (*.pdf)");
    QString filter = png;
    QString fileName
        = askFileName(m_chart, tr("Save image"), suggestedName(*m_chart, ".png"),
                      png + QStringLiteral(";;") + svg + QStringLiteral(";;") + pdf, &filter);
    if (fileName.isEmpty())
        return;
    std::optional<ChartExport::ImageFormat> format = ChartExport::formatForFileName(fileName);
    if (!format) {
        // No known suffix: take the chosen filter's and add it.
        format = filter == svg ? ChartExport::ImageFormat::Svg
            : filter == pdf    ? ChartExport::ImageFormat::Pdf
                               : ChartExport::ImageFormat::Png;
        fileName += *format == ChartExport::ImageFormat::Svg ? QStringLiteral(".svg")
            : *format == ChartExport::ImageFormat::Pdf       ? QStringLiteral(".pdf")
                                                             : QStringLiteral(".png");
    }
    QString error;
    if (!ChartExport::writeFile(fileName, ChartExport::imageData(*m_chart, *format), &error))
        showSaveError(m_chart, fileName, error);
}

void ChartInteraction::saveData()
{
    QString filter;
    QString fileName = askFileName(m_chart, tr("Save data"), suggestedName(*m_chart, ".csv"),
                                   tr("CSV table (*.csv)"), &filter);
    if (fileName.isEmpty())
        return;
    if (QFileInfo(fileName).suffix().isEmpty())
        fileName += QStringLiteral(".csv");
    QString error;
    if (!ChartExport::writeFile(fileName,
                                ChartExport::dataText(*m_chart, QLatin1Char(',')).toUtf8(), &error))
        showSaveError(m_chart, fileName, error);
}

void ChartInteraction::print()
{
    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog dialog(&printer, m_chart);
    dialog.setWindowTitle(tr("Print chart"));
    if (dialog.exec() == QDialog::Accepted)
        ChartExport::print(*m_chart, printer);
}
