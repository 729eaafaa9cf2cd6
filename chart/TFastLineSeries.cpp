/*
 * Stores the points of a line series and hands them to the painter. X and Y lie in two parallel
 * arrays, while breaks, colours and labels are kept as sorted lists of point indices, so plain
 * points cost nothing extra there. addXY() appends directly when it can and otherwise goes through
 * addSlow(), which finds the position, shifts the sparse indices and updates the extents. Stored
 * values stay raw: the value lists' multipliers come in when bounds() reports the extents and when
 * draw() passes the arrays on. A change of the X order re-sorts everything through reorder().
 */
#include "chart/TFastLineSeries.h"

#include "chart/DoubleArray.h"
#include "chart/FastLinePainter.h"
#include "chart/TChart.h"
#include "chart/TChartValueList.h"

#include <QMetaMethod>
#include <QtDebug>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <utility>
#include <vector>

namespace {

/// Sparse per-point data, sorted by point index.
template<typename T> using Sparse = std::vector<std::pair<std::size_t, T>>;

// Binary search for the first entry whose index is not below the one asked for. The result may be
// the end or an entry of a later point, so lookups must compare the index before using it.
template<typename Container> auto sparseFind(Container &s, std::size_t index)
{
    return std::lower_bound(s.begin(), s.end(), index,
                            [](const auto &e, std::size_t i) { return e.first < i; });
}

/// Shifts the indices at or after \a pos by one to make room for a new point.
template<typename T> void sparseShift(Sparse<T> &s, std::size_t pos)
{
    // Raising all later indices by the same amount keeps the list sorted: with entries 2, 5, 7 and
    // pos 5 the result is 2, 6, 8, which leaves 5 free.
    for (auto it = sparseFind(s, pos); it != s.end(); ++it)
        ++it->first;
}

} // namespace

// The arrays xs and ys have the same length, and the indices in breaks, colors and labels are
// positions in them. Whatever moves points must therefore move all five together.
struct TFastLineSeries::Private
{
    // Becomes null by itself when the chart is destroyed, so the series never detaches from a
    // chart that is gone.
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
    // Points whose Y is not finite: the line breaks there.
    std::vector<std::size_t> breaks;
    Sparse<QRgb> colors;
    Sparse<QString> labels;

    // Extents, kept up to date as points come in.
    double minX = 0, maxX = 0, minY = 0, maxY = 0;
    // While this is false, minY and maxY are placeholders and must not be merged with a new value.
    bool anyFiniteY = false;
    // X is non-decreasing, whatever the order setting: drawing can search it.
    bool ascending = true;
    // The X order setting is ascending (cached: addXY asks on every point).
    bool keepAscending = true;
    QMetaMethod changedSignal = QMetaMethod::fromSignal(&TFastLineSeries::changed);
    // Something may be connected to changed(); set on connecting, counted
    // again on clear(). Wrongly true only costs time.
    bool listened = false;

    std::size_t insertPosition(double x) const;
    void reorder();
};

// Relies on xs already being sorted in the current order, which reorder() restores whenever that
// order changes. Equal X values go behind the existing ones: inserting 2 into 1, 2, 2, 3 gives
// position 3.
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
        // The reversed comparison lets the same search work on falling values: 3 goes into 5, 3,
        // 3, 1 at position 3.
        return static_cast<std::size_t>(std::upper_bound(b, b + n, x, std::greater<>()) - b);
    case TChartValueList::loNone:
        break;
    }
    return n;
}

