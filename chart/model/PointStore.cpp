// SPDX-FileCopyrightText: 2026 The function-plots developers
// SPDX-License-Identifier: MIT

#include "model/PointStore.h"

#include "model/SampleFile.h"

#include <cmath>
#include <functional>
#include <tuple>
#include <type_traits>

namespace fpchart {

namespace {

constexpr double kBig = std::numeric_limits<double>::max();

bool finite(double v)
{
    return std::abs(v) <= kBig;
}

template<typename Container> auto sparseFind(Container &s, std::size_t key)
{
    return std::lower_bound(s.begin(), s.end(), key,
                            [](const auto &e, std::size_t k) { return e.first < k; });
}

/// Shifts the keys at or after \a key by one to make room for a new point.
template<typename Sparse> void sparseShift(Sparse &s, std::size_t key)
{
    for (auto it = sparseFind(s, key); it != s.end(); ++it)
        ++it->first;
}

std::size_t keyOf(std::size_t key)
{
    return key;
}

template<typename T> std::size_t keyOf(const std::pair<std::size_t, T> &e)
{
    return e.first;
}

/// Drops the entries of \a s keyed below \a key, all at its front.
template<typename Sparse> void sparseDropBelow(Sparse &s, std::size_t key)
{
    if (s.empty() || keyOf(s.front()) >= key)
        return;
    s.dropFront(static_cast<std::size_t>(
        std::lower_bound(s.begin(), s.end(), key,
                         [](const auto &e, std::size_t k) { return keyOf(e) < k; })
        - s.begin()));
}

/// Index of the first point in [from, to) that is not finite in X or Y or
/// breaks the X order (\a sign 1 ascending, -1 descending, 0 any) after
/// \a previous, or \a to. Runs without a branch per point.
std::size_t firstBadPoint(const double *x, const double *y, std::size_t from, std::size_t to,
                          double previous, int sign)
{
    const double s = sign;
    // Counted as integers: '&' on the comparisons keeps the loop free of
    // branches, where '&&' would add one per operand.
    unsigned ok = 1;
    double prev = sign == 0 ? 0 : previous;
    for (std::size_t k = from; k < to; ++k) {
        const double v = x[k];
        ok &= static_cast<unsigned>(std::abs(v) <= kBig)
            & static_cast<unsigned>(std::abs(y[k]) <= kBig)
            & static_cast<unsigned>(s * v >= s * prev);
        prev = v;
    }
    if (ok != 0)
        return to;
    prev = sign == 0 ? 0 : previous;
    for (std::size_t k = from; k < to; ++k) {
        if (!(std::abs(x[k]) <= kBig && std::abs(y[k]) <= kBig && s * x[k] >= s * prev))
            return k;
        prev = x[k];
    }
    return to;
}

/// The first of the \a n sorted values \a a that \a x comes before, as
/// std::upper_bound finds it, but without a branch to mispredict at each
/// step and with the next step's values on their way: where the values do
/// not fit in the cache that halves the time.
template<typename Before>
std::size_t upperBound(const double *a, std::size_t n, double x, Before before)
{
    if (n == 0)
        return 0;
    const double *base = a;
    while (n > 1) {
        const std::size_t half = n / 2;
        __builtin_prefetch(base + half / 2);
        __builtin_prefetch(base + half + half / 2);
        base = before(x, base[half]) ? base : base + half;
        n -= half;
    }
    return static_cast<std::size_t>(base - a) + (before(x, *base) ? 0U : 1U);
}

} // namespace

PointStore::PointStore() = default;
PointStore::~PointStore() = default;

PointStore &PointStore::ready() const
{
    // Every store is made non-const; reads merge what is waiting first.
    auto &self = const_cast<PointStore &>(*this);
    self.settle();
    if (self.m_pending.count > 0)
        self.merge();
    return self;
}

bool PointStore::openStream()
{
    // A full ring in ascending X, where every new point drops the first
    // one; what the dropped points have of their own is trimmed when the
    // new ones are taken in. A mirrored ring has room past its end for them.
    const std::size_t n = m_y.size();
    if (!(m_order == Order::Ascending && m_ascending && !m_even && !m_file && m_max != 0
          && n == m_max && m_pending.count == 0 && m_x.mirrored() && m_y.mirrored()))
        return false;
    const std::size_t next = m_y.origin() + n;
    const std::size_t room
        = std::min({kStreamBlock - next % kStreamBlock, m_x.tailRoom(), m_y.tailRoom()});
    if (room == 0)
        return false;
    m_stream.x = m_x.openTail(room);
    m_stream.y = m_y.openTail(room);
    m_stream.used = 0;
    m_stream.room = room;
    m_stream.lastX = m_x.back();
    return true;
}

void PointStore::closeStream()
{
    const std::size_t n = m_stream.used;
    const std::size_t room = m_stream.room;
    m_stream.used = 0;
    m_stream.room = 0;
    m_x.takeTail(n, room);
    m_y.takeTail(n, room);
    if (n == 0)
        return;
    m_base += n;
    m_evenX.first += n;
    sparseDropBelow(m_breaks, m_base);
    sparseDropBelow(m_colors, m_base);
    sparseDropBelow(m_labels, m_base);
    m_maxX = m_stream.lastX;
    m_pyramid.setOrigin(m_y.origin());
    m_pyramid.extend(m_y.data(), m_y.size());
    m_extentsStale = true;
    m_extentsCache.reset();
    m_revision += n;
}

void PointStore::takeStream()
{
    closeStream();
    openStream();
}

double PointStore::x(std::size_t i) const
{
    if (m_file)
        return m_file->even().at(i);
    const PointStore &s = ready();
    return s.m_even ? s.m_evenX.at(s.m_evenX.first + i) : s.m_x[i];
}

double PointStore::y(std::size_t i) const
{
    if (m_file)
        return m_file->value(i);
    return ready().m_y[i];
}

std::optional<QRgb> PointStore::color(std::size_t i) const
{
    const PointStore &s = ready();
    const auto it = sparseFind(s.m_colors, s.m_base + i);
    if (it == s.m_colors.end() || it->first != s.m_base + i)
        return std::nullopt;
    return it->second;
}

QString PointStore::label(std::size_t i) const
{
    const PointStore &s = ready();
    const auto it = sparseFind(s.m_labels, s.m_base + i);
    if (it == s.m_labels.end() || it->first != s.m_base + i)
        return QString();
    return it->second;
}

Points PointStore::points() const
{
    Points points;
    if (m_file) {
        points.even = m_file->even();
        points.y = m_file->doubles();
        points.yFloat = m_file->floats();
        points.count = m_fileCount;
        points.ascending = true;
        const std::vector<std::size_t> &breaks = m_file->breaks();
        points.breaks = breaks.data();
        points.breakCount = static_cast<std::size_t>(
            std::lower_bound(breaks.begin(), breaks.end(), m_fileCount) - breaks.begin());
        points.pyramid = &m_file->pyramid();
        return points;
    }
    PointStore &s = ready();
    s.m_pyramid.extend(m_y.data(), m_y.size());
    points.x = m_even ? nullptr : m_x.data();
    points.y = m_y.data();
    points.even = m_evenX;
    points.count = m_y.size();
    points.ascending = m_ascending;
    points.breaks = m_breaks.data();
    points.breakCount = m_breaks.size();
    points.colors = m_colors.data();
    points.colorCount = m_colors.size();
    points.indexBase = m_base;
    points.pyramid = &m_pyramid;
    return points;
}

Extents PointStore::extents() const
{
    settle();
    if (size() == 0)
        return {};
    if (m_file || m_extentsStale) {
        if (!m_extentsCache)
            m_extentsCache = computeExtents();
        return *m_extentsCache;
    }
    return {{m_minX, m_maxX}, {m_minY, m_maxY}, m_anyFiniteY};
}

Extents PointStore::computeExtents() const
{
    Extents e;
    if (m_file) {
        e.x = {m_file->even().at(0), m_file->even().at(m_file->count() - 1)};
        std::pair<double, double> y {0, 0};
        if (const double *d = m_file->doubles())
            y = m_file->pyramid().finiteMinMax(d, 0, m_fileCount);
        else
            y = m_file->pyramid().finiteMinMax(m_file->floats(), 0, m_fileCount);
        e.valid = y.first <= y.second;
        if (e.valid)
            e.y = {y.first, y.second};
        return e;
    }
    PointStore &s = ready();
    const std::size_t n = m_y.size();
    s.m_pyramid.extend(m_y.data(), n);
    if (m_even) {
        e.x = {m_evenX.at(m_evenX.first), m_evenX.at(m_evenX.first + n - 1)};
    } else if (m_order == Order::None && !m_ascending) {
        const auto [lo, hi] = fpchart::minMax(m_x.data(), n);
        e.x = {lo, hi};
    } else {
        const double a = m_x[0];
        const double b = m_x[n - 1];
        e.x = {std::min(a, b), std::max(a, b)};
    }
    const auto [lo, hi] = m_pyramid.finiteMinMax(m_y.data(), 0, n);
    e.valid = lo <= hi;
    if (e.valid)
        e.y = {lo, hi};
    return e;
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
        if (x < b[0])
            return 0;
        return upperBound(b, n, x, std::less<>());
    case Order::Descending:
        if (n == 0 || m_x.back() >= x)
            return n;
        if (x > b[0])
            return 0;
        return upperBound(b, n, x, std::greater<>());
    case Order::None:
        break;
    }
    return n;
}

