// SPDX-FileCopyrightText: 2026 The function-plots developers
// SPDX-License-Identifier: MIT

#include <fpchart/TFastLineSeries.h>

#include <fpchart/TChartValueList.h>

#include "paint/LinePainter.h"
#include "widget/TFastLineSeries_p.h"

#include <QtDebug>

#include <algorithm>
#include <limits>
#include <utility>

using namespace fpchart;

namespace {

PointStore::Order storeOrder(TChartValueList::Order order)
{
    switch (order) {
    case TChartValueList::loAscending:
        return PointStore::Order::Ascending;
    case TChartValueList::loDescending:
        return PointStore::Order::Descending;
    case TChartValueList::loNone:
        break;
    }
    return PointStore::Order::None;
}

/// \a range scaled by \a m, ordered and kept finite.
Range scaledRange(Range range, double m)
{
    constexpr double big = std::numeric_limits<double>::max();
    double a = std::clamp(range.min * m, -big, big);
    double b = std::clamp(range.max * m, -big, big);
    if (a > b)
        std::swap(a, b);
    return {a, b};
}

void warnRefused(const PointStore::Refusal &refusal, std::span<const double> x,
                 std::span<const double> y, std::span<const QColor> colors, PointStore::Order order)
{
    const std::size_t bad = refusal.index;
    switch (refusal.reason) {
    case PointStore::Refusal::Reason::SizesDiffer:
        qWarning("TFastLineSeries::addXY: %zu X values, %zu Y values and %zu colours do not "
                 "match; nothing is added",
                 x.size(), y.size(), colors.size());
        break;
    case PointStore::Refusal::Reason::TooMany:
        qWarning("TFastLineSeries::addXY: %zu more points would pass the limit of %d; nothing is "
                 "added",
                 x.size(), std::numeric_limits<int>::max());
        break;
    case PointStore::Refusal::Reason::NotFinite:
        qWarning("TFastLineSeries::addXY: point %zu (%g, %g) is not finite; nothing is added", bad,
                 x[bad], y[bad]);
        break;
    case PointStore::Refusal::Reason::OutOfOrder:
        qWarning("TFastLineSeries::addXY: point %zu has X %g %s %g before it, against the "
                 "series' X order; nothing is added",
                 bad, x[bad], order == PointStore::Order::Ascending ? "below" : "above",
                 refusal.previous);
        break;
    }
}

} // namespace

Points TFastLineSeries::Private::shownPoints() const
{
    Points shown = points.points();
    shown.xMultiplier = xValues->multiplier();
    shown.yMultiplier = yValues->multiplier();
    return shown;
}

TFastLineSeries::TFastLineSeries(QObject *parent) : QObject(parent), d(std::make_unique<Private>())
{
    d->xValues = new TChartValueList(QStringLiteral("X"), TChartValueList::loAscending, this);
    d->yValues = new TChartValueList(QStringLiteral("Y"), TChartValueList::loNone, this);
    d->points.setOrder(storeOrder(d->xValues->order()));
    connect(d->xValues, &TChartValueList::orderChanged, this,
            [this] { d->points.setOrder(storeOrder(d->xValues->order())); });
    connect(d->xValues, &TChartValueList::changed, this, &TFastLineSeries::changed);
    connect(d->yValues, &TChartValueList::changed, this, &TFastLineSeries::changed);
}

// The chart notices a destroyed series through QObject::destroyed, which
// comes after this, once the series is gone for every QPointer.
TFastLineSeries::~TFastLineSeries() = default;

TChart *TFastLineSeries::parentChart() const
{
    return d->chartObject ? d->chart : nullptr;
}

QString TFastLineSeries::title() const
{
    return d->title;
}

void TFastLineSeries::setTitle(const QString &title)
{
    if (title == d->title)
        return;
    d->title = title;
    emitChanged();
}

QColor TFastLineSeries::seriesColor() const
{
    return d->seriesColor;
}

void TFastLineSeries::setSeriesColor(const QColor &color)
{
    if (color == d->seriesColor && color == d->linePen.color())
        return;
    // The line is drawn in the series' colour, so the pen follows it.
    d->seriesColor = color;
    d->linePen.setColor(color);
    emitChanged();
}

QPen TFastLineSeries::linePen() const
{
    return d->linePen;
}

void TFastLineSeries::setLinePen(const QPen &pen)
{
    if (pen == d->linePen)
        return;
    d->linePen = pen;
    emitChanged();
}

