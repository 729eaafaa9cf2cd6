#include <fpchart/TFastLineSeries.h>

#include "model/DoubleArray.h"
#include "model/MinMaxPyramid.h"
#include "paint/FastLinePainter.h"
#include <fpchart/PlotView.h>
#include <fpchart/TChart.h>
#include <fpchart/TChartValueList.h>

#include <QMetaMethod>
#include <QtDebug>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <tuple>
#include <utility>
#include <vector>

namespace {

/// Sparse per-point data, sorted by point index.
template<typename T> using Sparse = std::vector<std::pair<std::size_t, T>>;

template<typename Container> auto sparseFind(Container &s, std::size_t index)
{
    return std::lower_bound(s.begin(), s.end(), index,
                            [](const auto &e, std::size_t i) { return e.first < i; });
}

/// Room for one more element, grown geometrically: reserving size() + 1 on
/// every add would copy the whole vector each time.
template<typename Vector> void reserveOneMore(Vector &v)
{
    if (v.size() == v.capacity())
        v.reserve(std::max<std::size_t>(16, 2 * v.capacity()));
}

/// Shifts the indices at or after \a pos by one to make room for a new point.
template<typename T> void sparseShift(Sparse<T> &s, std::size_t pos)
{
    for (auto it = sparseFind(s, pos); it != s.end(); ++it)
        ++it->first;
}

} // namespace

struct TFastLineSeries::Private
{
    QPointer<TChart> chart;
    QString title;
    QColor seriesColor = Qt::red;
    QPen linePen = QPen(QColor(Qt::red));
    bool marksVisible = false;
    int marksArrowLength = 8;
    TChartValueList *xValues = nullptr;
    TChartValueList *yValues = nullptr;

    DoubleArray xs;
    DoubleArray ys;
    // Extremes of ys per block, kept while points come in.
    fastline::MinMaxPyramid pyramid;
    // Points whose Y is not finite: the line breaks there.
    std::vector<std::size_t> breaks;
    Sparse<QRgb> colors;
    Sparse<QString> labels;

    // Extents, kept up to date as points come in.
    double minX = 0, maxX = 0, minY = 0, maxY = 0;
    bool anyFiniteY = false;
    // X is non-decreasing, whatever the order setting: drawing can search it.
    bool ascending = true;
    // The X order setting is ascending (cached: addXY asks on every point).
    bool keepAscending = true;
    QMetaMethod changedSignal = QMetaMethod::fromSignal(&TFastLineSeries::changed);
    // Something may be connected to changed(); set on connecting, counted
    // again on clear(). Wrongly true only costs time.
    bool listened = false;
    // A coalesced changed() is on its way through the event loop.
    bool pending = false;
    quint64 revision = 0;

    std::size_t insertPosition(double x) const;
    void reorder();
};

std::size_t TFastLineSeries::Private::insertPosition(double x) const
{
    const std::size_t n = xs.size();
    const double *b = xs.data();
    switch (xValues->order()) {
    case TChartValueList::loAscending:
        if (n == 0 || xs.back() <= x)
            return n;
        return static_cast<std::size_t>(std::upper_bound(b, b + n, x) - b);
    case TChartValueList::loDescending:
        if (n == 0 || xs.back() >= x)
            return n;
        return static_cast<std::size_t>(std::upper_bound(b, b + n, x, std::greater<>()) - b);
    case TChartValueList::loNone:
        break;
    }
    return n;
}

void TFastLineSeries::Private::reorder()
{
    const std::size_t n = xs.size();
    const TChartValueList::Order order = xValues->order();
    if (order == TChartValueList::loNone || n < 2)
        return;
    std::vector<std::size_t> perm(n);
    for (std::size_t i = 0; i < n; ++i)
        perm[i] = i;
    const double *x = xs.data();
    if (order == TChartValueList::loAscending)
        std::stable_sort(perm.begin(), perm.end(),
                         [x](std::size_t a, std::size_t b) { return x[a] < x[b]; });
    else
        std::stable_sort(perm.begin(), perm.end(),
                         [x](std::size_t a, std::size_t b) { return x[a] > x[b]; });
    std::vector<std::size_t> inverse(n);
    for (std::size_t i = 0; i < n; ++i)
        inverse[perm[i]] = i;
    xs.permute(perm);
    ys.permute(perm);
    for (std::size_t &b : breaks)
        b = inverse[b];
    std::sort(breaks.begin(), breaks.end());
    auto remap = [&inverse](auto &sparse) {
        for (auto &e : sparse)
            e.first = inverse[e.first];
        std::sort(sparse.begin(), sparse.end(),
                  [](const auto &a, const auto &b) { return a.first < b.first; });
    };
    remap(colors);
    remap(labels);
    ascending = std::is_sorted(xs.data(), xs.data() + n);
    pyramid.clear();
    pyramid.extend(ys.data(), n);
    ++revision;
}