void PointStore::setOrder(Order order)
{
    ready();
    if (order != m_order && m_even && order == Order::Descending)
        materializeX();
    m_order = order;
    const std::size_t n = m_y.size();
    if (order == Order::None || n < 2 || m_file || m_even)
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
    const std::size_t base = m_base;
    std::vector<std::size_t> breaks = m_breaks.take();
    for (std::size_t &b : breaks)
        b = inverse[b - base] + base;
    std::sort(breaks.begin(), breaks.end());
    m_breaks.assign(std::move(breaks));
    auto remap = [&inverse, base](auto &sparse) {
        auto v = sparse.take();
        for (auto &e : v)
            e.first = inverse[e.first - base] + base;
        std::sort(v.begin(), v.end(),
                  [](const auto &a, const auto &b) { return a.first < b.first; });
        sparse.assign(std::move(v));
    };
    remap(m_colors);
    remap(m_labels);
    m_ascending = std::is_sorted(m_x.data(), m_x.data() + n);
    m_pyramid.truncate(0);
    m_pyramid.extend(m_y.data(), n);
    ++m_revision;
}

void PointStore::clear()
{
    m_stream = {};
    m_x.clear();
    m_y.clear();
    m_pyramid.clear();
    m_breaks.clear();
    m_colors.clear();
    m_labels.clear();
    m_base = kBase;
    m_pending = {};
    m_file.reset();
    m_fileCount = 0;
    m_evenX.first = 0;
    m_anyFiniteY = false;
    m_extentsStale = false;
    m_extentsCache.reset();
    m_ascending = true;
    m_minX = m_maxX = m_minY = m_maxY = 0;
    ++m_revision;
}

