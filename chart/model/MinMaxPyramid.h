// SPDX-FileCopyrightText: 2026 The function-plots developers
// SPDX-License-Identifier: MIT

#pragma once

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

// SSE2 as GCC and Clang announce it, and as MSVC has it on x86-64 (always)
// and on 32-bit x86 when asked to; elsewhere the plain loops do it.
#if defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2)
#define FPCHART_MINMAX_SSE2 1
#include <emmintrin.h>
#endif

namespace fpchart {

/// The lowest and highest of \a n > 0 values, all finite, read at memory
/// speed.
std::pair<double, double> minMax(const double *values, std::size_t n);
std::pair<double, double> minMax(const float *values, std::size_t n);

/// The lowest and highest of the finite ones among \a n values; (+inf, -inf)
/// when none is finite.
std::pair<double, double> finiteMinMax(const double *values, std::size_t n);
std::pair<double, double> finiteMinMax(const float *values, std::size_t n);

/// Memory for the pyramid's block arrays, \a bytes of it: a large array has
/// a mapping of its own (where the system offers mappings), which goes back
/// to the system whole when the array grows or goes. From the heap the
/// arrays a level grew out of would stay resident for later use, and as a
/// level grows by half those add up to twice the level. Throws
/// std::bad_alloc.
void *allocateBlocks(std::size_t bytes);
/// Gives back what allocateBlocks(\a bytes) returned.
void freeBlocks(void *p, std::size_t bytes) noexcept;

/// An allocator of block arrays through allocateBlocks().
template<typename T> struct BlockAllocator
{
    using value_type = T;
    BlockAllocator() = default;
    template<typename U> BlockAllocator(const BlockAllocator<U> &) noexcept { }
    T *allocate(std::size_t n) { return static_cast<T *>(allocateBlocks(n * sizeof(T))); }
    void deallocate(T *p, std::size_t n) noexcept { freeBlocks(p, n * sizeof(T)); }
    friend bool operator==(const BlockAllocator &, const BlockAllocator &) { return true; }
};

/// The lowest and highest Y of every block of points, in levels of blocks
/// growing by a fixed factor, so that the extremes of any long run of points
/// come from a few blocks plus the points at its two ragged ends.
///
/// Blocks are placed by position, not by index: index i of the values the
/// queries get lies at position origin() + i. A store that grows or shrinks
/// at its front moves the origin, and the blocks of the points that stayed
/// where they were stay valid. In a ring (setRing()) positions run on for
/// ever while the values wrap around a fixed capacity; the blocks of points
/// that left it are dropped and their slots taken by new ones.
///
/// It summarises complete blocks only and may lag behind the array it
/// describes (after a failed allocation, say, or a change in the middle):
/// queries read the blocks it has and the points themselves for the rest,
/// so they are exact either way. Each block holds the extremes of its finite
/// values; above the first level it also holds those from the start of the
/// block it is part of up to it, and from it to that block's end, so that a
/// ragged end of blocks costs one read instead of a scan. About 0.9 % of the
/// points' own memory, twice that in a ring; a ring may have smaller
/// first-level blocks (setRing()), which costs memory and saves reading
/// points at the ends of a query.
class MinMaxPyramid
{
public:
    /// Points in a block of the first level, unless a ring says otherwise.
    static constexpr std::size_t kLeaf = 128;
    /// Blocks of one level in a block of the next.
    static constexpr std::size_t kFan = 16;

    /// Forgets every block and gives the memory back: a growing array again,
    /// origin 0.
    void clear();

    /// Summarises a ring of \a capacity positions from now on (0: a growing
    /// array), forgetting every block, with first-level blocks of \a leaf
    /// points, a power of two up to kLeaf (a growing array has kLeaf).
    /// \a capacity must be a multiple of ringAlignment(capacity, leaf).
    void setRing(std::size_t capacity, std::size_t leaf = kLeaf);
    /// What a ring of at least \a capacity positions must be a multiple of:
    /// its largest block, kept at most a sixteenth of the ring.
    static std::size_t ringAlignment(std::size_t capacity, std::size_t leaf = kLeaf);

    /// Points in a block of the first level.
    std::size_t leaf() const { return std::size_t(1) << m_leafShift; }

