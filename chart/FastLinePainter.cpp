#include "chart/FastLinePainter.h"

#include "chart/LevelOfDetail.h"

#include <QPainter>
#include <QPointF>
#include <QRectF>
#include <QTransform>
#include <QtDebug>

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace fastline {

std::pair<double, double> minMax(const double *values, std::size_t n)
{
    std::size_t i = 0;
    double lo = values[0];
    double hi = values[0];
#if defined(__SSE2__)
    // Four streams, a quarter of the range each, two values a step: more
    // reads in flight than one stream gets, so the loop runs at memory speed.
    if (n >= 32) {
        const std::size_t quarter = (n / 4) & ~std::size_t(1);
        const double *s0 = values;
        const double *s1 = values + quarter;
        const double *s2 = values + 2 * quarter;
        const double *s3 = values + 3 * quarter;
        __m128d lo0 = _mm_loadu_pd(s0), hi0 = lo0;
        __m128d lo1 = _mm_loadu_pd(s1), hi1 = lo1;
        __m128d lo2 = _mm_loadu_pd(s2), hi2 = lo2;
        __m128d lo3 = _mm_loadu_pd(s3), hi3 = lo3;
        for (std::size_t k = 2; k < quarter; k += 2) {
            const __m128d a = _mm_loadu_pd(s0 + k);
            const __m128d b = _mm_loadu_pd(s1 + k);
            const __m128d c = _mm_loadu_pd(s2 + k);
            const __m128d e = _mm_loadu_pd(s3 + k);
            lo0 = _mm_min_pd(lo0, a);
            hi0 = _mm_max_pd(hi0, a);
            lo1 = _mm_min_pd(lo1, b);
            hi1 = _mm_max_pd(hi1, b);
            lo2 = _mm_min_pd(lo2, c);
            hi2 = _mm_max_pd(hi2, c);
            lo3 = _mm_min_pd(lo3, e);
            hi3 = _mm_max_pd(hi3, e);
        }
        const __m128d l = _mm_min_pd(_mm_min_pd(lo0, lo1), _mm_min_pd(lo2, lo3));
        const __m128d h = _mm_max_pd(_mm_max_pd(hi0, hi1), _mm_max_pd(hi2, hi3));
        double ls[2];
        double hs[2];
        _mm_storeu_pd(ls, l);
        _mm_storeu_pd(hs, h);
        lo = std::min(ls[0], ls[1]);
        hi = std::max(hs[0], hs[1]);
        i = 4 * quarter;
    }
#endif
    for (; i < n; ++i) {
        lo = std::min(lo, values[i]);
        hi = std::max(hi, values[i]);
    }
    return {lo, hi};
}

namespace {

// Coordinates are mapped in long double: its wider exponent keeps values
// near ±1e308 and denormal ranges finite after scaling, and its longer
// significand places column edges exactly. Mapping in double instead would
// move pixels at those edges, so the type is required, not emulated.
using LD = long double;
static_assert(std::numeric_limits<LD>::max_exponent > std::numeric_limits<double>::max_exponent
                  && std::numeric_limits<LD>::min_exponent
                      < std::numeric_limits<double>::min_exponent
                  && std::numeric_limits<LD>::digits >= 64,
              "the line painter needs a long double with a wider exponent than double and at "
              "least a 64-bit significand (x87 extended precision or IEEE quadruple); this "
              "target's long double is narrower");

struct Mapping
{
    LD ax = 1, bx = 0; // logical x = ax * stored x + bx
    LD ay = 1, by = 0; // logical y = ay * stored y + by
    LD sx = 1, tx = 0; // device x = sx * logical x + tx

    // The same in double, for the common case where nothing overflows.
    double axd = 1, bxd = 0, ayd = 1, byd = 0;

    void finish()
    {
        axd = static_cast<double>(ax);
        bxd = static_cast<double>(bx);
        ayd = static_cast<double>(ay);
        byd = static_cast<double>(by);
    }

    LD px(double x) const { return ax * LD(x) + bx; }
    LD py(double y) const { return ay * LD(y) + by; }
    LD deviceX(double x) const { return sx * px(x) + tx; }
    /// The stored x that lands on device x \a dev.
    LD storedXAt(LD dev) const { return ((dev - tx) / sx - bx) / ax; }
};

/// Collects polyline points, given as stored values, cuts the line where it
/// leaves a rectangle a little larger than the plot, and hands each visible
/// stretch to the painter. Far-away and huge coordinates never reach QPainter.
class ClippedPolyline
{
public:
    ClippedPolyline(QPainter &painter, const Mapping &map, const QRectF &safe, std::size_t expected)
        : m_painter(painter), m_map(map), m_left(safe.left()), m_top(safe.top()),
          m_right(safe.right()), m_bottom(safe.bottom())
    {
        // The vector grows past this if it must; a huge plot should not make
        // every draw allocate for its worst case.
        m_points.reserve(std::min<std::size_t>(expected, 1 << 16));
    }

    void add(double x, double y)
    {
        // Mapped in double first; anything that overflows or falls outside
        // goes the long way. NaN is never inside.
        const double px = m_map.axd * x + m_map.bxd;
        const double py = m_map.ayd * y + m_map.byd;
        const bool in = px >= m_left && px <= m_right && py >= m_top && py <= m_bottom;
        if (in && (m_previousIn || !m_hasPrevious))
            push(QPointF(px, py));
        else if (m_hasPrevious)
            clipped(x, y, in);
        m_hasPrevious = true;
        m_previousIn = in;
        m_x = x;
        m_y = y;
    }

    /// Ends the current line: the next point starts a new one.
    void finish()
    {
        flush();
        m_hasPrevious = false;
    }

private:
    /// The segment from the previous point to (x, y), one end of it outside.
    void clipped(double x, double y, bool in)
    {
        const LD x0 = m_map.px(m_x);
        const LD y0 = m_map.py(m_y);
        const LD dx = m_map.px(x) - x0;
        const LD dy = m_map.py(y) - y0;
        LD t0 = 0;
        LD t1 = 1;
        if (!(clip(-dx, x0 - m_left, t0, t1) && clip(dx, m_right - x0, t0, t1)
              && clip(-dy, y0 - m_top, t0, t1) && clip(dy, m_bottom - y0, t0, t1)))
            return;
        if (!m_previousIn) {
            flush();
            push(point(x0 + t0 * dx, y0 + t0 * dy));
        }
        if (in) {
            push(point(x0 + dx, y0 + dy));
        } else {
            push(point(x0 + t1 * dx, y0 + t1 * dy));
            flush();
        }
    }

    // Liang-Barsky: narrows [t0, t1] to where p * t <= q.
    static bool clip(LD p, LD q, LD &t0, LD &t1)
    {
        if (p == 0)
            return q >= 0;
        const LD t = q / p;
        if (p < 0) {
            if (t > t1)
                return false;
            t0 = std::max(t0, t);
        } else {
            if (t < t0)
                return false;
            t1 = std::min(t1, t);
        }
        return true;
    }

    static QPointF point(LD x, LD y) { return {static_cast<double>(x), static_cast<double>(y)}; }

    void push(QPointF p)
    {
        if (!m_points.empty() && m_points.back() == p)
            return;
        m_points.push_back(p);
    }

    void flush()
    {
        if (m_points.size() >= 2)
            m_painter.drawPolyline(m_points.data(), static_cast<int>(m_points.size()));
        m_points.clear();
    }

    QPainter &m_painter;
    const Mapping &m_map;
    double m_left, m_top, m_right, m_bottom;
    std::vector<QPointF> m_points;
    bool m_hasPrevious = false;
    bool m_previousIn = false;
    double m_x = 0;
    double m_y = 0;
};

/// The smallest double d >= v: for doubles x, x < v exactly when x < d.
double ceilToDouble(LD v)
{
    auto d = static_cast<double>(v);
    if (LD(d) < v)
        d = std::nextafter(d, std::numeric_limits<double>::infinity());
    return d;
}

/// The largest double d <= v: for doubles x, x <= v exactly when x <= d.
double floorToDouble(LD v)
{
    auto d = static_cast<double>(v);
    if (LD(d) > v)
        d = std::nextafter(d, -std::numeric_limits<double>::infinity());
    return d;
}

/// First index in [i, end) whose value is not in the group, given that
/// inGroup holds for a prefix of the range. \a guess is where the group is
/// expected to end; the search gallops out from there, so a good guess costs
/// two neighbouring probes and a bad one a few more, however long the range.
template<typename InGroup>
std::size_t groupEnd(const double *x, std::size_t i, std::size_t end, std::size_t guess,
                     InGroup inGroup)
{
    if (i >= end || !inGroup(x[i]))
        return i;
    std::size_t lo = i; // inGroup(x[lo]) holds
    std::size_t hi = end; // end, or !inGroup(x[hi])
    const std::size_t g = std::clamp(guess, i + 1, end) - 1; // guessed last member
    if (g > lo && !inGroup(x[g])) {
        hi = g;
        for (std::size_t step = 1; step < hi - lo; step *= 2) {
            if (inGroup(x[hi - step])) {
                lo = hi - step;
                break;
            }
            hi -= step;
        }
    } else {
        lo = g;
        for (std::size_t step = 1; step < hi - lo; step *= 2) {
            if (!inGroup(x[lo + step])) {
                hi = lo + step;
                break;
            }
            lo += step;
        }
    }
    return static_cast<std::size_t>(std::partition_point(x + lo + 1, x + hi, inGroup) - x);
}

class Painter
{
public:
    Painter(QPainter &painter, const Points &points, const Mapping &map, const QRectF &safe,
            std::size_t expected)
        : m_painter(painter), m_pts(points), m_map(map), m_line(painter, map, safe, expected)
    {
    }

    /// Visible points are [lb, ub); they are reduced per device column when
    /// \a reduce, the device columns running from \a firstColumn to
    /// \a lastColumn.
    void setReduction(bool reduce, std::size_t lb, std::size_t ub, long long firstColumn,
                      long long lastColumn)
    {
        m_reduce = reduce;
        m_lb = lb;
        m_ub = ub;
        m_firstColumn = firstColumn;
        m_lastColumn = lastColumn;
    }

    /// Draws the points [first, last], broken at non-finite y and split
    /// where segments change colour.
    void draw(std::size_t first, std::size_t last, const QPen &pen)
    {
        const std::size_t *breaks = m_pts.breaks;
        const std::size_t *breaksEnd = breaks + m_pts.breakCount;
        const auto *colors = m_pts.colors;
        const auto *colorsEnd = colors + m_pts.colorCount;
        const std::size_t *b = std::lower_bound(breaks, breaksEnd, first);
        const auto *c = std::lower_bound(colors, colorsEnd, first + 1,
                                         [](const auto &e, std::size_t i) { return e.first < i; });
        QPen piecePen = pen;
        const QRgb base = pen.color().rgba();

        std::size_t s = first;
        while (s <= last) {
            if (b != breaksEnd && *b == s) {
                ++b;
                ++s;
                continue;
            }
            // [s, e] has finite y throughout.
            const std::size_t e = (b != breaksEnd && *b <= last) ? *b - 1 : last;
            while (s < e) {
                while (c != colorsEnd && c->first <= s)
                    ++c;
                if (c == colorsEnd || c->first > e) {
                    piece(s, e, piecePen, base);
                    break;
                }
                const std::size_t k0 = c->first;
                if (k0 - 1 > s)
                    piece(s, k0 - 1, piecePen, base);
                const QRgb rgb = c->second;
                std::size_t k = k0;
                for (++c; c != colorsEnd && c->first == k + 1 && c->first <= e && c->second == rgb;
                     ++c)
                    ++k;
                piece(k0 - 1, k, piecePen, rgb);
                s = k;
            }
            s = e + 1;
        }
    }

private:
    void piece(std::size_t s, std::size_t e, QPen &pen, QRgb rgb)
    {
        if (pen.color().rgba() != rgb) {
            pen.setColor(QColor::fromRgba(rgb));
        }
        m_painter.setPen(pen);
        const double *x = m_pts.x;
        const double *y = m_pts.y;
        if (!m_reduce) {
            for (std::size_t i = s; i <= e; ++i)
                m_line.add(x[i], y[i]);
        } else {
            std::size_t i = s;
            for (; i <= e && i < m_lb; ++i)
                m_line.add(x[i], y[i]);
            const std::size_t q = std::min(e + 1, m_ub);
            if (i < q) {
                reduce(i, q);
                i = q;
            }
            for (; i <= e; ++i)
                m_line.add(x[i], y[i]);
        }
        m_line.finish();
    }

    /// Adds the visible points [p, q) reduced per device column.
    void reduce(std::size_t p, std::size_t q)
    {
        const double *x = m_pts.x;
        const bool rightward = m_map.ax * m_map.sx > 0;
        const long long step = rightward ? 1 : -1;
        const LD firstDev = std::floor(m_map.deviceX(x[p]));
        long long col = static_cast<long long>(
            std::clamp(firstDev, LD(m_firstColumn - 1), LD(m_lastColumn + 1)));
        std::size_t i = p;
        std::size_t size = 1; // points in the last column: the guess for the next
        while (i < q) {
            std::size_t j = q;
            // Past the plot's columns everything left goes in one group.
            if (col >= m_firstColumn - 1 && col <= m_lastColumn + 1) {
                const std::size_t guess = i + std::min(size, q - i);
                if (rightward) {
                    const double edge = ceilToDouble(m_map.storedXAt(LD(col + 1)));
                    j = groupEnd(x, i, q, guess, [edge](double v) { return v < edge; });
                } else {
                    const double edge = floorToDouble(m_map.storedXAt(LD(col)));
                    j = groupEnd(x, i, q, guess, [edge](double v) { return v <= edge; });
                }
            }
            if (j > i) {
                group(i, j);
                size = j - i;
            }
            i = j;
            col += step;
        }
    }

    /// Adds one column's points [i, j) as first, lowest/highest, last.
    void group(std::size_t i, std::size_t j)
    {
        const double *x = m_pts.x;
        const double *y = m_pts.y;
        const std::size_t n = j - i;
        m_line.add(x[i], y[i]);
        if (n > 2) {
            const auto [lo, hi] = m_pts.pyramid ? m_pts.pyramid->minMax(y, i, j) : minMax(y + i, n);
            // End beside the last point: first visit the extreme away from it.
            const bool up = y[j - 1] >= y[i];
            m_line.add(x[i], up ? lo : hi);
            m_line.add(x[j - 1], up ? hi : lo);
        }
        if (n > 1)
            m_line.add(x[j - 1], y[j - 1]);
    }

    QPainter &m_painter;
    const Points &m_pts;
    const Mapping &m_map;
    ClippedPolyline m_line;
    bool m_reduce = false;
    std::size_t m_lb = 0;
    std::size_t m_ub = 0;
    long long m_firstColumn = 0;
    long long m_lastColumn = 0;
};

bool finite(double v)
{
    return std::isfinite(v);
}

} // namespace

void paint(QPainter &painter, const QRectF &plotArea, const Points &points, const View &view,
           const QPen &pen)
{
    const std::size_t n = points.count;
    if (n < 2 || pen.style() == Qt::NoPen || !(plotArea.width() > 0 && plotArea.height() > 0))
        return;
    if (!(finite(view.xMin) && finite(view.xMax) && finite(view.yMin) && finite(view.yMax)
          && finite(view.xMultiplier) && finite(view.yMultiplier) && view.xMax > view.xMin
          && view.yMax > view.yMin && finite(plotArea.left()) && finite(plotArea.top())
          && finite(plotArea.width()) && finite(plotArea.height())))
        return;

    Mapping map;
    const LD kx = LD(plotArea.width()) / (LD(view.xMax) - LD(view.xMin));
    const LD ky = LD(plotArea.height()) / (LD(view.yMax) - LD(view.yMin));
    map.ax = LD(view.xMultiplier) * kx;
    map.bx = LD(plotArea.left()) - LD(view.xMin) * kx;
    map.ay = -LD(view.yMultiplier) * ky;
    map.by = LD(plotArea.top()) + LD(plotArea.height()) + LD(view.yMin) * ky;
    map.finish();

    // Values map into plotArea; half a pixel more keeps a line along its
    // edge at full width. What lies in there is drawn.
    const QRectF drawn = plotArea.adjusted(-0.5, -0.5, 0.5, 0.5);

    const QTransform t = painter.deviceTransform();
    if (t.type() <= QTransform::TxScale && t.m11() != 0) {
        map.sx = t.m11();
        map.tx = t.dx();
    } else {
        // Rotated or sheared: columns are only approximate, which costs
        // exactness of the reduction but nothing else.
        map.sx = std::sqrt(std::abs(LD(t.determinant())));
        if (!(map.sx > 0) || !std::isfinite(map.sx))
            map.sx = 1;
        map.tx = 0;
    }
    LD devLeft = map.sx * LD(drawn.left()) + map.tx;
    LD devRight = map.sx * (LD(drawn.left()) + LD(drawn.width())) + map.tx;
    if (devLeft > devRight)
        std::swap(devLeft, devRight);
    const auto firstColumn = static_cast<long long>(std::floor(devLeft));
    const auto lastColumn = std::max(firstColumn, static_cast<long long>(std::ceil(devRight)) - 1);
    const auto columns = static_cast<std::size_t>(lastColumn - firstColumn + 1);

    std::size_t first = 0;
    std::size_t last = n - 1;
    std::size_t lb = 0;
    std::size_t ub = n;
    const bool searchable = points.ascending && map.ax != 0;
    if (searchable) {
        LD lo = (LD(drawn.left()) - map.bx) / map.ax;
        LD hi = (LD(drawn.left()) + LD(drawn.width()) - map.bx) / map.ax;
        if (lo > hi)
            std::swap(lo, hi);
        const double *x = points.x;
        lb = static_cast<std::size_t>(
            std::lower_bound(x, x + n, lo, [](double v, LD bound) { return LD(v) < bound; }) - x);
        ub = static_cast<std::size_t>(
            std::upper_bound(x, x + n, hi, [](LD bound, double v) { return bound < LD(v); }) - x);
        // One point beyond each end, so the line runs on to the plot's edge.
        first = lb > 0 ? lb - 1 : 0;
        last = ub < n ? ub : n - 1;
    }
    const bool dense = ub - lb > columns;

    const double margin = std::max(1.0, pen.widthF()) + 2;
    const QRectF safe = drawn.adjusted(-margin, -margin, margin, margin);

    painter.save();
    try {
        painter.setClipRect(drawn, Qt::IntersectClip);
        painter.setBrush(Qt::NoBrush);
        // A dense line is reduced per pixel column, which changes the edge
        // pixels of an antialiased line; drawn aliased it is exact.
        painter.setRenderHint(QPainter::Antialiasing, !dense);
        Painter p(painter, points, map, safe, dense ? 4 * columns + 8 : last - first + 2);
        p.setReduction(dense && searchable, lb, ub, firstColumn, lastColumn);
        p.draw(first, last, pen);
    } catch (const std::exception &e) {
        qWarning("fastline::paint: the line is not drawn: %s", e.what());
    }
    painter.restore();
}

} // namespace fastline