std::size_t PointStore::ringCapacity(std::size_t count)
{
    const std::size_t unit
        = std::max(DoubleArray::kRingGranule, MinMaxPyramid::ringAlignment(count, kRingLeaf));
    return (count + unit - 1) / unit * unit;
}

void PointStore::makeRing()
{
    const std::size_t capacity = ringCapacity(m_max);
    MinMaxPyramid pyramid;
    pyramid.setRing(capacity, kRingLeaf);
    m_y.setRing(capacity);
    if (!m_even)
        m_x.setRing(capacity);
    m_pyramid = std::move(pyramid);
    m_pyramid.setOrigin(m_y.origin());
    m_pyramid.extend(m_y.data(), m_y.size());
}

void PointStore::setMaximumCount(std::size_t count)
{
    ready();
    if (count == m_max)
        return;
    if (m_file || (count != 0 && m_y.size() == 0)) {
        // An empty store becomes a ring with its first point.
        m_max = count;
        if (count == 0 && m_y.ring() != 0)
            clear();
        return;
    }
    const std::size_t n = m_y.size();
    if (count == 0) {
        DoubleArray y;
        DoubleArray x;
        y.reserve(n);
        y.appendUnchecked(m_y.data(), n);
        if (!m_even) {
            x.reserve(n);
            x.appendUnchecked(m_x.data(), n);
        }
        m_y.swap(y);
        m_x.swap(x);
        m_max = 0;
        m_pyramid.clear();
        m_pyramid.extend(m_y.data(), n);
        return;
    }
    // The new arrays first: when memory runs out nothing has changed.
    const std::size_t drop = n > count ? n - count : 0;
    const std::size_t capacity = ringCapacity(count);
    DoubleArray y;
    y.setRing(capacity);
    y.appendUnchecked(m_y.data() + drop, n - drop);
    DoubleArray x;
    if (!m_even) {
        x.setRing(capacity);
        x.appendUnchecked(m_x.data() + drop, n - drop);
    }
    MinMaxPyramid pyramid;
    pyramid.setRing(capacity, kRingLeaf);
    m_y.swap(y);
    m_x.swap(x);
    m_pyramid = std::move(pyramid);
    m_max = count;
    m_base += drop;
    m_evenX.first += drop;
    sparseDropBelow(m_breaks, m_base);
    sparseDropBelow(m_colors, m_base);
    sparseDropBelow(m_labels, m_base);
    m_pyramid.setOrigin(m_y.origin());
    m_pyramid.extend(m_y.data(), m_y.size());
    if (drop > 0) {
        m_extentsStale = true;
        m_extentsCache.reset();
        ++m_revision;
    }
}