bool TFastLineSeries::marksVisible() const
{
    return d->marksVisible;
}

void TFastLineSeries::setMarksVisible(bool visible)
{
    if (visible == d->marksVisible)
        return;
    d->marksVisible = visible;
    emitChanged();
}

int TFastLineSeries::marksArrowLength() const
{
    return d->marksArrowLength;
}

void TFastLineSeries::setMarksArrowLength(int length)
{
    if (length == d->marksArrowLength)
        return;
    d->marksArrowLength = length;
    emitChanged();
}

TChartValueList *TFastLineSeries::xValues() const
{
    return d->xValues;
}

TChartValueList *TFastLineSeries::yValues() const
{
    return d->yValues;
}

int TFastLineSeries::count() const
{
    return static_cast<int>(d->points.size());
}

double TFastLineSeries::xValue(int index) const
{
    if (index < 0 || static_cast<std::size_t>(index) >= d->points.size())
        return std::numeric_limits<double>::quiet_NaN();
    return d->points.x(static_cast<std::size_t>(index));
}

double TFastLineSeries::yValue(int index) const
{
    if (index < 0 || static_cast<std::size_t>(index) >= d->points.size())
        return std::numeric_limits<double>::quiet_NaN();
    return d->points.y(static_cast<std::size_t>(index));
}

QColor TFastLineSeries::valueColor(int index) const
{
    if (index < 0)
        return QColor();
    const std::optional<QRgb> rgb = d->points.color(static_cast<std::size_t>(index));
    return rgb ? QColor::fromRgba(*rgb) : QColor();
}

QString TFastLineSeries::valueLabel(int index) const
{
    if (index < 0)
        return QString();
    return d->points.label(static_cast<std::size_t>(index));
}

void TFastLineSeries::connectNotify(const QMetaMethod &signal)
{
    if (signal == d->changedSignal)
        d->listened = true;
}

quint64 TFastLineSeries::revision() const
{
    return d->points.revision();
}

void TFastLineSeries::emitChanged()
{
    // This one tells of the points too: a coalesced one still on its way
    // has nothing left to say.
    d->pending = false;
    Q_EMIT changed();
}

void TFastLineSeries::schedulePointsChanged()
{
    d->pending = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (!d->pending)
                return;
            d->pending = false;
            Q_EMIT changed();
        },
        Qt::QueuedConnection);
}

void TFastLineSeries::clear()
{
    d->listened = isSignalConnected(d->changedSignal);
    d->points.clear();
    Q_EMIT cleared();
    if (d->listened && !d->pending)
        schedulePointsChanged();
}

int TFastLineSeries::addXY(double x, double y, const QString &label, const QColor &color)
{
    // Appending in ascending order with nothing of its own is the common
    // case: the store takes it in a few compares and two writes.
    Private &p = *d;
    if (label.isEmpty() && !color.isValid() && p.points.appendFast(x, y)) {
        // With nobody listening, scheduling would cost more than the point.
        if (p.listened && !p.pending)
            schedulePointsChanged();
        return static_cast<int>(p.points.size() - 1);
    }
    return addSlow(x, y, label, color);
}

int TFastLineSeries::addSlow(double x, double y, const QString &label, const QColor &color)
{
    const std::optional<std::size_t> index = d->points.add(x, y, label, color);
    if (!index)
        return -1;
    if (d->listened && !d->pending)
        schedulePointsChanged();
    return static_cast<int>(*index);
}

bool TFastLineSeries::addXY(std::span<const double> x, std::span<const double> y,
                            std::span<const QColor> colors)
{
    if (const auto refusal = d->points.append(x, y, colors)) {
        warnRefused(*refusal, x, y, colors, d->points.order());
        return false;
    }
    if (!x.empty() && d->listened && !d->pending)
        schedulePointsChanged();
    return true;
}

Extents TFastLineSeries::bounds() const
{
    const Extents raw = d->points.extents();
    if (d->points.size() == 0)
        return {};
    Extents b;
    b.x = scaledRange(raw.x, d->xValues->multiplier());
    if (raw.valid) {
        b.y = scaledRange(raw.y, d->yValues->multiplier());
        b.valid = true;
    }
    return b;
}

void TFastLineSeries::draw(QPainter &painter, const PlotView &view) const
{
    paintLine(painter, view, d->shownPoints(), d->linePen);
}
