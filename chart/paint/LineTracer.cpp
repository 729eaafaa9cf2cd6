// SPDX-FileCopyrightText: 2026 The function-plots developers
// SPDX-License-Identifier: MIT

#include "paint/LineTracer.h"

#include "model/MinMaxPyramid.h"
#include "paint/ColumnEdges.h"
#include "paint/ColumnRuns.h"
#include "paint/Prefetch.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace fpchart {

template<typename XS, typename YS>
LineTracer<XS, YS>::LineTracer(QPainter &painter, const Points &points, XS xs, YS ys,
                               const LineMapping &map, const QRectF &safe, std::size_t expected)
    : m_painter(painter), m_pts(points), m_xs(xs), m_ys(ys), m_map(map),
      m_line(painter, map, safe, expected)
{
}

template<typename XS, typename YS>
void LineTracer<XS, YS>::setReduction(bool reduce, std::size_t lb, std::size_t ub,
                                      long long firstColumn, long long lastColumn)
{
    m_reduce = reduce;
    m_lb = lb;
    m_ub = ub;
    m_firstColumn = firstColumn;
    m_lastColumn = lastColumn;
}

template<typename XS, typename YS>
void LineTracer<XS, YS>::setRuns(RunSink *sink, const RowMap *rows)
{
    m_sink = sink;
    m_rows = rows;
}

template<typename XS, typename YS>
void LineTracer<XS, YS>::trace(std::size_t first, std::size_t last, const QPen &pen)
{
    // Breaks and colours hold indices plus the base.
    const std::size_t base = m_pts.indexBase;
    const std::size_t *breaks = m_pts.breaks;
    const std::size_t *breaksEnd = breaks + m_pts.breakCount;
    const auto *colors = m_pts.colors;
    const auto *colorsEnd = colors + m_pts.colorCount;
    const std::size_t *b = std::lower_bound(breaks, breaksEnd, first + base);
    const auto *c = std::lower_bound(colors, colorsEnd, first + 1 + base,
                                     [](const auto &e, std::size_t i) { return e.first < i; });
    QPen stretchPen = pen;
    const QRgb penColor = pen.color().rgba();

    std::size_t s = first;
    while (s <= last) {
        if (b != breaksEnd && *b - base == s) {
            ++b;
            ++s;
            continue;
        }
        // [s, e] has finite y throughout, as has the whole stretch between
        // the breaks around it.
        const std::size_t e = (b != breaksEnd && *b - base <= last) ? *b - base - 1 : last;
        m_finite
            = {b != breaks ? *(b - 1) - base + 1 : 0, b != breaksEnd ? *b - base : m_pts.count};
        // Split where segments change colour: a point's colour is that of
        // the segment ending at it.
        while (s < e) {
            while (c != colorsEnd && c->first - base <= s)
                ++c;
            if (c == colorsEnd || c->first - base > e) {
                traceStretch(s, e, stretchPen, penColor);
                break;
            }
            const std::size_t k0 = c->first - base;
            if (k0 - 1 > s)
                traceStretch(s, k0 - 1, stretchPen, penColor);
            const QRgb rgb = c->second;
            std::size_t k = k0;
            for (++c; c != colorsEnd && c->first - base == k + 1 && c->first - base <= e
                 && c->second == rgb;
                 ++c)
                ++k;
            traceStretch(k0 - 1, k, stretchPen, rgb);
            s = k;
        }
        s = e + 1;
    }
}

template<typename XS, typename YS>
void LineTracer<XS, YS>::traceStretch(std::size_t s, std::size_t e, QPen &pen, QRgb rgb)
{
    if (pen.color().rgba() != rgb) {
        pen.setColor(QColor::fromRgba(rgb));
    }
    m_painter.setPen(pen);
    const XS &x = m_xs;
    const YS &y = m_ys;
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
            reduceColumns(i, q);
            closeRun();
            m_sink->end();
            if (q <= e)
                m_line.add(x[q - 1], y[q - 1]);
            i = q;
        } else if (i < q) {
            reduceColumns(i, q);
            i = q;
        }
        for (; i <= e; ++i)
            m_line.add(x[i], y[i]);
    }
    m_line.finish();
}