bool PointStore::setEvenX(double x0, double dx)
{
    if (size() != 0 || m_file || !finite(x0) || !finite(dx) || !(dx > 0))
        return false;
    m_even = true;
    m_evenX = {x0, dx, 0};
    m_x.clear();
    return true;
}

void PointStore::setExplicitX()
{
    settle();
    if (size() != 0)
        materializeX();
    m_even = false;
}

void PointStore::materializeX()
{
    if (!m_even)
        return;
    const std::size_t n = m_y.size();
    DoubleArray x;
    if (m_y.ring() != 0)
        x.setRing(m_y.ring());
    x.reserve(std::max<std::size_t>(n, 16));
    for (std::size_t i = 0; i < n; ++i)
        x.appendUnchecked(m_evenX.at(m_evenX.first + i));
    m_x.swap(x);
    m_even = false;
}

void PointStore::setFile(std::shared_ptr<SampleFile> file)
{
    clear();
    m_file = std::move(file);
    refreshFile();
}

bool PointStore::refreshFile()
{
    if (!m_file)
        return false;
    const std::size_t count = m_file->refresh();
    if (count == m_fileCount)
        return false;
    m_fileCount = count;
    m_extentsCache.reset();
    ++m_revision;
    return true;
}

void PointStore::dropFront(std::size_t n)
{
    m_y.dropFront(n);
    if (!m_even)
        m_x.dropFront(n);
    m_pyramid.setOrigin(m_y.origin());
    m_base += n;
    m_evenX.first += n;
    sparseDropBelow(m_breaks, m_base);
    sparseDropBelow(m_colors, m_base);
    sparseDropBelow(m_labels, m_base);
    m_extentsStale = true;
    m_extentsCache.reset();
}

std::optional<std::size_t> PointStore::add(double x, double y, const QString &label,
                                           const QColor &color)
{
    settle();
    if (!finite(x) || m_file)
        return std::nullopt;
    if (m_max == 0 && size() >= kMaxSize)
        return std::nullopt;
    if (m_max != 0 && m_y.ring() == 0)
        makeRing();
    if (m_even) {
        if (x == nextEvenX()) {
            appendEven(y, label, color);
            return size() - 1;
        }
        materializeX();
    }
    const std::size_t n = m_y.size();
    std::size_t pos = n;
    if (m_order != Order::None) {
        bool direct = true;
        if (m_pending.count > 0) {
            // Only what lies beyond everything waiting may go straight in:
            // a point of equal X must follow the one that came first. A ring
            // leaves what it drops to the merge.
            const bool last = !before(x, m_x.back()) && before(m_pending.last, x);
            const bool first = before(x, m_x[0]) && before(x, m_pending.first);
            direct = m_max == 0 && (last || first);
            pos = last ? n : 0;
            if (direct) {
                reserveOne(finite(y), label, color, first);
                insertAt(pos, x, y, label, color);
                ++m_revision;
                return last ? size() - 1 : 0;
            }
        } else {
            pos = insertPosition(x);
            direct = std::min(pos, n - pos) <= kDirect;
        }
        if (!direct) {
            const std::size_t rank = insertPosition(x) + pendingRank(x);
            addPending(x, y, label, color);
            const std::size_t drops = m_pending.drops;
            // Merged when they are many beside the points in place: each
            // merge moves every point, so it must come at most once per so
            // many new ones.
            if (m_pending.count >= std::max<std::size_t>(4096, n / kMergeShare))
                merge();
            if (rank < drops)
                return std::nullopt;
            return rank - drops;
        }
    }
    const bool full = m_max != 0 && n == m_max;
    // The first point in order of a full store goes as soon as it comes.
    if (full && pos == 0)
        return std::nullopt;
    const bool front = pos < n - pos;
    reserveOne(finite(y), label, color, front);
    if (full) {
        dropFront(1);
        --pos;
    }
    insertAt(pos, x, y, label, color);
    ++m_revision;
    return pos;
}

void PointStore::appendEven(double y, const QString &label, const QColor &color)
{
    const std::size_t n = m_y.size();
    reserveOne(finite(y), label, color, false);
    if (m_max != 0 && n == m_max)
        dropFront(1);
    const double x = nextEvenX();
    insertAt(m_y.size(), x, y, label, color);
    ++m_revision;
}