TFastLineSeries::TFastLineSeries(QObject *parent) : QObject(parent), d(std::make_unique<Private>())
{
    d->xValues = new TChartValueList(QStringLiteral("X"), TChartValueList::loAscending, this);
    d->yValues = new TChartValueList(QStringLiteral("Y"), TChartValueList::loNone, this);
    connect(d->xValues, &TChartValueList::orderChanged, this, [this] {
        d->keepAscending = d->xValues->order() == TChartValueList::loAscending;
        d->reorder();
    });
    connect(d->xValues, &TChartValueList::changed, this, &TFastLineSeries::changed);
    connect(d->yValues, &TChartValueList::changed, this, &TFastLineSeries::changed);
}

TFastLineSeries::~TFastLineSeries()
{
    if (d->chart)
        d->chart->detachSeries(this);
}

TChart *TFastLineSeries::parentChart() const
{
    return d->chart.data();
}

void TFastLineSeries::setParentChart(TChart *chart)
{
    if (chart == d->chart.data())
        return;
    if (d->chart)
        d->chart->detachSeries(this);
    d->chart = chart;
    if (chart)
        chart->attachSeries(this);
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
    return static_cast<int>(d->xs.size());
}

double TFastLineSeries::xValue(int index) const
{
    if (index < 0 || static_cast<std::size_t>(index) >= d->xs.size())
        return std::numeric_limits<double>::quiet_NaN();
    return d->xs[static_cast<std::size_t>(index)];
}

double TFastLineSeries::yValue(int index) const
{
    if (index < 0 || static_cast<std::size_t>(index) >= d->ys.size())
        return std::numeric_limits<double>::quiet_NaN();
    return d->ys[static_cast<std::size_t>(index)];
}

QColor TFastLineSeries::valueColor(int index) const
{
    if (index < 0)
        return QColor();
    const auto i = static_cast<std::size_t>(index);
    const auto it = sparseFind(d->colors, i);
    if (it == d->colors.end() || it->first != i)
        return QColor();
    return QColor::fromRgba(it->second);
}

QString TFastLineSeries::valueLabel(int index) const
{
    if (index < 0)
        return QString();
    const auto i = static_cast<std::size_t>(index);
    const auto it = sparseFind(d->labels, i);
    if (it == d->labels.end() || it->first != i)
        return QString();
    return it->second;
}

void TFastLineSeries::connectNotify(const QMetaMethod &signal)
{
    if (signal == d->changedSignal)
        d->listened = true;
}

quint64 TFastLineSeries::revision() const
{
    return d->revision;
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
    d->xs.clear();
    d->ys.clear();
    d->pyramid.clear();
    d->breaks = {};
    d->colors = {};
    d->labels = {};
    d->anyFiniteY = false;
    d->ascending = true;
    d->minX = d->maxX = d->minY = d->maxY = 0;
    ++d->revision;
    Q_EMIT cleared();
    if (d->listened && !d->pending)
        schedulePointsChanged();
}

int TFastLineSeries::addXY(double x, double y, const QString &label, const QColor &color)
{
    // Appending in ascending order with nothing sparse is the common case: a
    // few compares and two stores. NaN fails x >= back().
    Private &p = *d;
    const std::size_t n = p.xs.size();
    constexpr double big = std::numeric_limits<double>::max();
    if (p.keepAscending && n > 0 && n < p.xs.capacity() && x >= p.xs.back() && x <= big
        && std::abs(y) <= big && label.isEmpty() && !color.isValid()
        && n < static_cast<std::size_t>(std::numeric_limits<int>::max())) {
        p.xs.appendUnchecked(x);
        p.ys.appendUnchecked(y);
        p.pyramid.appended(p.ys.data(), n + 1);
        ++p.revision;
        p.maxX = x;
        if (p.anyFiniteY) {
            p.minY = std::min(p.minY, y);
            p.maxY = std::max(p.maxY, y);
        } else {
            p.minY = p.maxY = y;
            p.anyFiniteY = true;
        }
        // With nobody listening, scheduling would cost more than storing.
        if (p.listened && !p.pending)
            schedulePointsChanged();
        return static_cast<int>(n);
    }
    return addSlow(x, y, label, color);
}

