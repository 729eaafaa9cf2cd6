#include "chart/FastLinePainter.h"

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
    // Eight values a round in four independent lanes pairs, so the loop runs
    // at memory speed rather than at the latency of one min/max chain.
    if (n >= 8) {
        __m128d lo0 = _mm_loadu_pd(values);
        __m128d lo1 = _mm_loadu_pd(values + 2);
        __m128d lo2 = _mm_loadu_pd(values + 4);
        __m128d lo3 = _mm_loadu_pd(values + 6);
        __m128d hi0 = lo0, hi1 = lo1, hi2 = lo2, hi3 = lo3;
        for (i = 8; i + 8 <= n; i += 8) {
            const __m128d a = _mm_loadu_pd(values + i);
            const __m128d b = _mm_loadu_pd(values + i + 2);
            const __m128d c = _mm_loadu_pd(values + i + 4);
            const __m128d e = _mm_loadu_pd(values + i + 6);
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
// near ±1e308 and denormal ranges finite after scaling.
using LD = long double;

struct Mapping
{
    LD ax = 1, bx = 0; // logical x = ax * stored x + bx
    LD ay = 1, by = 0; // logical y = ay * stored y + by
    LD sx = 1, tx = 0; // device x = sx * logical x + tx

    LD px(double x) const { return ax * LD(x) + bx; }
    LD py(double y) const { return ay * LD(y) + by; }
    LD deviceX(double x) const { return sx * px(x) + tx; }
    /// The stored x that lands on device x \a dev.
    LD storedXAt(LD dev) const { return ((dev - tx) / sx - bx) / ax; }
};

/// Collects polyline points, cuts the line where it leaves a rectangle a
/// little larger than the plot, and hands each visible stretch to the
/// painter. Far-away and huge coordinates never reach QPainter.
class ClippedPolyline
{
public:
    ClippedPolyline(QPainter &painter, const QRectF &safe, std::size_t expected)
        : m_painter(painter), m_left(safe.left()), m_top(safe.top()), m_right(safe.right()),
          m_bottom(safe.bottom())
    {
        m_points.reserve(expected);
    }

    void add(LD x, LD y)
    {
        const bool in = x >= m_left && x <= m_right && y >= m_top && y <= m_bottom;
        if (!m_hasPrevious) {
            if (in)
                push(x, y);
        } else if (in && m_previousIn) {
            push(x, y);
        } else {
            LD t0 = 0;
            LD t1 = 1;
            const LD dx = x - m_px;
            const LD dy = y - m_py;
            if (clip(-dx, m_px - m_left, t0, t1) && clip(dx, m_right - m_px, t0, t1)
                && clip(-dy, m_py - m_top, t0, t1) && clip(dy, m_bottom - m_py, t0, t1)) {
                if (!m_previousIn) {
                    flush();
                    push(m_px + t0 * dx, m_py + t0 * dy);
                }
                if (in) {
                    push(x, y);
                } else {
                    push(m_px + t1 * dx, m_py + t1 * dy);
                    flush();
                }
            }
        }
        m_hasPrevious = true;
        m_previousIn = in;
        m_px = x;
        m_py = y;
    }

    /// Ends the current line: the next point starts a new one.
    void finish()
    {
        flush();
        m_hasPrevious = false;
    }

private:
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

    void push(LD x, LD y)
    {
        const QPointF p(static_cast<double>(x), static_cast<double>(y));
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
    LD m_left, m_top, m_right, m_bottom;
    std::vector<QPointF> m_points;
    bool m_hasPrevious = false;
    bool m_previousIn = false;
    LD m_px = 0;
    LD m_py = 0;
};

/// First index in [i, end) whose value is not in the group, given that
/// inGroup holds for a prefix of the range. Gallops from i, so a short group
/// costs a few probes however long the range.
template<typename InGroup>
std::size_t groupEnd(const double *x, std::size_t i, std::size_t end, InGroup inGroup)
{
    if (i >= end || !inGroup(x[i]))
        return i;
    std::size_t lo = i; // inGroup(x[lo]) holds
    std::size_t hi = end;
    for (std::size_t step = 1; step < end - lo; step *= 2) {
        if (!inGroup(x[lo + step])) {
            hi = lo + step;
            break;
        }
        lo += step;
    }
    return static_cast<std::size_t>(std::partition_point(x + lo + 1, x + hi, inGroup) - x);
}

class Painter
{
public:
    Painter(QPainter &painter, const Points &points, const Mapping &map, const QRectF &safe,
            std::size_t expected)
        : m_painter(painter), m_pts(points), m_map(map), m_line(painter, safe, expected)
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
                m_line.add(m_map.px(x[i]), m_map.py(y[i]));
        } else {
            std::size_t i = s;
            for (; i <= e && i < m_lb; ++i)
                m_line.add(m_map.px(x[i]), m_map.py(y[i]));
            const std::size_t q = std::min(e + 1, m_ub);
            if (i < q) {
                reduce(i, q);
                i = q;
            }
            for (; i <= e; ++i)
                m_line.add(m_map.px(x[i]), m_map.py(y[i]));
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
        while (i < q) {
            std::size_t j = q;
            // Past the plot's columns everything left goes in one group.
            if (col >= m_firstColumn - 1 && col <= m_lastColumn + 1) {
                if (rightward) {
                    const LD edge = m_map.storedXAt(LD(col + 1));
                    j = groupEnd(x, i, q, [edge](double v) { return LD(v) < edge; });
                } else {
                    const LD edge = m_map.storedXAt(LD(col));
                    j = groupEnd(x, i, q, [edge](double v) { return LD(v) <= edge; });
                }
            }
            if (j > i)
                group(i, j);
            i = j;
            col += step;
        }
    }

    /// Adds one column's points [i, j) as first, lowest/highest, last.
    void group(std::size_t i, std::size_t j)
    {
        const double *x = m_pts.x;
        const double *y = m_pts.y;
        const LD xf = m_map.px(x[i]);
        const LD yf = m_map.py(y[i]);
        if (j - i == 1) {
            m_line.add(xf, yf);
            return;
        }
        const LD xl = m_map.px(x[j - 1]);
        const LD yl = m_map.py(y[j - 1]);
        if (j - i > 2) {
            const auto [lo, hi] = minMax(y + i, j - i);
            // Leave towards the last point: visit the far extreme first.
            const bool up = y[j - 1] >= y[i];
            m_line.add(xf, yf);
            m_line.add(xf, m_map.py(up ? lo : hi));
            m_line.add(xl, m_map.py(up ? hi : lo));
        } else {
            m_line.add(xf, yf);
        }
        m_line.add(xl, yl);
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