void PointStore::reserveOne(bool finiteY, const QString &label, const QColor &color, bool front)
{
    // Everything that can throw happens before anything changes.
    const std::size_t n = m_y.size();
    if (m_y.ring() == 0) {
        if (front) {
            m_y.reserveFront(1);
            if (!m_even)
                m_x.reserveFront(1);
        } else {
            m_y.reserve(n + 1);
            if (!m_even)
                m_x.reserve(n + 1);
        }
    }
    if (!finiteY)
        m_breaks.reserveOneMore();
    if (color.isValid())
        m_colors.reserveOneMore();
    if (!label.isEmpty())
        m_labels.reserveOneMore();
}

void PointStore::insertAt(std::size_t pos, double x, double y, const QString &label,
                          const QColor &color)
{
    const std::size_t n = m_y.size();
    const bool front = pos < n - pos;
    if (m_y.ring() != 0 && !front) {
        // A ring without a mirror may have to move its values for room.
        m_y.reserve(n + 1);
        if (!m_even)
            m_x.reserve(n + 1);
    }
    if (!m_even) {
        if (m_ascending && ((pos > 0 && m_x[pos - 1] > x) || (pos < n && x > m_x[pos])))
            m_ascending = false;
        m_x.insertUnchecked(pos, x, front);
    }
    m_y.insertUnchecked(pos, y, front);
    m_pyramid.setOrigin(m_y.origin());
    const std::size_t key = m_base + pos;
    // What points after it have of their own moves up with them.
    if (pos != n) {
        for (auto it = std::lower_bound(m_breaks.begin(), m_breaks.end(), key);
             it != m_breaks.end(); ++it)
            ++*it;
        sparseShift(m_colors, key);
        sparseShift(m_labels, key);
    }
    if (!finite(y))
        m_breaks.insert(std::lower_bound(m_breaks.begin(), m_breaks.end(), key), key);
    if (color.isValid())
        m_colors.insert(sparseFind(m_colors, key), {key, color.rgba()});
    if (!label.isEmpty())
        m_labels.insert(sparseFind(m_labels, key), {key, label});
    if (pos == n) {
        m_pyramid.appended(m_y.data(), n + 1);
    } else if (pos == 0) {
        m_pyramid.prepended(m_y.data(), n + 1);
    } else {
        // The points on the moved side lie elsewhere now.
        if (front)
            m_pyramid.truncateFront(pos + 1);
        else
            m_pyramid.truncate(pos);
        m_pyramid.extend(m_y.data(), n + 1);
    }
    widenExtents(x, y, n == 0);
}

void PointStore::sortTail()
{
    Pending::Run &t = m_pending.tail;
    std::vector<std::size_t> order(t.x.size());
    for (std::size_t k = 0; k < order.size(); ++k)
        order[k] = k;
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return before(t.x[a], t.x[b]); });
    Pending::Run sorted;
    sorted.x.reserve(order.size());
    sorted.e.reserve(order.size());
    for (const std::size_t k : order) {
        sorted.x.push_back(t.x[k]);
        sorted.e.push_back(t.e[k]);
    }
    t = std::move(sorted);
}

void PointStore::mergeInto(Pending::Run &older, Pending::Run &newer) const
{
    const std::size_t a = older.x.size();
    const std::size_t b = newer.x.size();
    Pending::Run merged;
    merged.x.resize(a + b);
    merged.e.resize(a + b);
    std::size_t i = 0;
    std::size_t j = 0;
    for (std::size_t k = 0; k < a + b; ++k) {
        // The older one's first where equal.
        if (j == b || (i < a && !before(newer.x[j], older.x[i]))) {
            merged.x[k] = older.x[i];
            merged.e[k] = older.e[i++];
        } else {
            merged.x[k] = newer.x[j];
            merged.e[k] = newer.e[j++];
        }
    }
    older = std::move(merged);
    newer = {};
}

void PointStore::addPending(double x, double y, const QString &label, const QColor &color)
{
    Pending &p = m_pending;
    // Everything that can throw happens before anything changes.
    p.tail.x.reserve(kTail);
    p.tail.e.reserve(kTail);
    if (color.isValid())
        p.colors.reserve(p.colors.size() + 1);
    if (!label.isEmpty())
        p.labels.reserve(p.labels.size() + 1);
    if (p.tail.x.size() == kTail) {
        // The tail becomes a run, and runs of equal length merge, so that
        // there are few runs and each point moves a few times.
        sortTail();
        p.runs.push_back(std::move(p.tail));
        p.tail = {};
        p.tail.x.reserve(kTail);
        p.tail.e.reserve(kTail);
        while (p.runs.size() >= 2 && p.runs[p.runs.size() - 2].x.size() <= p.runs.back().x.size()) {
            mergeInto(p.runs[p.runs.size() - 2], p.runs.back());
            p.runs.pop_back();
        }
    }
    const std::size_t id = p.count;
    p.tail.x.push_back(x);
    p.tail.e.push_back({y, id});
    if (color.isValid())
        p.colors.emplace_back(id, color.rgba());
    if (!label.isEmpty())
        p.labels.emplace_back(id, label);
    if (p.count == 0) {
        p.first = p.last = x;
    } else {
        if (before(x, p.first))
            p.first = x;
        if (before(p.last, x))
            p.last = x;
    }
    ++p.count;
    if (m_max != 0 && m_y.size() + p.count - p.drops > m_max)
        ++p.drops;
    if (m_max == 0) {
        widenExtents(x, y, false);
    } else {
        m_extentsStale = true;
        m_extentsCache.reset();
    }
    ++m_revision;
}