    /// The position of index 0.
    std::size_t origin() const { return m_origin; }
    /// Index 0 now lies at \a origin; blocks stay where they are.
    void setOrigin(std::size_t origin) { m_origin = origin; }

    /// Forgets every block that holds point \a index or a later one.
    void truncate(std::size_t index);
    /// Forgets every block that holds a point before \a index.
    void truncateFront(std::size_t index);

    /// Summarises the complete blocks of y[0, n) not summarised yet, at
    /// either end. Never throws: without memory it stops and tries again on
    /// the next call.
    void extend(const double *y, std::size_t n) noexcept;

    /// Called after appending point \a n - 1: extends when that point
    /// completes a block.
    void appended(const double *y, std::size_t n) noexcept
    {
        if (((m_origin + n) & (leaf() - 1)) == 0)
            extend(y, n);
    }
    /// Called after putting a point before the others: extends when it
    /// completes a block.
    void prepended(const double *y, std::size_t n) noexcept
    {
        if ((m_origin & (leaf() - 1)) == 0)
            extend(y, n);
    }

    /// The lowest and highest of y[i, j), i < j, all finite; \a y is the
    /// array the pyramid summarises.
    template<typename Y>
    std::pair<double, double> minMax(const Y *y, std::size_t i, std::size_t j) const;

    /// As minMax, but for a caller that needs the extremes only as far as
    /// they can still change something. The coarsest blocks are read first,
    /// then the finer ones at the ends; last, a ragged end of points is
    /// skipped where \a settled(found, lo, hi) says that values within the
    /// extremes [lo, hi] of the block enclosing it could not change what the
    /// extremes \a found so far give. The result may then be narrower than
    /// the true extremes, but never in a way that matters.
    ///
    /// y[finiteFrom, finiteTo) holds [i, j) and is all finite: only blocks
    /// within it enclose an end.
    template<typename Y, typename Settled>
    std::pair<double, double> minMax(const Y *y, std::size_t i, std::size_t j, Settled settled,
                                     std::size_t finiteFrom, std::size_t finiteTo) const;

    /// The lowest and highest finite values of y[i, j), i < j, whatever else
    /// it holds; (+inf, -inf) when none is finite.
    template<typename Y>
    std::pair<double, double> finiteMinMax(const Y *y, std::size_t i, std::size_t j) const;

    /// Asks the memory for what a query with an end at index \a i of the \a n
    /// values \a y reads there: the blocks around it on the first two
    /// levels, and in a ring also the points of the first-level block
    /// holding it. For a caller that knows where its next query ends, such
    /// as a frame going from column to column, so that the memory fetches
    /// them while it works on this one.
    template<typename Y> void prefetchEnd(const Y *y, std::size_t i, std::size_t n) const;

    /// Points covered by the summaries of the first level, counted from
    /// index 0: all of [0, covered()) lies in summarised blocks but for a
    /// ragged first block.
    std::size_t covered() const;

    /// Memory held, in bytes.
    std::size_t bytes() const;

    /// Block arrays filled by another thread: for a growing array of \a n
    /// points, every level's room is made at once, no block is valid yet.
    /// A Filler then writes the blocks, and publish() makes them valid.
    /// Throws std::bad_alloc.
    void preallocate(std::size_t n);

private:
    /// Of a block above the first level and the others of the block
    /// above it (its parent): the extremes from the parent's first block
    /// up to and including this one, and from this one to the parent's
    /// last. Written with the parent, so valid while the parent is.
    struct Ends
    {
        double toLo, toHi;
        double fromLo, fromHi;
    };

public:
    /// Writes the blocks of a preallocated pyramid from front to back; it
    /// touches nothing but the blocks after those published, so it may run
    /// on another thread while this one reads the published ones.
    class Filler
    {
    public:
        explicit Filler(MinMaxPyramid &pyramid);
        /// Summarises the first-level blocks up to \a blocks (counted from
        /// 0) of \a y, and every block above they complete.
        template<typename Y> void fill(const Y *y, std::size_t blocks);
        /// Blocks written per level, for publish().
        const std::vector<std::size_t> &done() const { return m_done; }

    private:
        struct Arrays
        {
            double *lo;
            double *hi;
            Ends *ends; // none on the first level
            std::size_t size;
        };
        std::vector<Arrays> m_levels;
        std::vector<std::size_t> m_done;
    };

