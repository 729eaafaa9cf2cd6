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
#include <memory>
#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace fpchart {

class SampleFile;

/// A vector whose front can be dropped in constant time: the dropped
/// elements stay until they are half of it.
template<typename T> class FrontVector
{
public:
    std::size_t size() const { return m_v.size() - m_dead; }
    bool empty() const { return size() == 0; }
    const T *data() const { return m_v.data() + m_dead; }
    T *begin() { return m_v.data() + m_dead; }
    T *end() { return m_v.data() + m_v.size(); }
    const T *begin() const { return data(); }
    const T *end() const { return m_v.data() + m_v.size(); }
    const T &front() const { return m_v[m_dead]; }
    const T &back() const { return m_v.back(); }
    void push_back(T v) { m_v.push_back(std::move(v)); }
    void insert(const T *at, T v) { m_v.insert(m_v.begin() + (at - m_v.data()), std::move(v)); }
    void reserveOneMore()
    {
        if (m_v.size() == m_v.capacity())
            m_v.reserve(std::max<std::size_t>(16, 2 * m_v.capacity()));
    }
    void reserve(std::size_t n) { m_v.reserve(m_dead + n); }
    void dropFront(std::size_t n)
    {
        m_dead += n;
        if (m_dead == m_v.size()) {
            m_v.clear();
            m_dead = 0;
        } else if (m_dead > 64 && 2 * m_dead > m_v.size()) {
            m_v.erase(m_v.begin(), m_v.begin() + std::ptrdiff_t(m_dead));
            m_dead = 0;
        }
    }
    void clear()
    {
        m_v = {};
        m_dead = 0;
    }
    /// The elements, for rebuilding them whole.
    std::vector<T> take()
    {
        std::vector<T> v(m_v.begin() + std::ptrdiff_t(m_dead), m_v.end());
        clear();
        return v;
    }
    void assign(std::vector<T> v)
    {
        m_v = std::move(v);
        m_dead = 0;
    }
    std::size_t bytes() const { return m_v.capacity() * sizeof(T); }

private:
    std::vector<T> m_v;
    std::size_t m_dead = 0;
};