std::size_t PointStore::pendingRank(double x) const
{
    std::size_t r = 0;
    for (const Pending::Run &run : m_pending.runs) {
        if (m_order == Order::Descending)
            r += upperBound(run.x.data(), run.x.size(), x, std::greater<>());
        else
            r += upperBound(run.x.data(), run.x.size(), x, std::less<>());
    }
    // Counted without a branch, so the loop runs a few values at a time.
    const double *t = m_pending.tail.x.data();
    const std::size_t n = m_pending.tail.x.size();
    std::size_t k = 0;
    if (m_order == Order::Descending) {
        for (std::size_t i = 0; i < n; ++i)
            k += static_cast<std::size_t>(x <= t[i]);
    } else {
        for (std::size_t i = 0; i < n; ++i)
            k += static_cast<std::size_t>(t[i] <= x);
    }
    return r + k;
}

void PointStore::mergeRuns()
{
    Pending &p = m_pending;
    if (!p.tail.x.empty()) {
        sortTail();
        p.runs.push_back(std::move(p.tail));
        p.tail = {};
    }
    while (p.runs.size() >= 2) {
        mergeInto(p.runs[p.runs.size() - 2], p.runs.back());
        p.runs.pop_back();
    }
}

void PointStore::merge()
{
    Pending &p = m_pending;
    if (p.count == 0)
        return;
    // Everything that allocates comes first, so that when memory runs out
    // the points stay as they were, still waiting, and the reader gets the
    // exception.
    mergeRuns();
    const Pending::Run &s = p.runs.front();
    const std::size_t count = s.x.size();
    const std::size_t nm = m_y.size();

    // The first points of the merged order that a full store drops: some of
    // those in place, some of those waiting. Equal X: those in place first.
    std::size_t dm = 0;
    std::size_t ds = 0;
    for (std::size_t k = 0; k < p.drops; ++k) {
        if (dm < nm && (ds == count || !before(s.x[ds], m_x[dm])))
            ++dm;
        else
            ++ds;
    }
    const std::size_t m = count - ds;
    const std::size_t kept = nm - dm;
    // How many of the kept points in place come before each new one: found
    // by galloping on from the last one's place, so that a few new points
    // cost a few probes each and many cost one pass.
    std::vector<std::size_t> rank(m);
    const double *inPlace = m_x.data();
    for (std::size_t j = 0, im = dm; j < m; ++j) {
        const double x = s.x[ds + j];
        const auto after = [&](std::size_t k) { return before(x, inPlace[k]); };
        std::size_t step = 1;
        while (im + step <= nm && !after(im + step - 1)) {
            im += step;
            step *= 2;
        }
        std::size_t hi = std::min(im + step, nm + 1) - 1; // after(hi) or hi == nm
        while (im < hi) {
            const std::size_t mid = im + (hi - im) / 2;
            if (after(mid))
                hi = mid;
            else
                im = mid + 1;
        }
        rank[j] = im - dm;
    }
    std::vector<std::size_t> slot(count, std::size_t(-1)); // by id: index among the new ones
    for (std::size_t j = 0; j < m; ++j)
        slot[s.e[ds + j].id] = j;
    if (m_y.ring() == 0) {
        m_y.reserve(nm + m);
        m_x.reserve(nm + m);
    }

    // The sparse data: what the points in place had moves up by the new
    // points before them; the new points bring their own.
    const std::size_t base = m_base + dm;
    // Keys come to it in ascending order, so the new points before each
    // are counted on from the last key's, not searched for.
    auto shifter = [&] {
        return [&rank, base, r = std::size_t(0)](std::size_t key) mutable {
            while (r < rank.size() && rank[r] <= key - base)
                ++r;
            return key + r;
        };
    };
    auto finalKey = [&](std::size_t j) { return base + rank[j] + j; };
    std::vector<std::size_t> breaks;
    breaks.reserve(m_breaks.size() + m);
    // Both parts come in order, the points in place shifted in theirs and
    // the new ones in X order, so they are merged, not sorted: a merge of a
    // few points into many breaks costs no more than moving the points.
    auto shiftBreak = shifter();
    for (const std::size_t b : m_breaks)
        if (b >= base)
            breaks.push_back(shiftBreak(b));
    const auto placedBreaks = static_cast<std::ptrdiff_t>(breaks.size());
    for (std::size_t j = 0; j < m; ++j)
        if (!finite(s.e[ds + j].y))
            breaks.push_back(finalKey(j));
    std::inplace_merge(breaks.begin(), breaks.begin() + placedBreaks, breaks.end());
    auto remap = [&](const auto &sparse, const auto &pending) {
        std::vector<typename std::decay_t<decltype(pending)>::value_type> v;
        v.reserve(sparse.size() + pending.size());
        auto shifted = shifter();
        for (const auto &e : sparse)
            if (e.first >= base)
                v.emplace_back(shifted(e.first), e.second);
        const auto placed = static_cast<std::ptrdiff_t>(v.size());
        // The new ones are by arrival; only they need sorting.
        for (const auto &e : pending)
            if (slot[e.first] != std::size_t(-1))
                v.emplace_back(finalKey(slot[e.first]), e.second);
        const auto byKey = [](const auto &a, const auto &b) { return a.first < b.first; };
        std::sort(v.begin() + placed, v.end(), byKey);
        std::inplace_merge(v.begin(), v.begin() + placed, v.end(), byKey);
        return v;
    };
    auto colors = remap(m_colors, p.colors);
    auto labels = remap(m_labels, p.labels);

    // From here on nothing allocates.
    if (dm > 0)
        dropFront(dm);
    m_y.reserve(kept + m); // a ring without a mirror may move its values
    m_x.reserve(kept + m);
    double *xs = m_x.appendUninitialized(m);
    double *ys = m_y.appendUninitialized(m);
    // From the back, so that nothing is overwritten before it is moved.
    std::size_t im = kept;
    std::size_t w = kept + m;
    for (std::size_t j = m; j-- > 0;) {
        if (im > rank[j]) {
            std::copy_backward(xs + rank[j], xs + im, xs + w);
            std::copy_backward(ys + rank[j], ys + im, ys + w);
            w -= im - rank[j];
            im = rank[j];
        }
        --w;
        xs[w] = s.x[ds + j];
        ys[w] = s.e[ds + j].y;
    }
    m_breaks.assign(std::move(breaks));
    m_colors.assign(std::move(colors));
    m_labels.assign(std::move(labels));
    m_pyramid.setOrigin(m_y.origin());
    if (m > 0)
        m_pyramid.truncate(rank[0]);
    if (m_order == Order::Descending && m_ascending)
        m_ascending = std::is_sorted(m_x.data(), m_x.data() + m_x.size());
    m_pending = {};
    if (m_max != 0) {
        m_extentsStale = true;
        m_extentsCache.reset();
    }
}