// Sorts a list of indices rather than the points themselves, so that one permutation can be
// applied to both arrays and its inverse to the sparse lists. The extents need no update, since
// the set of points stays the same.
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
    // The sort must be stable so that points of equal X keep their relative order, which decides
    // how the line runs through them.
    if (order == TChartValueList::loAscending)
        std::stable_sort(perm.begin(), perm.end(),
                         [x](std::size_t a, std::size_t b) { return x[a] < x[b]; });
    else
        std::stable_sort(perm.begin(), perm.end(),
                         [x](std::size_t a, std::size_t b) { return x[a] > x[b]; });
    // perm gives the old index for a new place, but the sparse lists need the new place for an old
    // index. For X values 3, 1, 2 in ascending order perm is 1, 2, 0 and inverse is 2, 0, 1, so a
    // break at old index 0 moves to 2.
    std::vector<std::size_t> inverse(n);
    for (std::size_t i = 0; i < n; ++i)
        inverse[perm[i]] = i;
    xs.permute(perm);
    ys.permute(perm);
    for (std::size_t &b : breaks)
        b = inverse[b];
    // Renumbering can leave the breaks out of order, and addSlow() searches them by bisection.
    std::sort(breaks.begin(), breaks.end());
    auto remap = [&inverse](auto &sparse) {
        for (auto &e : sparse)
            e.first = inverse[e.first];
        std::sort(sparse.begin(), sparse.end(),
                  [](const auto &a, const auto &b) { return a.first < b.first; });
    };
    remap(colors);
    remap(labels);
    // Checked on the data instead of taken from the setting, because a descending order with all X
    // equal is non-decreasing too.
    ascending = std::is_sorted(xs.data(), xs.data() + n);
}