    /// Makes the first \a done[l] blocks of each level l valid, as a Filler
    /// wrote them.
    void publish(const std::size_t *done, std::size_t levels);

private:
    /// The extremes of y[i, j) read from the points themselves.
    template<typename Y>
    static std::pair<double, double> points(const Y *y, std::size_t i, std::size_t j)
    {
        return fpchart::minMax(y + i, j - i);
    }

    /// Whole blocks [a, b) of one level.
    struct Span
    {
        std::size_t a, b;
    };
    static constexpr std::size_t kMaxLevels = 24;

    struct Level
    {
        std::vector<double, BlockAllocator<double>> lo;
        std::vector<double, BlockAllocator<double>> hi;
        // As many as lo and hi above the first level, none on it: there
        // they would double the pyramid.
        std::vector<Ends, BlockAllocator<Ends>> ends;
        // Valid blocks, by position / block size.
        std::size_t first = 0;
        std::size_t end = 0;
        // In a ring: block k lies in slot k - base (and k % ring, k % ring +
        // ring hold the same), base being a multiple of ring not above first.
        std::size_t base = 0;
        std::size_t ring = 0;

        double low(std::size_t k) const { return lo[k - base]; }
        double high(std::size_t k) const { return hi[k - base]; }
        const Ends &endsOf(std::size_t k) const { return ends[k - base]; }
        bool valid(std::size_t k) const { return k >= first && k < end; }
        void setFirst(std::size_t k)
        {
            first = k;
            if (ring != 0)
                base = k / ring * ring;
        }
    };

    /// The power of two that \a points is.
    static constexpr unsigned shiftOf(std::size_t points)
    {
        unsigned shift = 0;
        while ((std::size_t(1) << shift) < points)
            ++shift;
        return shift;
    }

    std::size_t blockPoints(std::size_t l) const
    {
        std::size_t points = leaf();
        for (std::size_t up = 0; up < l; ++up)
            points *= kFan;
        return points;
    }

    /// Writes block \a k of level \a l.
    void store(Level &level, std::size_t k, double lo, double hi);
    /// Writes the ends of the blocks of \a level that make up block \a k
    /// of the level above, and returns that block's extremes.
    static std::pair<double, double> storeEnds(Level &level, std::size_t k);
    /// The ends of the \a kFan blocks whose extremes \a lo and \a hi hold,
    /// into \a out.
    static void computeEnds(const double *lo, const double *hi, Ends *out);
    /// Room in a growing level for blocks up to \a end, and for their ends
    /// when \a withEnds; throws.
    static void reserveFor(Level &level, std::size_t end, bool withEnds);
    void extendLevel(std::size_t l, const double *y, std::size_t n);

    /// The extremes of the first-level blocks [a, b), a < b: from the
    /// coarsest whole blocks inside them first, then from the finer ones at
    /// either end, coarse to fine.
    std::pair<double, double> blocks(std::size_t a, std::size_t b, std::size_t finiteFrom,
                                     std::size_t finiteTo) const;

    /// The whole blocks of each level inside the first-level blocks [a, b),
    /// climbing while the next level has whole blocks inside them; returns
    /// the top level reached.
    std::size_t climb(Span (&spans)[kMaxLevels], std::size_t a, std::size_t b) const;

    /// Whether block \a k of level \a l is valid and lies within positions
    /// [from, to), so that its extremes say something of every point it
    /// holds.
    bool usable(std::size_t l, std::size_t k, std::size_t from, std::size_t to) const;

    /// The whole first-level blocks inside indices [i, j): [a, b), empty
    /// when a >= b.
    Span leaves(std::size_t i, std::size_t j) const;

    template<typename Y, typename Settled, typename Points>
    std::pair<double, double> query(const Y *y, std::size_t i, std::size_t j, Settled settled,
                                    std::size_t finiteFrom, std::size_t finiteTo,
                                    Points readPoints) const;