/// A series' points as plain data: raw X and Y values in two arrays, the
/// points where the line breaks (Y not finite), the points with a colour or
/// a label of their own, the min/max pyramid over Y and the extents, all
/// kept up to date as points come in. It keeps the points in an X order and
/// puts each new point where that order wants it.
///
/// Points that arrive in order, at either end, go straight into place.
/// Points that arrive far inside are kept aside in sorted runs and merged
/// in before anything reads the points, so that any order of arrival costs
/// little more per point than appending; every query sees each point as
/// soon as it is added.
///
/// With a maximum count the store is a ring: when a point arrives beyond
/// it, the first point in the store's order goes, which for points that
/// arrive in order is the oldest. With evenly spaced X it keeps no X array;
/// with a sample file it shows the file's values and takes no points.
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

    PointStore();
    ~PointStore();
    PointStore(const PointStore &) = delete;
    PointStore &operator=(const PointStore &) = delete;

    std::size_t size() const
    {
        return m_fileCount + m_y.size() + m_pending.count - m_pending.drops;
    }
    double x(std::size_t i) const;
    double y(std::size_t i) const;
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
    quint64 revision() const { return m_revision + m_stream.used; }

    Order order() const { return m_order; }
    /// Keeps the points in \a order from now on, reordering those there are.
    void setOrder(Order order);

    /// Removes every point and gives the memory back. The maximum count and
    /// the X spacing stay.
    void clear();

    /// The most points kept, 0 for no limit.
    std::size_t maximumCount() const { return m_max; }
    /// Keeps at most \a count points (0: any number), dropping the first
    /// ones in the store's order beyond it now and as points arrive.
    /// Throws std::bad_alloc and changes nothing when memory runs out.
    void setMaximumCount(std::size_t count);

    /// Whether X is evenly spaced: point k, counted from the first point
    /// added (also when earlier ones were dropped), has X = x0 + k * dx.
    bool evenX() const { return m_even; }
    double evenX0() const { return m_evenX.x0; }
    double evenDx() const { return m_evenX.dx; }
    /// Evenly spaced X from now on; only for a store without points, with
    /// \a x0 finite and \a dx finite and positive. Returns whether it took.
    bool setEvenX(double x0, double dx);
    /// X in an array again, holding the values the spacing gave.
    void setExplicitX();
    /// The X of the next point an evenly spaced store takes.
    double nextEvenX() const { return m_evenX.at(m_evenX.first + m_y.size()); }

    /// Shows the samples of \a file (Y, with X evenly spaced as the file
    /// says) instead of points, or points again for nullptr. A store showing
    /// a file takes no points.
    void setFile(std::shared_ptr<SampleFile> file);
    const std::shared_ptr<SampleFile> &file() const { return m_file; }
    /// Takes in what the file's background summary has finished; returns
    /// whether the points changed.
    bool refreshFile();

    /// Appends (x, y) when that is the common case: ascending order, at or
    /// after the last point's X, both finite, room reserved, no points
    /// waiting to be merged. Returns false and changes nothing otherwise;
    /// add() then takes the point.
    bool appendFast(double x, double y);
    /// Appends (x, y) to a full ring that streams: ascending order, at or
    /// after the last point's X, both finite, the first point dropping out.
    /// The point is written in place and taken in with the others of its
    /// block when the block is complete or the store is next used, so that
    /// it costs a few compares and three writes. Returns the point's index,
    /// or -1 and changes nothing otherwise; appendFast() then takes the
    /// point, and opens the stream for the next ones where it can.
    std::ptrdiff_t streamFast(double x, double y);
    /// The same for the next point of an evenly spaced store.
    bool appendFastY(double y);
    /// Puts (x, y) first when that is the common case of points arriving in
    /// descending X: ascending order, before the first point's X, both
    /// finite, room reserved, no points waiting, no maximum count. Returns
    /// false and changes nothing otherwise.
    bool prependFast(double x, double y);

    /// Adds a point where the order puts it, after any of equal X, and
    /// returns its index; nothing when \a x is not finite, the store is
    /// full or shows a file, or the point is the first in order of a store
    /// at its maximum count (it goes at once). A non-finite \a y breaks the
    /// line there. A valid \a color and a non-empty \a label become the
    /// point's own. An evenly spaced store takes the point on its spacing
    /// when \a x is the next X, and keeps X in an array from then on
    /// otherwise. Throws std::bad_alloc and changes nothing when memory runs
    /// out.
    std::optional<std::size_t> add(double x, double y, const QString &label, const QColor &color);

    /// Why append() refused its points.
    struct Refusal
    {
        enum class Reason {
            SizesDiffer, // x, y and the colours (when given) differ in length
            TooMany, // the store would hold more than kMaxSize points
            NotFinite, // point `index` has a value that is not finite
            OutOfOrder, // point `index` has X on the wrong side of `previous`
            ReadOnly, // the store shows a file
        };
        Reason reason = Reason::SizesDiffer;
        std::size_t index = 0;
        double previous = 0; // the X before point `index`
    };

    /// Appends the points (x[i], y[i]) after the existing ones, coloured by
    /// colors[i] as add() colours them (\a colors may be empty). Every value
    /// must be finite and X in the store's order, not before the last
    /// point's; input that breaks a rule is refused whole and nothing is
    /// added. With a maximum count only the last points stay. Throws
    /// std::bad_alloc and changes nothing when memory runs out.
    std::optional<Refusal> append(std::span<const double> x, std::span<const double> y,
                                  std::span<const QColor> colors);
    /// Appends points with the Y values \a y at the next X of an evenly
    /// spaced store (which it must be); every value must be finite.
    std::optional<Refusal> appendY(std::span<const double> y);

    /// Memory held, in bytes: arrays, pyramid and what the points have of
    /// their own (not a file's mapping).
    std::size_t bytes() const;

