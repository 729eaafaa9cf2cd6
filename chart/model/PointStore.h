// SPDX-FileCopyrightText: 2026 The function-plots developers
// SPDX-License-Identifier: MIT

#pragma once

#include "model/DoubleArray.h"
#include "model/MinMaxPyramid.h"
#include "model/Points.h"

#include <fpchart/Range.h>

#include <QColor>
#include <QRgb>
#include <QString>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace fpchart {

/// A series' points as plain data: raw X and Y values in two arrays, the
/// points where the line breaks (Y not finite), the points with a colour or
/// a label of their own, the min/max pyramid over Y and the extents, all
/// kept up to date as points come in. It keeps the points in an X order and
/// puts each new point where that order wants it.
///
/// A change that fails leaves the store as it was: whatever can throw
/// (memory) happens before anything changes.
class PointStore
{
public:
    /// How the points are kept by X: as they come, ascending or descending.
    /// Points equal in X keep the order they came in.
    enum class Order { None, Ascending, Descending };

    /// The most points a store holds: its series counts them in int.
    static constexpr std::size_t kMaxSize = std::numeric_limits<int>::max();

    std::size_t size() const { return m_x.size(); }
    double x(std::size_t i) const { return m_x[i]; }
    double y(std::size_t i) const { return m_y[i]; }
    /// The point's own colour, if it has one.
    std::optional<QRgb> color(std::size_t i) const;
    /// The point's own label; empty without one.
    QString label(std::size_t i) const;

    /// The points for drawing and hit testing, shown at their raw values.
    Points points() const;

    /// The extents of the raw values: X over every point, Y over those with a
    /// finite Y. All zero and not valid without points.
    Extents extents() const;

    /// Grows by one with every change of the points.
    quint64 revision() const { return m_revision; }

    Order order() const { return m_order; }
    /// Keeps the points in \a order from now on, reordering those there are.
    void setOrder(Order order);

    /// Removes every point and gives the memory back.
    void clear();

    /// Appends (x, y) when that is the common case: ascending order, at or
    /// after the last point's X, both finite, room reserved. Returns false
    /// and changes nothing otherwise; add() then takes the point.
    bool appendFast(double x, double y);

    /// Adds a point where the order puts it, after any of equal X, and
    /// returns its index; nothing when \a x is not finite or the store is
    /// full. A non-finite \a y breaks the line there. A valid \a color and a
    /// non-empty \a label become the point's own. Throws std::bad_alloc and
    /// changes nothing when memory runs out.
    std::optional<std::size_t> add(double x, double y, const QString &label, const QColor &color);

    /// Why append() refused its points.
    struct Refusal
    {
        enum class Reason {
            SizesDiffer, // x, y and the colours (when given) differ in length
            TooMany, // the store would hold more than kMaxSize points
            NotFinite, // point `index` has a value that is not finite
            OutOfOrder, // point `index` has X on the wrong side of `previous`
        };
        Reason reason = Reason::SizesDiffer;
        std::size_t index = 0;
        double previous = 0; // the X before point `index`
    };

    /// Appends the points (x[i], y[i]) after the existing ones, coloured by
    /// colors[i] as add() colours them (\a colors may be empty). Every value
    /// must be finite and X in the store's order, not before the last
    /// point's; input that breaks a rule is refused whole and nothing is
    /// added. Throws std::bad_alloc and changes nothing when memory runs out.
    std::optional<Refusal> append(std::span<const double> x, std::span<const double> y,
                                  std::span<const QColor> colors);

private:
    /// Sparse per-point data, sorted by point index.
    template<typename T> using Sparse = std::vector<std::pair<std::size_t, T>>;

    /// 1 for ascending X, -1 for descending, 0 for none.
    int direction() const;
    std::size_t insertPosition(double x) const;
    void reserveOne(bool finiteY, const QString &label, const QColor &color);
    void insertAt(std::size_t pos, double x, double y, const QString &label, const QColor &color);
    /// Widens the extents by one point; \a first when it is the only one.
    void widenExtents(double x, double y, bool first);
    std::optional<Refusal> appendChecked(std::span<const double> x, std::span<const double> y);
    void appendColors(std::size_t first, std::span<const QColor> colors);
    /// Widens the extents by the points \a x just appended from \a first on.
    void widenExtents(std::span<const double> x, std::size_t first);

    DoubleArray m_x;
    DoubleArray m_y;
    // Extremes of m_y per block, kept while points come in.
    MinMaxPyramid m_pyramid;
    // Points whose Y is not finite: the line breaks there.
    std::vector<std::size_t> m_breaks;
    Sparse<QRgb> m_colors;
    Sparse<QString> m_labels;

    // Extents of the raw values, kept up to date as points come in.
    double m_minX = 0, m_maxX = 0, m_minY = 0, m_maxY = 0;
    bool m_anyFiniteY = false;
    // X is non-decreasing, whatever the order: drawing can search it.
    bool m_ascending = true;
    Order m_order = Order::Ascending;
    quint64 m_revision = 0;
};

inline bool PointStore::appendFast(double x, double y)
{
    // A few compares and two stores. NaN fails x >= back().
    const std::size_t n = m_x.size();
    constexpr double big = std::numeric_limits<double>::max();
    if (!(m_order == Order::Ascending && n > 0 && n < m_x.capacity() && x >= m_x.back() && x <= big
          && std::abs(y) <= big && n < kMaxSize))
        return false;
    m_x.appendUnchecked(x);
    m_y.appendUnchecked(y);
    m_pyramid.appended(m_y.data(), n + 1);
    ++m_revision;
    m_maxX = x;
    if (m_anyFiniteY) {
        m_minY = std::min(m_minY, y);
        m_maxY = std::max(m_maxY, y);
    } else {
        m_minY = m_maxY = y;
        m_anyFiniteY = true;
    }
    return true;
}

} // namespace fpchart