    std::vector<Level> m_levels;
    std::size_t m_origin = 0;
    std::size_t m_ring = 0; // capacity of a ring, 0 for a growing array
    unsigned m_leafShift = shiftOf(kLeaf); // a first-level block holds 1 << m_leafShift points
};

inline bool MinMaxPyramid::usable(std::size_t l, std::size_t k, std::size_t from,
                                  std::size_t to) const
{
    const Level &level = m_levels[l];
    if (k < level.first || k >= level.end)
        return false;
    const std::size_t points = blockPoints(l);
    return k * points >= from && (k + 1) * points <= to;
}

inline MinMaxPyramid::Span MinMaxPyramid::leaves(std::size_t i, std::size_t j) const
{
    const Level &first = m_levels[0];
    return {std::max(((m_origin + i + leaf() - 1) >> m_leafShift), first.first),
            std::min((m_origin + j) >> m_leafShift, first.end)};
}

inline std::size_t MinMaxPyramid::climb(Span (&spans)[kMaxLevels], std::size_t a,
                                        std::size_t b) const
{
    std::size_t top = 0;
    spans[0] = {a, b};
    while (top + 1 < m_levels.size() && top + 1 < kMaxLevels
           && spans[top].b - spans[top].a >= 2 * kFan) {
        const Level &next = m_levels[top + 1];
        const std::size_t up = std::max((spans[top].a + kFan - 1) / kFan, next.first);
        const std::size_t upEnd = std::min(spans[top].b / kFan, next.end);
        if (up >= upEnd)
            break;
        spans[++top] = {up, upEnd};
    }
    return top;
}

inline std::pair<double, double> MinMaxPyramid::blocks(std::size_t a0, std::size_t b0,
                                                       std::size_t finiteFrom,
                                                       std::size_t finiteTo) const
{
    // What a level leaves at either end of the level above is read from it,
    // after everything coarser.
    Span spans[kMaxLevels];
    const std::size_t top = climb(spans, a0, b0);
    const Level &topLevel = m_levels[top];
    std::pair<double, double> acc {topLevel.low(spans[top].a), topLevel.high(spans[top].a)};
    auto scan = [&](std::size_t l, std::size_t from, std::size_t to) {
        const Level &level = m_levels[l];
        const double *lo = level.lo.data() + (from - level.base);
        const double *hi = level.hi.data() + (from - level.base);
        const std::size_t n = to - from;
        // Two chains each way: one would wait on every comparison, and a
        // frame runs this for every column.
        double lo0 = acc.first, lo1 = acc.first, hi0 = acc.second, hi1 = acc.second;
        std::size_t k = 0;
#if defined(FPCHART_MINMAX_SSE2)
        // Four blocks a step, two to a register, where there are enough.
        if (k + 4 <= n) {
            __m128d l0 = _mm_set1_pd(acc.first), l1 = l0;
            __m128d h0 = _mm_set1_pd(acc.second), h1 = h0;
            for (; k + 4 <= n; k += 4) {
                l0 = _mm_min_pd(l0, _mm_loadu_pd(lo + k));
                l1 = _mm_min_pd(l1, _mm_loadu_pd(lo + k + 2));
                h0 = _mm_max_pd(h0, _mm_loadu_pd(hi + k));
                h1 = _mm_max_pd(h1, _mm_loadu_pd(hi + k + 2));
            }
            const __m128d lows = _mm_min_pd(l0, l1);
            const __m128d highs = _mm_max_pd(h0, h1);
            lo0 = _mm_cvtsd_f64(lows);
            lo1 = _mm_cvtsd_f64(_mm_unpackhi_pd(lows, lows));
            hi0 = _mm_cvtsd_f64(highs);
            hi1 = _mm_cvtsd_f64(_mm_unpackhi_pd(highs, highs));
        }
#endif
        for (; k + 2 <= n; k += 2) {
            lo0 = std::min(lo0, lo[k]);
            lo1 = std::min(lo1, lo[k + 1]);
            hi0 = std::max(hi0, hi[k]);
            hi1 = std::max(hi1, hi[k + 1]);
        }
        if (k < n) {
            lo0 = std::min(lo0, lo[k]);
            hi0 = std::max(hi0, hi[k]);
        }
        acc = {std::min(lo0, lo1), std::max(hi0, hi1)};
    };
    // A ragged end of blocks is skipped where its enclosing block holds no
    // new extreme, which costs less than asking the caller: the blocks are
    // few. Block k of level l, when it exists, encloses the ragged end.
    auto enclosingWithin = [&](std::size_t l, std::size_t k) {
        return usable(l, k, finiteFrom, finiteTo) && m_levels[l].low(k) >= acc.first
            && m_levels[l].high(k) <= acc.second;
    };
    auto take = [&acc](double lo, double hi) {
        acc = {std::min(acc.first, lo), std::max(acc.second, hi)};
    };
    scan(top, spans[top].a, spans[top].b);
    for (std::size_t l = top; l-- > 0;) {
        const Span inner = spans[l + 1];
        const Span outer = spans[l];
        // Above the first level a ragged end is the rest of its parent
        // from one side, held with the block at its far end. Block inner.a
        // - 1 (or inner.b) of the level above is that parent.
        const Level &level = m_levels[l];
        const bool ends = !level.ends.empty();
        const Level &up = m_levels[l + 1];
        if (outer.a < inner.a * kFan) {
            if (ends && up.valid(inner.a - 1)) {
                const Ends &e = level.endsOf(outer.a);
                take(e.fromLo, e.fromHi);
            } else if (!enclosingWithin(l + 1, inner.a - 1)) {
                scan(l, outer.a, inner.a * kFan);
            }
        }
        if (inner.b * kFan < outer.b) {
            if (ends && up.valid(inner.b)) {
                const Ends &e = level.endsOf(outer.b - 1);
                take(e.toLo, e.toHi);
            } else if (!enclosingWithin(l + 1, inner.b)) {
                scan(l, inner.b * kFan, outer.b);
            }
        }
    }
    return acc;
}

template<typename Y, typename Settled, typename Points>
inline std::pair<double, double> MinMaxPyramid::query(const Y *y, std::size_t i, std::size_t j,
                                                      Settled settled, std::size_t finiteFrom,
                                                      std::size_t finiteTo, Points readPoints) const
{
    if (m_levels.empty() || j - i < 2 * leaf())
        return readPoints(y, i, j);
    const auto [a, b] = leaves(i, j);
    if (a >= b)
        return readPoints(y, i, j);
    const std::size_t from = m_origin + finiteFrom;
    const std::size_t to = m_origin + finiteTo;
    std::pair<double, double> found = blocks(a, b, from, to);

    // The ragged ends of points, each skipped where its enclosing block
    // could not change what the extremes found so far give the caller.
    const auto endSettled = [&](std::size_t k) {
        return usable(0, k, from, to) && settled(found, m_levels[0].low(k), m_levels[0].high(k));
    };
    const auto take = [&found](std::pair<double, double> v) {
        found.first = std::min(found.first, v.first);
        found.second = std::max(found.second, v.second);
    };
    const std::size_t head = (a << m_leafShift) - m_origin; // index of the first whole block
    const std::size_t tail = (b << m_leafShift) - m_origin; // index past the last
    if (i < head && !endSettled(a - 1))
        take(readPoints(y, i, head));
    if (tail < j && !endSettled(b))
        take(readPoints(y, tail, j));
    return found;
}

// Inlined always: GCC finds that a call that only prefetches has no effect
// and drops it before it would inline it.
template<typename Y>
#if defined(__GNUC__) || defined(__clang__)
__attribute__((always_inline))
#endif
inline void
MinMaxPyramid::prefetchEnd(const Y *y, std::size_t i, std::size_t n) const
{
#if defined(__GNUC__) || defined(__clang__)
    if (m_levels.empty() || i >= n)
        return;
    const std::size_t k = (m_origin + i) >> m_leafShift;
    // A ring streams: the points appended between two frames have pushed
    // the rest out of the caches, and its frame would wait on every end's
    // points. A series drawn again as it is mostly has them at hand, and
    // the blocks settle most ends without reading them: there fetching a
    // block of points for every column costs more than it saves.
    if (m_ring != 0) {
        constexpr std::size_t line = 64 / sizeof(Y);
        const std::size_t from = std::max(k << m_leafShift, m_origin) - m_origin;
        const std::size_t to = std::min(((k + 1) << m_leafShift) - m_origin, n);
        for (std::size_t p = from; p < to; p += line)
            __builtin_prefetch(y + p);
        __builtin_prefetch(y + to - 1);
    }
    // The blocks the ends are scanned over: those of the second-level
    // block holding the end; and the second-level blocks from there on,
    // where the middle of the next query lies.
    std::size_t block = k;
    for (std::size_t l = 0; l < 2 && l < m_levels.size(); ++l, block /= kFan) {
        const Level &level = m_levels[l];
        const std::size_t a = std::max(l == 0 ? block / kFan * kFan : block, level.first);
        const std::size_t b = std::min(a + kFan, level.end);
        if (a >= b)
            continue;
        for (const double *arr : {level.lo.data(), level.hi.data()}) {
            __builtin_prefetch(arr + (a - level.base));
            __builtin_prefetch(arr + (b - 1 - level.base));
        }
        // The ends of the blocks beside the one holding the end, which the
        // queries on either side of it read.
        if (l == 1 && !level.ends.empty()) {
            const std::size_t e0 = std::max(block, level.first + 1) - 1;
            const std::size_t e1 = std::min(block + 1, level.end - 1);
            if (e0 <= e1) {
                __builtin_prefetch(level.ends.data() + (e0 - level.base));
                __builtin_prefetch(level.ends.data() + (e1 - level.base));
            }
        }
    }
#else
    static_cast<void>(y);
    static_cast<void>(i);
    static_cast<void>(n);
#endif
}

template<typename Y, typename Settled>
inline std::pair<double, double> MinMaxPyramid::minMax(const Y *y, std::size_t i, std::size_t j,
                                                       Settled settled, std::size_t finiteFrom,
                                                       std::size_t finiteTo) const
{
    return query(y, i, j, settled, finiteFrom, finiteTo,
                 [](const Y *v, std::size_t from, std::size_t to) { return points(v, from, to); });
}

template<typename Y>
inline std::pair<double, double> MinMaxPyramid::minMax(const Y *y, std::size_t i,
                                                       std::size_t j) const
{
    // Nothing is ever settled, and [i, j) itself is the finite stretch.
    return minMax(
        y, i, j, [](std::pair<double, double>, double, double) { return false; }, i, j);
}

template<typename Y>
inline std::pair<double, double> MinMaxPyramid::finiteMinMax(const Y *y, std::size_t i,
                                                             std::size_t j) const
{
    // Blocks hold the extremes of their finite values, so every block inside
    // [i, j) counts, whatever it holds.
    return query(
        y, i, j, [](std::pair<double, double>, double, double) { return false; }, i, j,
        [](const Y *v, std::size_t from, std::size_t to) {
            return fpchart::finiteMinMax(v + from, to - from);
        });
}

inline MinMaxPyramid::Filler::Filler(MinMaxPyramid &pyramid)
{
    for (Level &level : pyramid.m_levels)
        m_levels.push_back({level.lo.data(), level.hi.data(),
                            level.ends.empty() ? nullptr : level.ends.data(), level.lo.size()});
    m_done.assign(m_levels.size(), 0);
}

template<typename Y> inline void MinMaxPyramid::Filler::fill(const Y *y, std::size_t blocks)
{
    if (m_levels.empty())
        return;
    blocks = std::min(blocks, m_levels[0].size);
    for (std::size_t k = m_done[0]; k < blocks; ++k) {
        const auto [lo, hi] = fpchart::finiteMinMax(y + k * kLeaf, kLeaf);
        m_levels[0].lo[k] = lo;
        m_levels[0].hi[k] = hi;
    }
    m_done[0] = std::max(m_done[0], blocks);
    for (std::size_t l = 1; l < m_levels.size(); ++l) {
        const Arrays &down = m_levels[l - 1];
        const Arrays &up = m_levels[l];
        const std::size_t complete = std::min(m_done[l - 1] / kFan, up.size);
        for (std::size_t k = m_done[l]; k < complete; ++k) {
            if (down.ends) {
                Ends *ends = down.ends + k * kFan;
                computeEnds(down.lo + k * kFan, down.hi + k * kFan, ends);
                up.lo[k] = ends[0].fromLo;
                up.hi[k] = ends[0].fromHi;
            } else {
                up.lo[k] = *std::min_element(down.lo + k * kFan, down.lo + (k + 1) * kFan);
                up.hi[k] = *std::max_element(down.hi + k * kFan, down.hi + (k + 1) * kFan);
            }
        }
        m_done[l] = std::max(m_done[l], complete);
    }
}

} // namespace fpchart