TFastLineSeries::TFastLineSeries(QObject *parent) : QObject(parent), d(std::make_unique<Private>())
{
    d->xValues = new TChartValueList(QStringLiteral("X"), TChartValueList::loAscending, this);
    d->yValues = new TChartValueList(QStringLiteral("Y"), TChartValueList::loNone, this);
    connect(d->xValues, &TChartValueList::orderChanged, this, [this] {
        // The cached flag must follow the setting, or addXY() would append at the end under an
        // order that wants another position.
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
    // Set before attaching, so that parentChart() already returns the new chart while
    // attachSeries() runs.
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
    Q_EMIT changed();
}

QColor TFastLineSeries::seriesColor() const
{
    return d->seriesColor;
}

void TFastLineSeries::setSeriesColor(const QColor &color)
{
    // The pen is compared as well because setLinePen() can give it another colour without touching
    // seriesColor. Setting the same series colour again must then still recolour the pen.
    if (color == d->seriesColor && color == d->linePen.color())
        return;
    // The line is drawn in the series' colour, so the pen follows it.
    d->seriesColor = color;
    d->linePen.setColor(color);
    Q_EMIT changed();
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
    Q_EMIT changed();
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
    Q_EMIT changed();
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
    Q_EMIT changed();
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
    // The cast cannot overflow, as both ways of adding a point stop at the largest int.
    return static_cast<int>(d->xs.size());
}

double TFastLineSeries::xValue(int index) const
{
    if (index < 0 || static_cast<std::size_t>(index) >= d->xs.size())
        return std::numeric_limits<double>::quiet_NaN();
    return d->xs[static_cast<std::size_t>(index)];
}

// A stored NaN comes back as it is, so NaN means either a break in the line or an index out of
// range.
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
    // Without the index check, a point that has no colour of its own would get that of the next
    // coloured point.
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

void TFastLineSeries::clear()
{
    d->listened = isSignalConnected(d->changedSignal);
    d->xs.clear();
    d->ys.clear();
    d->breaks = {};
    d->colors = {};
    d->labels = {};
    // Makes the next finite Y start a new extent instead of being merged with the zeros set below.
    d->anyFiniteY = false;
    d->ascending = true;
    d->minX = d->maxX = d->minY = d->maxY = 0;
    // The storage is already empty here, so slots see a count of zero. It goes out before
    // changed() so that axes can be reset before listeners react to the change.
    Q_EMIT cleared();
    Q_EMIT changed();
}

int TFastLineSeries::addXY(double x, double y, const QString &label, const QColor &color)
{
    // Appending in ascending order with nothing sparse is the common case: a
    // few compares and two stores. NaN fails x >= back().
    Private &p = *d;
    const std::size_t n = p.xs.size();
    constexpr double big = std::numeric_limits<double>::max();
    // n > 0 must be tested before back() is read. The limits on x and y also turn away infinities
    // and a NaN in y, which leaves those to addSlow(). The spare capacity lets both stores skip
    // any allocation.
    if (p.keepAscending && n > 0 && n < p.xs.capacity() && x >= p.xs.back() && x <= big
        && std::abs(y) <= big && label.isEmpty() && !color.isValid()
        && n < static_cast<std::size_t>(std::numeric_limits<int>::max())) {
        p.xs.appendUnchecked(x);
        p.ys.appendUnchecked(y);
        // The new X is at least as large as the last one in ascending data, so it is the maximum,
        // and minX still holds from the first point.
        p.maxX = x;
        if (p.anyFiniteY) {
            p.minY = std::min(p.minY, y);
            p.maxY = std::max(p.maxY, y);
        } else {
            p.minY = p.maxY = y;
            p.anyFiniteY = true;
        }
        // With nobody listening, emitting would cost more than storing.
        if (p.listened)
            Q_EMIT changed();
        return static_cast<int>(n);
    }
    return addSlow(x, y, label, color);
}

// Handles what addXY() does not take directly: the first point, growing storage, insertion before
// the end, non-finite values, labels and colours. A refused point leaves the series untouched and
// emits nothing.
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
        d->breaks.reserve(d->breaks.size() + 1);
    if (color.isValid())
        d->colors.reserve(d->colors.size() + 1);
    if (!label.isEmpty())
        d->labels.reserve(d->labels.size() + 1);

    const std::size_t pos = d->insertPosition(x);
    // Looks at the two neighbours only, since the rest of the order is unaffected. With no order
    // set, adding 3 after 1 and 4 finds 4 > 3 and clears the flag, which then stays false until
    // reorder() or clear().
    if (d->ascending && ((pos > 0 && d->xs[pos - 1] > x) || (pos < n && x > d->xs[pos])))
        d->ascending = false;
    d->xs.insertUnchecked(pos, x);
    d->ys.insertUnchecked(pos, y);
    // Existing indices move up before the new point's own entries go in, otherwise those would be
    // shifted too. With breaks at 2 and 5, a NaN inserted at 3 first gives 2, 6 and then 2, 3, 6.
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

    // The first point replaces the initial zeros; merging would stretch the range of a series
    // starting at X = 100 down to 0.
    if (n == 0) {
        d->minX = d->maxX = x;
    } else {
        d->minX = std::min(d->minX, x);
        d->maxX = std::max(d->maxX, x);
    }
    // A point with a non-finite Y still counts towards the X extent but leaves the Y extent alone.
    if (finiteY) {
        if (!d->anyFiniteY) {
            d->minY = d->maxY = y;
            d->anyFiniteY = true;
        } else {
            d->minY = std::min(d->minY, y);
            d->maxY = std::max(d->maxY, y);
        }
    }
    Q_EMIT changed();
    // The index holds until a later point is inserted before this one or the points are re-sorted.
    return static_cast<int>(pos);
}

namespace {

/// \a lo and \a hi scaled by \a m, ordered and kept finite.
std::pair<double, double> scaledRange(double lo, double hi, double m)
{
    constexpr double big = std::numeric_limits<double>::max();
    // A product beyond the largest double becomes infinite and is cut back to that limit. A
    // negative multiplier turns the ends round: 1 to 4 scaled by -2 gives -2 and -8, swapped to -8
    // and -2.
    double a = std::clamp(lo * m, -big, big);
    double b = std::clamp(hi * m, -big, big);
    if (a > b)
        std::swap(a, b);
    return {a, b};
}

} // namespace

// Works from the running extents without visiting the points. When no Y is finite, the X range is
// filled in but valid stays false.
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

void TFastLineSeries::draw(QPainter &painter, const QRectF &plotArea, double xMin, double xMax,
                           double yMin, double yMax) const
{
    // Holds pointers into the series' own storage rather than copies, so it must not outlive this
    // call or any change to the points.
    fastline::Points points;
    points.x = d->xs.data();
    points.y = d->ys.data();
    points.count = d->xs.size();
    // Describes the raw X values, before the multiplier in the view is applied.
    points.ascending = d->ascending;
    points.breaks = d->breaks.data();
    points.breakCount = d->breaks.size();
    points.colors = d->colors.data();
    points.colorCount = d->colors.size();
    fastline::View view;
    view.xMultiplier = d->xValues->multiplier();
    view.yMultiplier = d->yValues->multiplier();
    view.xMin = xMin;
    view.xMax = xMax;
    view.yMin = yMin;
    view.yMax = yMax;
    fastline::paint(painter, plotArea, points, view, d->linePen);
}
