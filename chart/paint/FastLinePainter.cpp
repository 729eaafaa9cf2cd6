#include "paint/FastLinePainter.h"

#include "model/MinMaxPyramid.h"

#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QPointF>
#include <QRectF>
#include <QRegion>
#include <QTransform>
#include <QtDebug>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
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
    double sy = 1, ty = 0; // device y = sy * logical y + ty, where that holds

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
    /// The stored x that lands on device x \a dev, with \a r = reciprocals():
    /// the divisions done once, not once a column.
    LD storedXAt(LD dev, std::pair<LD, LD> r) const
    {
        return ((dev - tx) * r.first - bx) * r.second;
    }
    std::pair<LD, LD> reciprocals() const { return {1 / sx, 1 / ax}; }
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

/// The next double towards +infinity (\a up) or -infinity from a finite
/// \a d; std::nextafter, without its call, for once a column.
double nextDouble(double d, bool up)
{
    if (d == 0)
        return up ? std::numeric_limits<double>::denorm_min()
                  : -std::numeric_limits<double>::denorm_min();
    auto bits = std::bit_cast<std::uint64_t>(d);
    // Away from zero is one more in magnitude, towards it one less.
    bits += (d > 0) == up ? 1 : std::uint64_t(-1);
    return std::bit_cast<double>(bits);
}

/// The smallest double d >= v: for doubles x, x < v exactly when x < d.
double ceilToDouble(LD v)
{
    auto d = static_cast<double>(v);
    if (LD(d) < v)
        d = nextDouble(d, true);
    return d;
}

