// SPDX-FileCopyrightText: 2026 The function-plots developers
// SPDX-License-Identifier: MIT

#include "model/PointStore.h"

#include <cmath>
#include <functional>
#include <tuple>

namespace fpchart {

namespace {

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
template<typename Sparse> void sparseShift(Sparse &s, std::size_t pos)
{
    for (auto it = sparseFind(s, pos); it != s.end(); ++it)
        ++it->first;
}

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

std::optional<QRgb> PointStore::color(std::size_t i) const
{
    const auto it = sparseFind(m_colors, i);
    if (it == m_colors.end() || it->first != i)
        return std::nullopt;
    return it->second;
}

QString PointStore::label(std::size_t i) const
{
    const auto it = sparseFind(m_labels, i);
    if (it == m_labels.end() || it->first != i)
        return QString();
    return it->second;
}

Points PointStore::points() const
{
    Points points;
    points.x = m_x.data();
    points.y = m_y.data();
    points.count = m_x.size();
    points.ascending = m_ascending;
    points.breaks = m_breaks.data();
    points.breakCount = m_breaks.size();
    points.colors = m_colors.data();
    points.colorCount = m_colors.size();
    points.pyramid = &m_pyramid;
    return points;
}

Extents PointStore::extents() const
{
    if (m_x.size() == 0)
        return {};
    return {{m_minX, m_maxX}, {m_minY, m_maxY}, m_anyFiniteY};
}

int PointStore::direction() const
{
    switch (m_order) {
    case Order::Ascending:
        return 1;
    case Order::Descending:
        return -1;
    case Order::None:
        break;
    }
    return 0;
}

std::size_t PointStore::insertPosition(double x) const
{
    const std::size_t n = m_x.size();
    const double *b = m_x.data();
    switch (m_order) {
    case Order::Ascending:
        if (n == 0 || m_x.back() <= x)
            return n;
        return static_cast<std::size_t>(std::upper_bound(b, b + n, x) - b);
    case Order::Descending:
        if (n == 0 || m_x.back() >= x)
            return n;
        return static_cast<std::size_t>(std::upper_bound(b, b + n, x, std::greater<>()) - b);
    case Order::None:
        break;
    }
    return n;
}

void PointStore::setOrder(Order order)
{
    m_order = order;
    const std::size_t n = m_x.size();
    if (order == Order::None || n < 2)
        return;
    std::vector<std::size_t> perm(n);
    for (std::size_t i = 0; i < n; ++i)
        perm[i] = i;
    const double *x = m_x.data();
    if (order == Order::Ascending)
        std::stable_sort(perm.begin(), perm.end(),
                         [x](std::size_t a, std::size_t b) { return x[a] < x[b]; });
    else
        std::stable_sort(perm.begin(), perm.end(),
                         [x](std::size_t a, std::size_t b) { return x[a] > x[b]; });
    std::vector<std::size_t> inverse(n);
    for (std::size_t i = 0; i < n; ++i)
        inverse[perm[i]] = i;
    m_x.permute(perm);
    m_y.permute(perm);
    for (std::size_t &b : m_breaks)
        b = inverse[b];
    std::sort(m_breaks.begin(), m_breaks.end());
    auto remap = [&inverse](auto &sparse) {
        for (auto &e : sparse)
            e.first = inverse[e.first];
        std::sort(sparse.begin(), sparse.end(),
                  [](const auto &a, const auto &b) { return a.first < b.first; });
    };
    remap(m_colors);
    remap(m_labels);
    m_ascending = std::is_sorted(m_x.data(), m_x.data() + n);
    m_pyramid.clear();
    m_pyramid.extend(m_y.data(), n);
    ++m_revision;
}

void PointStore::clear()
{
    m_x.clear();
    m_y.clear();
    m_pyramid.clear();
    m_breaks = {};
    m_colors = {};
    m_labels = {};
    m_anyFiniteY = false;
    m_ascending = true;
    m_minX = m_maxX = m_minY = m_maxY = 0;
    ++m_revision;
}

std::optional<std::size_t> PointStore::add(double x, double y, const QString &label,
                                           const QColor &color)
{
    if (!std::isfinite(x))
        return std::nullopt;
    const std::size_t n = m_x.size();
    if (n >= kMaxSize)
        return std::nullopt;
    reserveOne(std::isfinite(y), label, color);
    const std::size_t pos = insertPosition(x);
    insertAt(pos, x, y, label, color);
    widenExtents(x, y, n == 0);
    ++m_revision;
    return pos;
}

void PointStore::reserveOne(bool finiteY, const QString &label, const QColor &color)
{
    // Everything that can throw happens before anything changes.
    const std::size_t n = m_x.size();
    m_x.reserve(n + 1);
    m_y.reserve(n + 1);
    if (!finiteY)
        reserveOneMore(m_breaks);
    if (color.isValid())
        reserveOneMore(m_colors);
    if (!label.isEmpty())
        reserveOneMore(m_labels);
}

void PointStore::insertAt(std::size_t pos, double x, double y, const QString &label,
                          const QColor &color)
{
    const std::size_t n = m_x.size();
    if (m_ascending && ((pos > 0 && m_x[pos - 1] > x) || (pos < n && x > m_x[pos])))
        m_ascending = false;
    m_x.insertUnchecked(pos, x);
    m_y.insertUnchecked(pos, y);
    // What points after it have of their own moves up with them.
    if (pos != n) {
        for (auto it = std::lower_bound(m_breaks.begin(), m_breaks.end(), pos);
             it != m_breaks.end(); ++it)
            ++*it;
        sparseShift(m_colors, pos);
        sparseShift(m_labels, pos);
    }
    if (!std::isfinite(y))
        m_breaks.insert(std::lower_bound(m_breaks.begin(), m_breaks.end(), pos), pos);
    if (color.isValid())
        m_colors.insert(sparseFind(m_colors, pos), {pos, color.rgba()});
    if (!label.isEmpty())
        m_labels.insert(sparseFind(m_labels, pos), {pos, label});
    if (pos == n) {
        m_pyramid.appended(m_y.data(), n + 1);
    } else {
        m_pyramid.truncate(pos);
        m_pyramid.extend(m_y.data(), n + 1);
    }
}

void PointStore::widenExtents(double x, double y, bool first)
{
    if (first) {
        m_minX = m_maxX = x;
    } else {
        m_minX = std::min(m_minX, x);
        m_maxX = std::max(m_maxX, x);
    }
    if (!std::isfinite(y))
        return;
    if (!m_anyFiniteY) {
        m_minY = m_maxY = y;
        m_anyFiniteY = true;
    } else {
        m_minY = std::min(m_minY, y);
        m_maxY = std::max(m_maxY, y);
    }
}

std::optional<PointStore::Refusal> PointStore::append(std::span<const double> x,
                                                      std::span<const double> y,
                                                      std::span<const QColor> colors)
{
    const std::size_t m = x.size();
    if (y.size() != m || (!colors.empty() && colors.size() != m))
        return Refusal {Refusal::Reason::SizesDiffer};
    if (m == 0)
        return std::nullopt;
    const std::size_t n = m_x.size();
    if (m > kMaxSize - n)
        return Refusal {Refusal::Reason::TooMany};

    // Everything that can throw happens before anything changes.
    std::size_t colored = 0;
    for (const QColor &c : colors)
        colored += c.isValid() ? 1U : 0U;
    m_x.reserve(n + m);
    m_y.reserve(n + m);
    m_colors.reserve(m_colors.size() + colored);

    if (std::optional<Refusal> refusal = appendChecked(x, y))
        return refusal;
    appendColors(n, colors);
    widenExtents(x, n);
    ++m_revision;
    return std::nullopt;
}

std::optional<PointStore::Refusal> PointStore::appendChecked(std::span<const double> x,
                                                             std::span<const double> y)
{
    const std::size_t n = m_x.size();
    const std::size_t m = x.size();
    const int sign = direction();
    const double previous = n > 0 ? m_x.back() : (sign >= 0 ? -1.0 : 1.0) * HUGE_VAL;
    // Checked and copied a chunk at a time, so the copy reads what the check
    // has just brought into the cache; a bad point undoes the chunks before.
    constexpr std::size_t chunk = 4096;
    for (std::size_t k = 0; k < m; k += chunk) {
        const std::size_t end = std::min(m, k + chunk);
        const std::size_t bad
            = firstBadPoint(x.data(), y.data(), k, end, k == 0 ? previous : x[k - 1], sign);
        if (bad != end) {
            m_x.truncate(n);
            m_y.truncate(n);
            m_pyramid.truncate(n);
            const bool finite = std::isfinite(x[bad]) && std::isfinite(y[bad]);
            return Refusal {finite ? Refusal::Reason::OutOfOrder : Refusal::Reason::NotFinite, bad,
                            bad == 0 ? previous : x[bad - 1]};
        }
        m_x.appendUnchecked(x.data() + k, end - k);
        m_y.appendUnchecked(y.data() + k, end - k);
        m_pyramid.extend(m_y.data(), n + end);
    }
    return std::nullopt;
}

void PointStore::appendColors(std::size_t first, std::span<const QColor> colors)
{
    for (std::size_t k = 0; k < colors.size(); ++k) {
        if (colors[k].isValid())
            m_colors.push_back({first + k, colors[k].rgba()});
    }
}

void PointStore::widenExtents(std::span<const double> x, std::size_t first)
{
    // The points [n, n + m) have just been appended, after point n - 1.
    const std::size_t n = first;
    const std::size_t m = x.size();
    const int sign = direction();
    const double previous = n > 0 ? m_x[n - 1] : (sign >= 0 ? -1.0 : 1.0) * HUGE_VAL;
    double lowX = x[0];
    double highX = x[m - 1];
    if (sign < 0)
        std::swap(lowX, highX);
    if (sign == 0) {
        std::tie(lowX, highX) = fpchart::minMax(x.data(), m);
        if (m_ascending)
            m_ascending = (n == 0 || x[0] >= previous) && std::is_sorted(x.begin(), x.end());
    } else if (sign < 0) {
        m_ascending = m_ascending && lowX == highX && (n == 0 || x[0] == previous);
    }
    const auto [lowY, highY] = m_pyramid.minMax(m_y.data(), n, n + m);
    m_minX = n == 0 ? lowX : std::min(m_minX, lowX);
    m_maxX = n == 0 ? highX : std::max(m_maxX, highX);
    m_minY = m_anyFiniteY ? std::min(m_minY, lowY) : lowY;
    m_maxY = m_anyFiniteY ? std::max(m_maxY, highY) : highY;
    m_anyFiniteY = true;
}

} // namespace fpchart