private:
    /// Sparse per-point data, sorted by point index + m_base.
    template<typename T> using Sparse = FrontVector<std::pair<std::size_t, T>>;

    /// Points kept aside, in sorted runs of halving length and a short
    /// unsorted tail, until they are merged.
    struct Pending
    {
        struct Entry
        {
            double y;
            std::size_t id; // arrival, counted from the last merge
        };
        // Sorted by X in the store's order; X apart, as searches read it.
        struct Run
        {
            std::vector<double> x;
            std::vector<Entry> e;
        };
        std::vector<Run> runs; // oldest first
        Run tail; // unsorted
        std::size_t count = 0;
        // Points to drop at the merge: the first ones of the merged order.
        std::size_t drops = 0;
        double first = 0; // the first and last X in the store's order
        double last = 0;
        std::vector<std::pair<std::size_t, QRgb>> colors; // by id
        std::vector<std::pair<std::size_t, QString>> labels;
    };
    static constexpr std::size_t kTail = 256;
    // Points waiting are merged when they are this share of those in place:
    // each merge moves every point, so it must come at most once per so
    // many new ones, and the fewer wait the quicker each is placed.
    static constexpr std::size_t kMergeShare = 8;
    // Points this near an end go straight into place.
    static constexpr std::size_t kDirect = 1024;
    // The index base of a new store: far from zero, as points put in front
    // lower it.
    static constexpr std::size_t kBase = std::size_t(1) << 62;

    /// Whether \a a comes before \a b in the store's X order.
    bool before(double a, double b) const { return m_order == Order::Descending ? b < a : a < b; }
    /// 1 for ascending X, -1 for descending, 0 for none.
    int direction() const;
    /// Where a point of X \a x goes among the merged points.
    std::size_t insertPosition(double x) const;
    /// The store with its points merged and its pyramid up to date, for
    /// reading; a const store is never one that was defined const.
    PointStore &ready() const;

    /// Points written past the end of a full ring by streamFast(), not yet
    /// taken in: everything else describes the store without them, so each
    /// costs only its writes. They are taken in a block at a time, while the
    /// block's values are still in the cache for its pyramid summary, and
    /// before anything else reads or changes the store.
    struct Stream
    {
        double *x = nullptr; // where point `used` goes
        double *y = nullptr;
        std::size_t used = 0;
        std::size_t room = 0; // 0 while no stream is open
        double lastX = 0; // the X of the last point, taken in or not
    };
    /// Points in a first-level block of a ring's pyramid: half the usual,
    /// so that a frame reads half as many points at the ragged ends of its
    /// columns, for some 3 % of the points' memory instead of 1.6 %.
    static constexpr std::size_t kRingLeaf = MinMaxPyramid::kLeaf / 2;
    /// Points a stream takes before they are taken in: as far as the next
    /// block of the ring pyramid's second level, so that each taking in
    /// summarises whole blocks.
    static constexpr std::size_t kStreamBlock = kRingLeaf * MinMaxPyramid::kFan;
    /// Opens a stream where the store is a full mirrored ring in ascending X;
    /// returns whether it did.
    bool openStream();
    /// Takes in the points streamed and closes the stream.
    void closeStream();
    /// Takes in a full stream and opens the next.
    void takeStream();
    /// Takes in what a stream holds, so that the store can be read or
    /// changed as usual.
    void settle() const
    {
        if (m_stream.room != 0)
            const_cast<PointStore *>(this)->closeStream();
    }
    void merge();
    void mergeRuns();
    /// \a newer merged into \a older, which came first: equal X keep that order.
    void mergeInto(Pending::Run &older, Pending::Run &newer) const;
    void sortTail();
    void reserveOne(bool finiteY, const QString &label, const QColor &color, bool front);
    void insertAt(std::size_t pos, double x, double y, const QString &label, const QColor &color);
    void addPending(double x, double y, const QString &label, const QColor &color);
    /// How many of the points waiting come before a new one of X \a x.
    std::size_t pendingRank(double x) const;
    /// Drops the first \a n points.
    void dropFront(std::size_t n);
    /// Drops the first point; inline where no point has data of its own.
    void dropFirst()
    {
        if (!(m_breaks.empty() && m_colors.empty() && m_labels.empty())) {
            dropFront(1);
            return;
        }
        m_y.dropFirst();
        if (!m_even)
            m_x.dropFirst();
        m_pyramid.setOrigin(m_y.origin());
        ++m_base;
        ++m_evenX.first;
        m_extentsStale = true;
        m_extentsCache.reset();
    }
    void appendEven(double y, const QString &label, const QColor &color);
    void materializeX();
    /// Widens the extents by one point; \a first when it is the only one.
    void widenExtents(double x, double y, bool first);
    /// Widens the Y extents by a finite \a y.
    void widenY(double y)
    {
        if (m_anyFiniteY) {
            m_minY = std::min(m_minY, y);
            m_maxY = std::max(m_maxY, y);
        } else {
            m_minY = m_maxY = y;
            m_anyFiniteY = true;
        }
    }
    std::optional<Refusal> appendChecked(std::span<const double> x, std::span<const double> y);
    void appendColors(std::size_t first, std::span<const QColor> colors);
    /// Widens the extents by the points \a x just appended from \a first on.
    void widenExtents(std::span<const double> x, std::size_t first);
    /// Where the ring of a store of at most \a count points has room.
    static std::size_t ringCapacity(std::size_t count);
    void makeRing();
    Extents computeExtents() const;

    // First, so that streaming touches one cache line of the store.
    Stream m_stream;
    DoubleArray m_x;
    DoubleArray m_y;
    // Extremes of m_y per block, kept while points come in.
    MinMaxPyramid m_pyramid;
    // Points whose Y is not finite: the line breaks there.
    FrontVector<std::size_t> m_breaks;
    Sparse<QRgb> m_colors;
    Sparse<QString> m_labels;
    // What the sparse data adds to a point's index.
    std::size_t m_base = kBase;
    Pending m_pending;

    std::size_t m_max = 0;
    bool m_even = false;
    EvenX m_evenX;
    std::shared_ptr<SampleFile> m_file;
    std::size_t m_fileCount = 0; // samples of the file shown

    // Extents of the raw values, kept up to date as points come in while
    // none is dropped; after that, worked out again when asked.
    double m_minX = 0, m_maxX = 0, m_minY = 0, m_maxY = 0;
    bool m_anyFiniteY = false;
    bool m_extentsStale = false;
    mutable std::optional<Extents> m_extentsCache;
    // X is non-decreasing, whatever the order: drawing can search it.
    bool m_ascending = true;
    Order m_order = Order::Ascending;
    quint64 m_revision = 0;
};