/// The largest double d <= v: for doubles x, x <= v exactly when x <= d.
double floorToDouble(LD v)
{
    auto d = static_cast<double>(v);
    if (LD(d) > v)
        d = nextDouble(d, false);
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

/// Device pixel rows of stored y values, for drawing a dense line as one
/// vertical run of pixels per column. A column covers the rows from the one
/// nearest its highest point down to the one holding its lowest, the rows a
/// 1-pixel aliased line through many points would cover.
class RowMap
{
public:
    RowMap(const Mapping &map, double clipTop, double clipBottom)
        : m_a(map.sy * map.ayd), m_b(map.sy * map.byd + map.ty),
          // Rows beyond these are clipped anyway; clamping keeps huge values
          // (and infinities) out of the integers.
          m_min(std::floor(clipTop) - 2), m_max(std::ceil(clipBottom) + 2)
    {
    }

    double device(double y) const { return m_a * y + m_b; }
    /// The row holding device y \a d.
    int holding(double d) const { return floorClamped(d); }
    /// The row whose centre is nearest device y \a d.
    int nearest(double d) const { return floorClamped(d + 0.5); }

    /// Rows [top, bottom] of a column whose values span [lo, hi].
    std::pair<int, int> rows(double lo, double hi) const
    {
        double d0 = device(lo);
        double d1 = device(hi);
        if (d0 > d1)
            std::swap(d0, d1);
        const int bottom = holding(d1);
        return {std::min(nearest(d0), bottom), bottom};
    }

private:
    // Inline, as std::floor is a call on the baseline x86-64 target, and
    // this runs several times a column.
    int floorClamped(double d) const
    {
        // Written so that NaN, too, lands on a row.
        const double c = d > m_min ? (d < m_max ? d : m_max) : m_min;
        const auto r = static_cast<int>(c); // towards zero
        return r - (c < r ? 1 : 0);
    }

    double m_a, m_b;
    double m_min, m_max;
};

/// Where the runs go: straight into the pixels of a raster image inside a
/// rectangle that is surely within every clip, and through QPainter, as
/// rectangles, everywhere else. Either way the pixels are the same.
class RunSink
{
public:
    /// The image and the part of it that may be written directly.
    struct Direct
    {
        uchar *bits = nullptr;
        qsizetype bytesPerLine = 0;
        QRect safe; // device pixels
    };

    RunSink(QPainter &painter, const Mapping &map, const Direct &direct)
        : m_painter(painter), m_map(map), m_direct(direct)
    {
    }

    void begin(QRgb rgb)
    {
        m_rgb = rgb;
        m_pixel = 0xff000000u | rgb;
    }

    /// Column \a column, rows [top, bottom] of device pixels.
    void add(long long column, int top, int bottom)
    {
        const QRect &safe = m_direct.safe;
        if (m_direct.bits && column >= safe.left() && column <= safe.right()) {
            const int t = std::max(top, safe.top());
            const int b = std::min(bottom, safe.bottom());
            if (t <= b) {
                write(static_cast<int>(column), t, b);
                if (top < t)
                    rect(column, top, t - 1);
                if (b < bottom)
                    rect(column, b + 1, bottom);
                return;
            }
        }
        rect(column, top, bottom);
    }

    /// Draws what is left for QPainter in the colour given to begin().
    void end()
    {
        if (m_rects.empty())
            return;
        const QPen pen = m_painter.pen();
        m_painter.setPen(Qt::NoPen);
        m_painter.setBrush(QColor::fromRgba(m_rgb));
        m_painter.drawRects(m_rects.data(), static_cast<int>(m_rects.size()));
        m_painter.setBrush(Qt::NoBrush);
        m_painter.setPen(pen);
        m_rects.clear();
    }

private:
    void write(int column, int top, int bottom)
    {
        const qsizetype stride = m_direct.bytesPerLine;
        uchar *row = m_direct.bits + top * stride + qsizetype(column) * 4;
        for (int r = top; r <= bottom; ++r, row += stride)
            std::memcpy(row, &m_pixel, 4);
    }

    // The pixels as a logical rectangle, whose device edges QPainter rounds
    // back onto the pixel edges.
    void rect(long long column, int top, int bottom)
    {
        const auto sx = static_cast<double>(m_map.sx);
        const auto tx = static_cast<double>(m_map.tx);
        const double left = (double(column) - tx) / sx;
        const double right = (double(column + 1) - tx) / sx;
        const double y0 = (double(top) - m_map.ty) / m_map.sy;
        const double y1 = (double(bottom + 1) - m_map.ty) / m_map.sy;
        m_rects.emplace_back(left, y0, right - left, y1 - y0);
    }

    QPainter &m_painter;
    const Mapping &m_map;
    Direct m_direct;
    QRgb m_rgb = 0;
    quint32 m_pixel = 0;
    std::vector<QRectF> m_rects;
};

/// Column edges as stored x, in double with a bound on their error. Points
/// farther than that from an edge fall on the same side of it as of the
/// exact long double edge; only a point within the bound needs that one.
class QuickEdges
{
public:
    QuickEdges(const Mapping &map, std::pair<LD, LD> r)
    {
        // storedXAt(d) = d * a + b, expanded.
        const LD a = r.first * r.second;
        const LD b = -(map.tx * r.first + map.bx) * r.second;
        m_a = static_cast<double>(a);
        m_b = static_cast<double>(b);
        // The expanded terms bound the rounding of both formulas.
        m_terms = static_cast<double>(std::abs(map.tx * r.first * r.second)
                                      + std::abs(map.bx * r.second));
        m_ok = std::isfinite(m_a) && std::isfinite(m_b) && std::isfinite(m_terms)
            && std::abs(m_a) < 0x1p900 && std::abs(m_b) < 0x1p900 && m_terms < 0x1p900;
    }

    /// The edge at device x \a column and its error bound, infinite when
    /// unknown.
    std::pair<double, double> edge(long long column) const
    {
        if (!m_ok)
            return {0, std::numeric_limits<double>::infinity()};
        const double d = static_cast<double>(column) * m_a;
        const double e = d + m_b;
        return {e, (std::abs(d) + std::abs(m_b) + std::abs(e) + m_terms) * 0x1p-50 + 0x1p-1000};
    }

private:
    double m_a = 0, m_b = 0, m_terms = 0;
    bool m_ok = false;
};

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

    /// Reduced columns become vertical runs of \a rows into \a sink, instead
    /// of four points each of the polyline.
    void setRuns(RunSink *sink, const RowMap *rows)
    {
        m_sink = sink;
        m_rows = rows;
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
            // [s, e] has finite y throughout, as has the whole stretch
            // between the breaks around it.
            const std::size_t e = (b != breaksEnd && *b <= last) ? *b - 1 : last;
            m_finite = {b != breaks ? *(b - 1) + 1 : 0, b != breaksEnd ? *b : m_pts.count};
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
            if (i < q && m_sink) {
                // The line in from beyond the plot, the runs, the line out.
                if (i > s) {
                    m_line.add(x[i], y[i]);
                    m_line.finish();
                }
                m_sink->begin(rgb);
                reduce(i, q);
                endRun();
                m_sink->end();
                if (q <= e)
                    m_line.add(x[q - 1], y[q - 1]);
                i = q;
            } else if (i < q) {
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
        const auto r = m_map.reciprocals();
        const QuickEdges quick(m_map, r);
        while (i < q) {
            std::size_t j = q;
            // Past the plot's columns everything left goes in one group.
            if (col >= m_firstColumn - 1 && col <= m_lastColumn + 1) {
                const std::size_t guess = i + std::min(size, q - i);
                // The column after this one most likely ends near here: its
                // memory is on the way while this one is worked on.
                if (guess + size < q) {
                    __builtin_prefetch(x + guess + size);
                    __builtin_prefetch(m_pts.y + guess + size);
                }
                if (rightward) {
                    const auto [estimate, tol] = quick.edge(col + 1);
                    const double e = estimate; // a lambda cannot capture a binding
                    j = groupEnd(x, i, q, guess, [e](double v) { return v < e; });
                    if (!((j == i || x[j - 1] < e - tol) && (j == q || x[j] >= e + tol))) {
                        const double edge = ceilToDouble(m_map.storedXAt(LD(col + 1), r));
                        j = groupEnd(x, i, q, guess, [edge](double v) { return v < edge; });
                    }
                } else {
                    const auto [estimate, tol] = quick.edge(col);
                    const double e = estimate; // a lambda cannot capture a binding
                    j = groupEnd(x, i, q, guess, [e](double v) { return v <= e; });
                    if (!((j == i || x[j - 1] <= e - tol) && (j == q || x[j] > e + tol))) {
                        const double edge = floorToDouble(m_map.storedXAt(LD(col), r));
                        j = groupEnd(x, i, q, guess, [edge](double v) { return v <= edge; });
                    }
                }
            }
            if (j > i) {
                if (m_sink)
                    run(col, i, j);
                else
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

    /// Column \a col's points [i, j) as a run of rows. Neighbouring columns
    /// share the rows between their touching points, each taking the half
    /// nearer its own; across a gap a line joins them.
    void run(long long col, std::size_t i, std::size_t j)
    {
        const double *y = m_pts.y;
        const std::size_t n = j - i;
        std::pair<double, double> range = std::minmax(y[i], y[j - 1]);
        if (n > 2) {
            const RowMap &rows = *m_rows;
            // A block whose rows lie within those found so far changes
            // nothing; within the values found so far it surely does not.
            auto settled = [&rows](std::pair<double, double> found, double lo, double hi) {
                if (lo >= found.first && hi <= found.second)
                    return true;
                const auto [t, b] = rows.rows(found.first, found.second);
                const auto [bt, bb] = rows.rows(lo, hi);
                return bt >= t && bb <= b;
            };
            range = m_pts.pyramid
                ? m_pts.pyramid->minMax(y, i, j, settled, m_finite.first, m_finite.second)
                : minMax(y + i, n);
        }
        auto [top, bottom] = m_rows->rows(range.first, range.second);
        const int entry = m_rows->holding(m_rows->device(y[i]));
        if (m_open && (col == m_col + 1 || col == m_col - 1)) {
            const int exit = m_rows->holding(m_rows->device(y[m_exit]));
            int mine = entry; // the far end of this column's share
            if (entry - exit >= 2) {
                const int half = (entry - exit) / 2;
                m_top = std::min(m_top, exit);
                m_bottom = std::max(m_bottom, exit + half);
                mine = exit + half + 1;
            } else if (exit - entry >= 2) {
                const int half = (exit - entry) / 2;
                m_top = std::min(m_top, exit - half);
                m_bottom = std::max(m_bottom, exit);
                mine = exit - half - 1;
            } else {
                m_top = std::min(m_top, exit);
                m_bottom = std::max(m_bottom, exit);
            }
            top = std::min({top, entry, mine});
            bottom = std::max({bottom, entry, mine});
            m_sink->add(m_col, m_top, m_bottom);
        } else if (m_open) {
            endRun();
            m_line.add(m_pts.x[m_exit], y[m_exit]);
            m_line.add(m_pts.x[i], y[i]);
            m_line.finish();
        }
        m_open = true;
        m_col = col;
        m_top = top;
        m_bottom = bottom;
        m_exit = j - 1;
    }

    void endRun()
    {
        if (m_open)
            m_sink->add(m_col, m_top, m_bottom);
        m_open = false;
    }

    QPainter &m_painter;
    const Points &m_pts;
    const Mapping &m_map;
    ClippedPolyline m_line;
    RunSink *m_sink = nullptr;
    const RowMap *m_rows = nullptr;
    // The points around those being drawn whose y are all finite.
    std::pair<std::size_t, std::size_t> m_finite {0, 0};
    // The column whose run is still open to its right-hand neighbour's share.
    bool m_open = false;
    long long m_col = 0;
    int m_top = 0;
    int m_bottom = 0;
    std::size_t m_exit = 0; // its last point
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

/// Whether \a pen draws a solid line one device pixel wide under \a t, as
/// Qt's raster engine draws it with its aliased cosmetic stroker.
bool onePixelWide(const QPen &pen, const QTransform &t)
{
    if (pen.style() != Qt::SolidLine || pen.brush().style() != Qt::SolidPattern)
        return false;
    const double scale = pen.isCosmetic() ? 1.0 : std::max(std::abs(t.m11()), std::abs(t.m22()));
    return pen.widthF() * scale <= 1;
}

/// The pixels of the painter's image that runs in the pen's colour may be
/// written to directly, or none where the painter must blend or the image
/// holds other pixels than 32-bit RGB.
RunSink::Direct directTarget(QPainter &painter, const QPen &pen, const QRectF &drawnDevice,
                             bool clippedBefore)
{
    QPaintEngine *engine = painter.paintEngine();
    QPaintDevice *device = engine->paintDevice();
    if (!device || device->devType() != QInternal::Image || pen.color().alpha() != 255
        || painter.opacity() != 1
        || (painter.compositionMode() != QPainter::CompositionMode_SourceOver
            && painter.compositionMode() != QPainter::CompositionMode_Source))
        return {};
    auto *image = static_cast<QImage *>(device);
    const QImage::Format format = image->format();
    if (format != QImage::Format_RGB32 && format != QImage::Format_ARGB32
        && format != QImage::Format_ARGB32_Premultiplied)
        return {};

    // Whole pixels strictly inside a device rectangle: in whatever way the
    // clip rounds its edges, these are within it.
    auto inside = [](const QRectF &r) {
        const int left = static_cast<int>(std::clamp(std::floor(r.left()), -1e9, 1e9)) + 1;
        const int top = static_cast<int>(std::clamp(std::floor(r.top()), -1e9, 1e9)) + 1;
        const int right = static_cast<int>(std::clamp(std::ceil(r.right()), -1e9, 1e9)) - 2;
        const int bottom = static_cast<int>(std::clamp(std::ceil(r.bottom()), -1e9, 1e9)) - 2;
        return QRect(QPoint(left, top), QPoint(right, bottom));
    };
    // A clip set before the plot's must be a rectangle, or nothing is
    // written directly.
    QRect safe = inside(drawnDevice) & image->rect();
    if (clippedBefore) {
        if (painter.clipRegion().rectCount() != 1)
            return {};
        safe &= inside(painter.deviceTransform().mapRect(painter.clipBoundingRect()));
    }
    // A widget's painter paints only the region being updated.
    const QRegion system = engine->systemClip();
    if (!system.isEmpty()) {
        if (system.rectCount() != 1)
            return {};
        safe &= system.boundingRect();
    }
    if (safe.isEmpty())
        return {};
    // The raster engine writes into the image's own buffer, shared or not;
    // so do the runs, without detaching it.
    return {const_cast<uchar *>(image->constBits()), image->bytesPerLine(), safe};
}

} // namespace

void paint(QPainter &painter, const QRectF &plotArea, const Points &points, const View &view,
           const QPen &pen, Rasterise rasterise)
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
    const bool axisAligned = t.type() <= QTransform::TxScale && t.m11() > 0 && t.m22() > 0;
    if (t.type() <= QTransform::TxScale && t.m11() != 0) {
        map.sx = t.m11();
        map.tx = t.dx();
        map.sy = t.m22();
        map.ty = t.dy();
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

    // A raster device with a line one device pixel wide takes dense columns
    // as runs of pixels; wider or patterned lines, and vector devices, keep
    // the reduced polyline.
    const bool runs = dense && searchable && axisAligned && onePixelWide(pen, t)
        && painter.paintEngine() && painter.paintEngine()->type() == QPaintEngine::Raster
        && std::isfinite(map.sy * map.ayd) && std::isfinite(map.sy * map.byd + map.ty);

    const bool clippedBefore = painter.hasClipping();
    painter.save();
    try {
        painter.setClipRect(drawn, Qt::IntersectClip);
        painter.setBrush(Qt::NoBrush);
        // A dense line is reduced per pixel column, which changes the edge
        // pixels of an antialiased line; drawn aliased it is exact.
        painter.setRenderHint(QPainter::Antialiasing, !dense);
        // Runs leave the polyline only the lines in and out and across gaps.
        Painter p(painter, points, map, safe,
                  runs        ? 8
                      : dense ? 4 * columns + 8
                              : last - first + 2);
        p.setReduction(dense && searchable, lb, ub, firstColumn, lastColumn);
        const QRectF drawnDevice = t.mapRect(drawn);
        const RowMap rows(map, drawnDevice.top(), drawnDevice.bottom());
        RunSink sink(painter, map,
                     runs && rasterise == Rasterise::Direct
                         ? directTarget(painter, pen, drawnDevice, clippedBefore)
                         : RunSink::Direct {});
        if (runs)
            p.setRuns(&sink, &rows);
        p.draw(first, last, pen);
    } catch (const std::exception &e) {
        qWarning("fastline::paint: the line is not drawn: %s", e.what());
    }
    painter.restore();
}

} // namespace fastline