int TFastLineSeries::addSlow(double x, double y, const QString &label, const QColor &color)
{
    if (!std::isfinite(x))
        return -1;
    const std::size_t n = d->xs.size();
    if (n >= static_cast<std::size_t>(std::numeric_limits<int>::max()))
        return -1;

    // Everything that can throw happens before anything changes.
    d->xs.reserve(n + 1);
    d->ys.reserve(n + 1);
    const bool finiteY = std::isfinite(y);
    if (!finiteY)
        reserveOneMore(d->breaks);
    if (color.isValid())
        reserveOneMore(d->colors);
    if (!label.isEmpty())
        reserveOneMore(d->labels);

    const std::size_t pos = d->insertPosition(x);
    if (d->ascending && ((pos > 0 && d->xs[pos - 1] > x) || (pos < n && x > d->xs[pos])))
        d->ascending = false;
    d->xs.insertUnchecked(pos, x);
    d->ys.insertUnchecked(pos, y);
    if (pos != n) {
        for (auto it = std::lower_bound(d->breaks.begin(), d->breaks.end(), pos);
             it != d->breaks.end(); ++it)
            ++*it;
        sparseShift(d->colors, pos);
        sparseShift(d->labels, pos);
    }
    if (!finiteY)
        d->breaks.insert(std::lower_bound(d->breaks.begin(), d->breaks.end(), pos), pos);
    if (color.isValid())
        d->colors.insert(sparseFind(d->colors, pos), {pos, color.rgba()});
    if (!label.isEmpty())
        d->labels.insert(sparseFind(d->labels, pos), {pos, label});
    if (pos == n) {
        d->pyramid.appended(d->ys.data(), n + 1);
    } else {
        d->pyramid.truncate(pos);
        d->pyramid.extend(d->ys.data(), n + 1);
    }
    ++d->revision;

    if (n == 0) {
        d->minX = d->maxX = x;
    } else {
        d->minX = std::min(d->minX, x);
        d->maxX = std::max(d->maxX, x);
    }
    if (finiteY) {
        if (!d->anyFiniteY) {
            d->minY = d->maxY = y;
            d->anyFiniteY = true;
        } else {
            d->minY = std::min(d->minY, y);
            d->maxY = std::max(d->maxY, y);
        }
    }
    if (d->listened && !d->pending)
        schedulePointsChanged();
    return static_cast<int>(pos);
}

namespace {

/// Index of the first point in [from, to) that is not finite in X or Y or
/// breaks the X order (\a sign 1 ascending, -1 descending, 0 any) after
/// \a previous, or \a to. Runs without a branch per point.
std::size_t firstBadPoint(const double *x, const double *y, std::size_t from, std::size_t to,
                          double previous, int sign)
{
    constexpr double big = std::numeric_limits<double>::max();
    const double s = sign;
    // Counted as integers: '&' on the comparisons keeps the loop free of
    // branches, where '&&' would add one per operand.
    unsigned ok = 1;
    double prev = sign == 0 ? 0 : previous;
    for (std::size_t k = from; k < to; ++k) {
        const double v = x[k];
        ok &= static_cast<unsigned>(std::abs(v) <= big)
            & static_cast<unsigned>(std::abs(y[k]) <= big)
            & static_cast<unsigned>(s * v >= s * prev);
        prev = v;
    }
    if (ok != 0)
        return to;
    prev = sign == 0 ? 0 : previous;
    for (std::size_t k = from; k < to; ++k) {
        if (!(std::abs(x[k]) <= big && std::abs(y[k]) <= big && s * x[k] >= s * prev))
            return k;
        prev = x[k];
    }
    return to;
}

} // namespace