inline std::ptrdiff_t PointStore::streamFast(double x, double y)
{
    // NaN fails x >= lastX, and -inf cannot pass a finite lastX. The ring
    // is full, so the point's index is the last one whatever the stream
    // holds.
    Stream &s = m_stream;
    const std::size_t u = s.used;
    constexpr double big = std::numeric_limits<double>::max();
    if (!(u < s.room && x >= s.lastX && x <= big && std::abs(y) <= big))
        return -1;
    s.x[u] = x;
    s.y[u] = y;
    s.lastX = x;
    s.used = u + 1;
    if (u + 1 == s.room)
        takeStream();
    return static_cast<std::ptrdiff_t>(m_max) - 1;
}

inline bool PointStore::appendFast(double x, double y)
{
    settle();
    // A few compares and two stores. NaN fails x >= back().
    const std::size_t n = m_y.size();
    constexpr double big = std::numeric_limits<double>::max();
    if (!(m_order == Order::Ascending && !m_even && n > 0 && m_pending.count == 0
          && (n < m_y.capacity() || (n == m_max && m_y.mirrored())) && x >= m_x.back() && x <= big
          && std::abs(y) <= big && n < kMaxSize))
        return false;
    if (n == m_max) {
        if (openStream())
            return streamFast(x, y) >= 0;
        dropFirst();
    }
    widenY(y);
    m_maxX = x;
    m_x.appendUnchecked(x);
    m_y.appendUnchecked(y);
    m_pyramid.appended(m_y.data(), m_y.size());
    ++m_revision;
    return true;
}

inline bool PointStore::prependFast(double x, double y)
{
    settle();
    const std::size_t n = m_y.size();
    constexpr double big = std::numeric_limits<double>::max();
    if (!(m_order == Order::Ascending && !m_even && n > 0 && m_pending.count == 0 && m_max == 0
          && m_y.frontRoom() > 0 && m_x.frontRoom() > 0 && x < m_x[0] && x >= -big
          && std::abs(y) <= big && n < kMaxSize))
        return false;
    m_x.prependUnchecked(x);
    m_y.prependUnchecked(y);
    --m_base;
    m_pyramid.setOrigin(m_y.origin());
    m_pyramid.prepended(m_y.data(), n + 1);
    widenY(y);
    m_minX = x;
    m_extentsCache.reset();
    ++m_revision;
    return true;
}

inline bool PointStore::appendFastY(double y)
{
    settle();
    const std::size_t n = m_y.size();
    constexpr double big = std::numeric_limits<double>::max();
    if (!(m_even && n > 0 && (n < m_y.capacity() || (n == m_max && m_y.mirrored()))
          && std::abs(y) <= big && n < kMaxSize && std::abs(nextEvenX()) <= big))
        return false;
    if (n == m_max)
        dropFirst();
    widenY(y);
    m_maxX = nextEvenX();
    m_y.appendUnchecked(y);
    m_pyramid.appended(m_y.data(), m_y.size());
    ++m_revision;
    return true;
}

} // namespace fpchart