void PointStore::widenExtents(double x, double y, bool first)
{
    m_extentsCache.reset();
    if (first) {
        m_minX = m_maxX = x;
    } else {
        m_minX = std::min(m_minX, x);
        m_maxX = std::max(m_maxX, x);
    }
    if (finite(y))
        widenY(y);
}

std::optional<PointStore::Refusal> PointStore::append(std::span<const double> x,
                                                      std::span<const double> y,
                                                      std::span<const QColor> colors)
{
    const std::size_t m = x.size();
    if (m_file)
        return Refusal {Refusal::Reason::ReadOnly};
    if (y.size() != m || (!colors.empty() && colors.size() != m))
        return Refusal {Refusal::Reason::SizesDiffer};
    if (m == 0)
        return std::nullopt;
    ready();
    if (m_even) {
        // On the spacing it stays evenly spaced; otherwise X goes into an
        // array first.
        bool onGrid = true;
        for (std::size_t k = 0; k < m && onGrid; ++k)
            onGrid = x[k] == m_evenX.at(m_evenX.first + m_y.size() + k);
        if (onGrid && colors.empty())
            return appendY(y);
        materializeX();
    }
    const std::size_t n = m_y.size();
    if (m_max == 0 && m > kMaxSize - n)
        return Refusal {Refusal::Reason::TooMany};

    if (m_max != 0) {
        // A ring keeps the last points only: checked whole first, then the
        // ones that stay are copied.
        const int sign = direction();
        const double previous = n > 0 ? m_x.back() : (sign >= 0 ? -1.0 : 1.0) * HUGE_VAL;
        const std::size_t bad = firstBadPoint(x.data(), y.data(), 0, m, previous, sign);
        if (bad != m) {
            const bool isFinite = finite(x[bad]) && finite(y[bad]);
            return Refusal {isFinite ? Refusal::Reason::OutOfOrder : Refusal::Reason::NotFinite,
                            bad, bad == 0 ? previous : x[bad - 1]};
        }
        if (m_y.ring() == 0)
            makeRing();
        const std::size_t skip = m > m_max ? m - m_max : 0;
        const std::size_t keep = m - skip;
        for (std::size_t k = skip; k < m; ++k)
            if (colors.size() > k && colors[k].isValid())
                m_colors.reserveOneMore();
        if (n + keep > m_max)
            dropFront(n + keep - m_max);
        const std::size_t at = m_y.size();
        m_y.reserve(at + keep);
        m_x.reserve(at + keep);
        m_x.appendUnchecked(x.data() + skip, keep);
        m_y.appendUnchecked(y.data() + skip, keep);
        if (!colors.empty())
            appendColors(at, colors.subspan(skip));
        m_pyramid.extend(m_y.data(), m_y.size());
        m_extentsStale = true;
        m_extentsCache.reset();
        ++m_revision;
        return std::nullopt;
    }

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

std::optional<PointStore::Refusal> PointStore::appendY(std::span<const double> y)
{
    if (m_file)
        return Refusal {Refusal::Reason::ReadOnly};
    const std::size_t m = y.size();
    if (m == 0)
        return std::nullopt;
    ready();
    const std::size_t n = m_y.size();
    if (m_max == 0 && m > kMaxSize - n)
        return Refusal {Refusal::Reason::TooMany};
    for (std::size_t k = 0; k < m; ++k) {
        if (!finite(y[k]))
            return Refusal {Refusal::Reason::NotFinite, k, nextEvenX()};
    }
    if (!finite(m_evenX.at(m_evenX.first + n + m - 1)))
        return Refusal {Refusal::Reason::TooMany};
    if (m_max != 0 && m_y.ring() == 0)
        makeRing();
    const std::size_t skip = m_max != 0 && m > m_max ? m - m_max : 0;
    const std::size_t keep = m - skip;
    if (m_max == 0)
        m_y.reserve(n + m);
    if (m_max != 0 && n + keep > m_max)
        dropFront(n + keep - m_max);
    if (skip > 0) {
        // Dropped before they were stored: the spacing still counts them.
        m_base += skip;
        m_evenX.first += skip;
    }
    const std::size_t at = m_y.size();
    m_y.reserve(at + keep);
    m_y.appendUnchecked(y.data() + skip, keep);
    m_pyramid.extend(m_y.data(), m_y.size());
    if (m_max == 0) {
        const auto [lo, hi] = m_pyramid.minMax(m_y.data(), at, at + keep);
        if (at == 0)
            m_minX = m_evenX.at(m_evenX.first);
        m_maxX = m_evenX.at(m_evenX.first + at + keep - 1);
        widenY(lo);
        widenY(hi);
        m_extentsCache.reset();
    } else {
        m_extentsStale = true;
        m_extentsCache.reset();
    }
    ++m_revision;
    return std::nullopt;
}

std::optional<PointStore::Refusal> PointStore::appendChecked(std::span<const double> x,
                                                             std::span<const double> y)
{
    const std::size_t n = m_y.size();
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
            const bool isFinite = finite(x[bad]) && finite(y[bad]);
            return Refusal {isFinite ? Refusal::Reason::OutOfOrder : Refusal::Reason::NotFinite,
                            bad, bad == 0 ? previous : x[bad - 1]};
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
            m_colors.push_back({m_base + first + k, colors[k].rgba()});
    }
}

void PointStore::widenExtents(std::span<const double> x, std::size_t first)
{
    // The points [n, n + m) have just been appended, after point n - 1.
    m_extentsCache.reset();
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

std::size_t PointStore::bytes() const
{
    std::size_t total = m_x.bytes() + m_y.bytes() + m_pyramid.bytes() + m_breaks.bytes()
        + m_colors.bytes() + m_labels.bytes();
    for (const auto &run : m_pending.runs)
        total += run.x.capacity() * sizeof(double) + run.e.capacity() * sizeof(Pending::Entry);
    total += m_pending.tail.x.capacity() * sizeof(double)
        + m_pending.tail.e.capacity() * sizeof(Pending::Entry);
    return total;
}

} // namespace fpchart