template<typename XS, typename YS>
void LineTracer<XS, YS>::reduceColumns(std::size_t p, std::size_t q)
{
    const XS &x = m_xs;
    const ColumnEdges edges(m_map);
    const long long step = edges.rightward() ? 1 : -1;
    const LD firstDev = ld::floor(m_map.deviceX(x[p]));
    long long col
        = static_cast<long long>(std::clamp(firstDev, LD(m_firstColumn - 1), LD(m_lastColumn + 1)));
    std::size_t i = p;
    std::size_t size = 1; // points in the last column: the guess for the next
    while (i < q) {
        std::size_t j = q;
        // Past the plot's columns everything left goes in one group.
        if (col >= m_firstColumn - 1 && col <= m_lastColumn + 1) {
            const std::size_t guess = i + std::min(size, q - i);
            // The column after this one most likely ends near here: its
            // memory is on the way while this one is worked on.
            if (guess + size < q) {
                prefetch(x.address(guess + size));
                prefetch(m_ys.data() + guess + size);
                // And what the pyramid reads at that end.
                if (m_pts.pyramid)
                    m_pts.pyramid->prefetchEnd(m_ys.data(), guess + size, m_pts.count);
            }
            j = edges.end(x, i, q, guess, col);
        }
        if (j > i) {
            if (m_sink)
                addColumnRun(col, i, j);
            else
                addColumnPoints(i, j);
            size = j - i;
        }
        i = j;
        col += step;
    }
}

template<typename XS, typename YS>
inline void LineTracer<XS, YS>::addColumnPoints(std::size_t i, std::size_t j)
{
    const XS &x = m_xs;
    const YS &y = m_ys;
    const std::size_t n = j - i;
    m_line.add(x[i], y[i]);
    if (n > 2) {
        const auto [lo, hi]
            = m_pts.pyramid ? m_pts.pyramid->minMax(y.data(), i, j) : minMax(y.data() + i, n);
        // End beside the last point: first visit the extreme away from it.
        const bool up = y[j - 1] >= y[i];
        m_line.add(x[i], up ? lo : hi);
        m_line.add(x[j - 1], up ? hi : lo);
    }
    if (n > 1)
        m_line.add(x[j - 1], y[j - 1]);
}

// Neighbouring columns share the rows between their touching points, each
// taking the half nearer its own; across a gap a line joins them.
template<typename XS, typename YS>
inline void LineTracer<XS, YS>::addColumnRun(long long col, std::size_t i, std::size_t j)
{
    const YS &y = m_ys;
    const std::size_t n = j - i;
    std::pair<double, double> range = std::minmax(y[i], y[j - 1]);
    if (n > 2) {
        const RowMap &rows = *m_rows;
        // A block whose rows lie within those found so far changes nothing;
        // within the values found so far it surely does not.
        auto settled = [&rows](std::pair<double, double> found, double lo, double hi) {
            if (lo >= found.first && hi <= found.second)
                return true;
            const auto [t, b] = rows.rows(found.first, found.second);
            const auto [bt, bb] = rows.rows(lo, hi);
            return bt >= t && bb <= b;
        };
        range = m_pts.pyramid
            ? m_pts.pyramid->minMax(y.data(), i, j, settled, m_finite.first, m_finite.second)
            : minMax(y.data() + i, n);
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
        closeRun();
        m_line.add(m_xs[m_exit], y[m_exit]);
        m_line.add(m_xs[i], y[i]);
        m_line.finish();
    }
    m_open = true;
    m_col = col;
    m_top = top;
    m_bottom = bottom;
    m_exit = j - 1;
}

template<typename XS, typename YS> inline void LineTracer<XS, YS>::closeRun()
{
    if (m_open)
        m_sink->add(m_col, m_top, m_bottom);
    m_open = false;
}

// The kinds of storage visitPoints() hands out.
template class LineTracer<ArrayX, ArrayY<double>>;
template class LineTracer<EvenlySpacedX, ArrayY<double>>;
template class LineTracer<EvenlySpacedX, ArrayY<float>>;

} // namespace fpchart