bool TFastLineSeries::addXY(std::span<const double> x, std::span<const double> y,
                            std::span<const QColor> colors)
{
    const std::size_t m = x.size();
    if (y.size() != m || (!colors.empty() && colors.size() != m)) {
        qWarning("TFastLineSeries::addXY: %zu X values, %zu Y values and %zu colours do not "
                 "match; nothing is added",
                 m, y.size(), colors.size());
        return false;
    }
    if (m == 0)
        return true;
    Private &p = *d;
    const std::size_t n = p.xs.size();
    if (m > static_cast<std::size_t>(std::numeric_limits<int>::max()) - n) {
        qWarning("TFastLineSeries::addXY: %zu more points would pass the limit of %d; nothing is "
                 "added",
                 m, std::numeric_limits<int>::max());
        return false;
    }
    const TChartValueList::Order order = p.xValues->order();
    const int sign = order == TChartValueList::loAscending ? 1
        : order == TChartValueList::loDescending           ? -1
                                                           : 0;
    const double previous = n > 0 ? p.xs.back() : (sign >= 0 ? -1.0 : 1.0) * HUGE_VAL;

    // Everything that can throw happens before anything changes.
    std::size_t colored = 0;
    for (const QColor &c : colors)
        colored += c.isValid() ? 1U : 0U;
    p.xs.reserve(n + m);
    p.ys.reserve(n + m);
    p.colors.reserve(p.colors.size() + colored);

    // Checked and copied a chunk at a time, so the copy reads what the check
    // has just brought into the cache; a bad point undoes the chunks before.
    constexpr std::size_t chunk = 4096;
    for (std::size_t k = 0; k < m; k += chunk) {
        const std::size_t end = std::min(m, k + chunk);
        const std::size_t bad
            = firstBadPoint(x.data(), y.data(), k, end, k == 0 ? previous : x[k - 1], sign);
        if (bad != end) {
            p.xs.truncate(n);
            p.ys.truncate(n);
            p.pyramid.truncate(n);
            if (!(std::isfinite(x[bad]) && std::isfinite(y[bad])))
                qWarning("TFastLineSeries::addXY: point %zu (%g, %g) is not finite; nothing is "
                         "added",
                         bad, x[bad], y[bad]);
            else
                qWarning("TFastLineSeries::addXY: point %zu has X %g %s %g before it, against "
                         "the series' X order; nothing is added",
                         bad, x[bad], sign > 0 ? "below" : "above",
                         bad == 0 ? previous : x[bad - 1]);
            return false;
        }
        p.xs.appendUnchecked(x.data() + k, end - k);
        p.ys.appendUnchecked(y.data() + k, end - k);
        p.pyramid.extend(p.ys.data(), n + end);
    }

    for (std::size_t k = 0; k < m; ++k) {
        if (k < colors.size() && colors[k].isValid())
            p.colors.push_back({n + k, colors[k].rgba()});
    }
    double lowX = x[0];
    double highX = x[m - 1];
    if (sign < 0)
        std::swap(lowX, highX);
    if (sign == 0) {
        std::tie(lowX, highX) = fastline::minMax(x.data(), m);
        if (p.ascending)
            p.ascending = (n == 0 || x[0] >= previous) && std::is_sorted(x.begin(), x.end());
    } else if (sign < 0) {
        p.ascending = p.ascending && lowX == highX && (n == 0 || x[0] == previous);
    }
    const auto [lowY, highY] = p.pyramid.minMax(p.ys.data(), n, n + m);
    p.minX = n == 0 ? lowX : std::min(p.minX, lowX);
    p.maxX = n == 0 ? highX : std::max(p.maxX, highX);
    p.minY = p.anyFiniteY ? std::min(p.minY, lowY) : lowY;
    p.maxY = p.anyFiniteY ? std::max(p.maxY, highY) : highY;
    p.anyFiniteY = true;
    ++p.revision;
    if (p.listened && !p.pending)
        schedulePointsChanged();
    return true;
}

namespace {

/// \a lo and \a hi scaled by \a m, ordered and kept finite.
std::pair<double, double> scaledRange(double lo, double hi, double m)
{
    constexpr double big = std::numeric_limits<double>::max();
    double a = std::clamp(lo * m, -big, big);
    double b = std::clamp(hi * m, -big, big);
    if (a > b)
        std::swap(a, b);
    return {a, b};
}

} // namespace

TFastLineSeries::Bounds TFastLineSeries::bounds() const
{
    Bounds b;
    if (d->xs.size() == 0)
        return b;
    const auto [x0, x1] = scaledRange(d->minX, d->maxX, d->xValues->multiplier());
    b.minX = x0;
    b.maxX = x1;
    if (d->anyFiniteY) {
        const auto [y0, y1] = scaledRange(d->minY, d->maxY, d->yValues->multiplier());
        b.minY = y0;
        b.maxY = y1;
        b.valid = true;
    }
    return b;
}

void TFastLineSeries::draw(QPainter &painter, const PlotView &plot) const
{
    fastline::Points points;
    points.x = d->xs.data();
    points.y = d->ys.data();
    points.count = d->xs.size();
    points.ascending = d->ascending;
    points.breaks = d->breaks.data();
    points.breakCount = d->breaks.size();
    points.colors = d->colors.data();
    points.colorCount = d->colors.size();
    points.pyramid = &d->pyramid;
    fastline::View view;
    view.xMultiplier = d->xValues->multiplier();
    view.yMultiplier = d->yValues->multiplier();
    view.xMin = plot.xMin;
    view.xMax = plot.xMax;
    view.yMin = plot.yMin;
    view.yMax = plot.yMax;
    fastline::paint(painter, plot.area, points, view, d->linePen);
}
