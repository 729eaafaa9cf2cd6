// SPDX-FileCopyrightText: 2026 The function-plots developers
// SPDX-License-Identifier: MIT

#include "model/MinMaxPyramid.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <new>

#if defined(__linux__)
#define MINMAX_PYRAMID_MAPPED
#include <sys/mman.h>
#endif

// On x86-64 the build targets the baseline, SSE2; where the processor has
// AVX2 the scans take four doubles a register instead, chosen once at start.
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define MINMAX_PYRAMID_AVX2
#include <immintrin.h>
#endif

namespace fpchart {

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

template<typename T> bool isFinite(T v)
{
    return std::abs(v) <= std::numeric_limits<T>::max();
}

#if defined(MINMAX_PYRAMID_MAPPED)
// From this size on an array of blocks has a mapping of its own: below it
// the heap does as well, and the mapping's rounding to pages would cost more.
constexpr std::size_t kMapBytes = std::size_t(1) << 17;
#endif

#if defined(MINMAX_PYRAMID_AVX2)
// Read once before main; a scan that runs earlier takes the SSE2 path,
// which finds the same extremes.
const bool kAvx2 = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
}();

#define MINMAX_AVX2 __attribute__((target("avx2")))

// The AVX2 register of doubles or floats and what the scans do with it.
template<typename T> struct Avx2;

template<> struct Avx2<double>
{
    using Vector = __m256d;
    static constexpr std::size_t kLanes = 4;

    MINMAX_AVX2 static Vector load(const double *p) { return _mm256_loadu_pd(p); }
    MINMAX_AVX2 static Vector splat(double v) { return _mm256_set1_pd(v); }
    MINMAX_AVX2 static Vector min(Vector a, Vector b) { return _mm256_min_pd(a, b); }
    MINMAX_AVX2 static Vector max(Vector a, Vector b) { return _mm256_max_pd(a, b); }

    // The lanes that hold a finite value; NaN fails the compare too.
    MINMAX_AVX2 static Vector finite(Vector v)
    {
        const Vector magnitude = _mm256_castsi256_pd(_mm256_set1_epi64x(0x7fffffffffffffff));
        return _mm256_cmp_pd(_mm256_and_pd(v, magnitude), splat(std::numeric_limits<double>::max()),
                             _CMP_LE_OQ);
    }
    MINMAX_AVX2 static Vector select(Vector mask, Vector v, Vector otherwise)
    {
        return _mm256_blendv_pd(otherwise, v, mask);
    }

    // The extremes of the four lanes.
    MINMAX_AVX2 static std::pair<double, double> reduce(Vector lo, Vector hi)
    {
        const __m128d l = _mm_min_pd(_mm256_castpd256_pd128(lo), _mm256_extractf128_pd(lo, 1));
        const __m128d h = _mm_max_pd(_mm256_castpd256_pd128(hi), _mm256_extractf128_pd(hi, 1));
        return {_mm_cvtsd_f64(_mm_min_sd(l, _mm_unpackhi_pd(l, l))),
                _mm_cvtsd_f64(_mm_max_sd(h, _mm_unpackhi_pd(h, h)))};
    }
};

template<> struct Avx2<float>
{
    using Vector = __m256;
    static constexpr std::size_t kLanes = 8;

    MINMAX_AVX2 static Vector load(const float *p) { return _mm256_loadu_ps(p); }
    MINMAX_AVX2 static Vector splat(float v) { return _mm256_set1_ps(v); }
    MINMAX_AVX2 static Vector min(Vector a, Vector b) { return _mm256_min_ps(a, b); }
    MINMAX_AVX2 static Vector max(Vector a, Vector b) { return _mm256_max_ps(a, b); }

    MINMAX_AVX2 static Vector finite(Vector v)
    {
        const Vector magnitude = _mm256_castsi256_ps(_mm256_set1_epi32(0x7fffffff));
        return _mm256_cmp_ps(_mm256_and_ps(v, magnitude), splat(std::numeric_limits<float>::max()),
                             _CMP_LE_OQ);
    }
    MINMAX_AVX2 static Vector select(Vector mask, Vector v, Vector otherwise)
    {
        return _mm256_blendv_ps(otherwise, v, mask);
    }

    // The extremes of the eight lanes; floats convert to doubles exactly.
    MINMAX_AVX2 static std::pair<double, double> reduce(Vector lo, Vector hi)
    {
        __m128 l = _mm_min_ps(_mm256_castps256_ps128(lo), _mm256_extractf128_ps(lo, 1));
        __m128 h = _mm_max_ps(_mm256_castps256_ps128(hi), _mm256_extractf128_ps(hi, 1));
        l = _mm_min_ps(l, _mm_movehl_ps(l, l));
        h = _mm_max_ps(h, _mm_movehl_ps(h, h));
        l = _mm_min_ss(l, _mm_shuffle_ps(l, l, 1));
        h = _mm_max_ss(h, _mm_shuffle_ps(h, h, 1));
        return {_mm_cvtss_f32(l), _mm_cvtss_f32(h)};
    }
};

// Scans of at least this many values go to AVX2: the four streams of a
// register each, and the tail read again from its end.
template<typename T> constexpr std::size_t kAvx2Min = 4 * Avx2<T>::kLanes;

// minMax() of n >= kAvx2Min<T> values. Four streams, a quarter of the
// range each, as in the SSE2 loop; what is left after them, less than five
// registers, a register at a time and the last one read from the end, which
// may repeat some: a value read twice changes no extreme.
template<typename T>
MINMAX_AVX2 std::pair<double, double> minMaxAvx2(const T *values, std::size_t n)
{
    using V = Avx2<T>;
    constexpr std::size_t lanes = V::kLanes;
    const std::size_t quarter = (n / 4) & ~(lanes - 1);
    const T *s0 = values;
    const T *s1 = values + quarter;
    const T *s2 = values + 2 * quarter;
    const T *s3 = values + 3 * quarter;
    auto lo0 = V::load(s0), hi0 = lo0;
    auto lo1 = V::load(s1), hi1 = lo1;
    auto lo2 = V::load(s2), hi2 = lo2;
    auto lo3 = V::load(s3), hi3 = lo3;
    for (std::size_t k = lanes; k < quarter; k += lanes) {
        const auto a = V::load(s0 + k);
        const auto b = V::load(s1 + k);
        const auto c = V::load(s2 + k);
        const auto e = V::load(s3 + k);
        lo0 = V::min(lo0, a);
        hi0 = V::max(hi0, a);
        lo1 = V::min(lo1, b);
        hi1 = V::max(hi1, b);
        lo2 = V::min(lo2, c);
        hi2 = V::max(hi2, c);
        lo3 = V::min(lo3, e);
        hi3 = V::max(hi3, e);
    }
    std::size_t i = 4 * quarter;
    for (; i + lanes <= n; i += lanes) {
        const auto a = V::load(values + i);
        lo0 = V::min(lo0, a);
        hi0 = V::max(hi0, a);
    }
    if (i < n) {
        const auto a = V::load(values + n - lanes);
        lo1 = V::min(lo1, a);
        hi1 = V::max(hi1, a);
    }
    return V::reduce(V::min(V::min(lo0, lo1), V::min(lo2, lo3)),
                     V::max(V::max(hi0, hi1), V::max(hi2, hi3)));
}

// Takes the finite ones of \a v into the extremes \a lo and \a hi: a value
// that is not finite becomes +inf for the minimum and -inf for the maximum,
// where it changes nothing.
template<typename T>
MINMAX_AVX2 inline void takeFinite(typename Avx2<T>::Vector v, typename Avx2<T>::Vector &lo,
                                   typename Avx2<T>::Vector &hi)
{
    using V = Avx2<T>;
    constexpr T inf = std::numeric_limits<T>::infinity();
    const auto finite = V::finite(v);
    lo = V::min(lo, V::select(finite, v, V::splat(inf)));
    hi = V::max(hi, V::select(finite, v, V::splat(-inf)));
}

// finiteMinMax() of n >= kAvx2Min<T> values. Two registers a step, the
// last one read from the end.
template<typename T>
MINMAX_AVX2 std::pair<double, double> finiteMinMaxAvx2(const T *values, std::size_t n)
{
    using V = Avx2<T>;
    constexpr std::size_t lanes = V::kLanes;
    constexpr T inf = std::numeric_limits<T>::infinity();
    auto lo0 = V::splat(inf), lo1 = lo0;
    auto hi0 = V::splat(-inf), hi1 = hi0;
    std::size_t i = 0;
    for (; i + 2 * lanes <= n; i += 2 * lanes) {
        takeFinite<T>(V::load(values + i), lo0, hi0);
        takeFinite<T>(V::load(values + i + lanes), lo1, hi1);
    }
    for (; i + lanes <= n; i += lanes)
        takeFinite<T>(V::load(values + i), lo0, hi0);
    if (i < n)
        takeFinite<T>(V::load(values + n - lanes), lo1, hi1);
    return V::reduce(V::min(lo0, lo1), V::max(hi0, hi1));
}

#undef MINMAX_AVX2
#endif

} // namespace

void *allocateBlocks(std::size_t bytes)
{
#if defined(MINMAX_PYRAMID_MAPPED)
    if (bytes >= kMapBytes) {
        void *p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED)
            throw std::bad_alloc();
        return p;
    }
#endif
    void *p = std::malloc(std::max<std::size_t>(bytes, 1));
    if (p == nullptr)
        throw std::bad_alloc();
    return p;
}

void freeBlocks(void *p, std::size_t bytes) noexcept
{
#if defined(MINMAX_PYRAMID_MAPPED)
    if (bytes >= kMapBytes) {
        munmap(p, bytes);
        return;
    }
#endif
    static_cast<void>(bytes);
    std::free(p);
}

std::pair<double, double> minMax(const double *values, std::size_t n)
{
#if defined(MINMAX_PYRAMID_AVX2)
    if (n >= kAvx2Min<double> && kAvx2)
        return minMaxAvx2(values, n);
#endif
    std::size_t i = 0;
    double lo = values[0];
    double hi = values[0];
#if defined(FPCHART_MINMAX_SSE2)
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

std::pair<double, double> minMax(const float *values, std::size_t n)
{
#if defined(MINMAX_PYRAMID_AVX2)
    if (n >= kAvx2Min<float> && kAvx2)
        return minMaxAvx2(values, n);
#endif
    std::size_t i = 0;
    float lo = values[0];
    float hi = values[0];
#if defined(__SSE2__)
    // Two streams of four: floats convert to doubles exactly, so the
    // extremes may be found among the floats themselves.
    if (n >= 16) {
        const std::size_t half = (n / 2) & ~std::size_t(3);
        const float *s0 = values;
        const float *s1 = values + half;
        __m128 lo0 = _mm_loadu_ps(s0), hi0 = lo0;
        __m128 lo1 = _mm_loadu_ps(s1), hi1 = lo1;
        for (std::size_t k = 4; k < half; k += 4) {
            const __m128 a = _mm_loadu_ps(s0 + k);
            const __m128 b = _mm_loadu_ps(s1 + k);
            lo0 = _mm_min_ps(lo0, a);
            hi0 = _mm_max_ps(hi0, a);
            lo1 = _mm_min_ps(lo1, b);
            hi1 = _mm_max_ps(hi1, b);
        }
        float ls[4];
        float hs[4];
        _mm_storeu_ps(ls, _mm_min_ps(lo0, lo1));
        _mm_storeu_ps(hs, _mm_max_ps(hi0, hi1));
        lo = std::min({ls[0], ls[1], ls[2], ls[3]});
        hi = std::max({hs[0], hs[1], hs[2], hs[3]});
        i = 2 * half;
    }
#endif
    for (; i < n; ++i) {
        lo = std::min(lo, values[i]);
        hi = std::max(hi, values[i]);
    }
    return {lo, hi};
}

std::pair<double, double> finiteMinMax(const double *values, std::size_t n)
{
#if defined(MINMAX_PYRAMID_AVX2)
    if (n >= kAvx2Min<double> && kAvx2)
        return finiteMinMaxAvx2(values, n);
#endif
    std::size_t i = 0;
    double lo = kInf;
    double hi = -kInf;
#if defined(__SSE2__)
    // A value that is not finite becomes +inf for the minimum and -inf for
    // the maximum, where it changes nothing; NaN fails the compare too.
    if (n >= 4) {
        const __m128d magnitude = _mm_castsi128_pd(_mm_set1_epi64x(0x7fffffffffffffff));
        const __m128d big = _mm_set1_pd(std::numeric_limits<double>::max());
        const __m128d up = _mm_set1_pd(kInf);
        const __m128d down = _mm_set1_pd(-kInf);
        __m128d lo0 = up, lo1 = up, hi0 = down, hi1 = down;
        auto take = [&](__m128d v, __m128d &l, __m128d &h) {
            const __m128d finite = _mm_cmple_pd(_mm_and_pd(v, magnitude), big);
            const __m128d kept = _mm_and_pd(finite, v);
            l = _mm_min_pd(l, _mm_or_pd(kept, _mm_andnot_pd(finite, up)));
            h = _mm_max_pd(h, _mm_or_pd(kept, _mm_andnot_pd(finite, down)));
        };
        for (; i + 4 <= n; i += 4) {
            take(_mm_loadu_pd(values + i), lo0, hi0);
            take(_mm_loadu_pd(values + i + 2), lo1, hi1);
        }
        double ls[2];
        double hs[2];
        _mm_storeu_pd(ls, _mm_min_pd(lo0, lo1));
        _mm_storeu_pd(hs, _mm_max_pd(hi0, hi1));
        lo = std::min(ls[0], ls[1]);
        hi = std::max(hs[0], hs[1]);
    }
#endif
    for (; i < n; ++i) {
        if (isFinite(values[i])) {
            lo = std::min(lo, values[i]);
            hi = std::max(hi, values[i]);
        }
    }
    return {lo, hi};
}

std::pair<double, double> finiteMinMax(const float *values, std::size_t n)
{
#if defined(MINMAX_PYRAMID_AVX2)
    if (n >= kAvx2Min<float> && kAvx2)
        return finiteMinMaxAvx2(values, n);
#endif
    std::size_t i = 0;
    auto lo = std::numeric_limits<float>::infinity();
    float hi = -lo;
#if defined(__SSE2__)
    if (n >= 8) {
        const __m128 magnitude = _mm_castsi128_ps(_mm_set1_epi32(0x7fffffff));
        const __m128 big = _mm_set1_ps(std::numeric_limits<float>::max());
        const __m128 up = _mm_set1_ps(lo);
        const __m128 down = _mm_set1_ps(hi);
        __m128 lo0 = up, lo1 = up, hi0 = down, hi1 = down;
        auto take = [&](__m128 v, __m128 &l, __m128 &h) {
            const __m128 finite = _mm_cmple_ps(_mm_and_ps(v, magnitude), big);
            const __m128 kept = _mm_and_ps(finite, v);
            l = _mm_min_ps(l, _mm_or_ps(kept, _mm_andnot_ps(finite, up)));
            h = _mm_max_ps(h, _mm_or_ps(kept, _mm_andnot_ps(finite, down)));
        };
        for (; i + 8 <= n; i += 8) {
            take(_mm_loadu_ps(values + i), lo0, hi0);
            take(_mm_loadu_ps(values + i + 4), lo1, hi1);
        }
        float ls[4];
        float hs[4];
        _mm_storeu_ps(ls, _mm_min_ps(lo0, lo1));
        _mm_storeu_ps(hs, _mm_max_ps(hi0, hi1));
        lo = std::min({ls[0], ls[1], ls[2], ls[3]});
        hi = std::max({hs[0], hs[1], hs[2], hs[3]});
    }
#endif
    for (; i < n; ++i) {
        if (isFinite(values[i])) {
            lo = std::min(lo, values[i]);
            hi = std::max(hi, values[i]);
        }
    }
    return {lo, hi};
}

void MinMaxPyramid::clear()
{
    m_levels = {};
    m_origin = 0;
    m_ring = 0;
    m_leafShift = shiftOf(kLeaf);
}

std::size_t MinMaxPyramid::ringAlignment(std::size_t capacity, std::size_t leaf)
{
    if (capacity < leaf * kFan)
        return 1;
    std::size_t block = leaf;
    while (block * kFan * kFan <= capacity)
        block *= kFan;
    return block;
}

void MinMaxPyramid::setRing(std::size_t capacity, std::size_t leaf)
{
    m_levels = {};
    m_ring = capacity;
    if (capacity == 0 || leaf == 0 || leaf > kLeaf || (leaf & (leaf - 1)) != 0)
        leaf = kLeaf;
    m_leafShift = shiftOf(leaf);
    if (capacity == 0)
        return;
    // Each level keeps at least kFan blocks of the ring; below that a level
    // saves nothing over the one beneath it.
    for (std::size_t points = leaf; points * kFan <= capacity; points *= kFan) {
        Level level;
        level.ring = capacity / points;
        // Every block twice, in slot k % ring and k % ring + ring, so that
        // the valid blocks, fewer than a ring, are contiguous from base.
        level.lo.assign(2 * level.ring, 0.0);
        level.hi.assign(2 * level.ring, 0.0);
        if (!m_levels.empty())
            level.ends.assign(2 * level.ring, Ends {});
        m_levels.push_back(std::move(level));
    }
}

void MinMaxPyramid::truncate(std::size_t index)
{
    const std::size_t at = m_origin + index;
    for (std::size_t l = 0; l < m_levels.size(); ++l) {
        Level &level = m_levels[l];
        level.end = std::max(std::min(level.end, at / blockPoints(l)), level.first);
    }
}

void MinMaxPyramid::truncateFront(std::size_t index)
{
    const std::size_t at = m_origin + index;
    for (std::size_t l = 0; l < m_levels.size(); ++l) {
        Level &level = m_levels[l];
        const std::size_t points = blockPoints(l);
        const std::size_t first = (at + points - 1) / points;
        if (level.first < first)
            level.setFirst(std::min(first, level.end));
    }
}

void MinMaxPyramid::store(Level &level, std::size_t k, double lo, double hi)
{
    if (level.ring == 0) {
        level.lo[k] = lo;
        level.hi[k] = hi;
        return;
    }
    const std::size_t slot = k % level.ring;
    level.lo[slot] = level.lo[slot + level.ring] = lo;
    level.hi[slot] = level.hi[slot + level.ring] = hi;
}

void MinMaxPyramid::computeEnds(const double *lo, const double *hi, Ends *out)
{
    double a = kInf;
    double b = -kInf;
    for (std::size_t c = 0; c < kFan; ++c) {
        a = std::min(a, lo[c]);
        b = std::max(b, hi[c]);
        out[c].toLo = a;
        out[c].toHi = b;
    }
    a = kInf;
    b = -kInf;
    for (std::size_t c = kFan; c-- > 0;) {
        a = std::min(a, lo[c]);
        b = std::max(b, hi[c]);
        out[c].fromLo = a;
        out[c].fromHi = b;
    }
}

std::pair<double, double> MinMaxPyramid::storeEnds(Level &level, std::size_t k)
{
    // A parent's blocks may wrap round a ring, so they are read one by one.
    double lo[kFan];
    double hi[kFan];
    for (std::size_t c = 0; c < kFan; ++c) {
        lo[c] = level.low(k * kFan + c);
        hi[c] = level.high(k * kFan + c);
    }
    Ends ends[kFan];
    computeEnds(lo, hi, ends);
    for (std::size_t c = 0; c < kFan; ++c) {
        const std::size_t block = k * kFan + c;
        if (level.ring == 0) {
            level.ends[block] = ends[c];
        } else {
            const std::size_t slot = block % level.ring;
            level.ends[slot] = level.ends[slot + level.ring] = ends[c];
        }
    }
    return {ends[0].fromLo, ends[0].fromHi};
}

void MinMaxPyramid::reserveFor(Level &level, std::size_t end, bool withEnds)
{
    if (level.lo.size() >= end)
        return;
    // Grown by half, not doubled: the slack stays small beside the points'
    // own memory. Every array first, so that a failure changes nothing; and
    // only when the room is used up, or every new block would move them all.
    if (level.lo.capacity() < end || level.hi.capacity() < end
        || (withEnds && level.ends.capacity() < end)) {
        const std::size_t want = std::max(end, level.lo.size() + level.lo.size() / 2);
        level.lo.reserve(want);
        level.hi.reserve(want);
        if (withEnds)
            level.ends.reserve(want);
    }
    level.lo.resize(end);
    level.hi.resize(end);
    if (withEnds)
        level.ends.resize(end);
}

void MinMaxPyramid::extendLevel(std::size_t l, const double *y, std::size_t n)
{
    Level &level = m_levels[l];
    const std::size_t points = blockPoints(l);
    // The complete blocks inside [0, n), and for a higher level those whose
    // blocks below are all valid.
    std::size_t lo = (m_origin + points - 1) / points;
    std::size_t hi = (m_origin + n) / points;
    if (l > 0) {
        const Level &down = m_levels[l - 1];
        lo = std::max(lo, (down.first + kFan - 1) / kFan);
        hi = std::min(hi, down.end / kFan);
    }
    if (lo >= hi)
        return;
    if (level.ring == 0)
        reserveFor(level, hi, l > 0);
    // What lies outside the window is stale: in a ring its slots are reused.
    std::size_t first = std::max(level.first, lo);
    std::size_t end = std::min(level.end, hi);
    if (first >= end)
        first = end = lo;
    level.setFirst(first);
    level.end = end;

    auto summary = [&](std::size_t k) -> std::pair<double, double> {
        if (l == 0)
            return fpchart::finiteMinMax(y + (k * leaf() - m_origin), leaf());
        if (l > 1)
            return storeEnds(m_levels[l - 1], k);
        const Level &down = m_levels[l - 1];
        double a = down.low(k * kFan);
        double b = down.high(k * kFan);
        for (std::size_t c = k * kFan + 1; c < (k + 1) * kFan; ++c) {
            a = std::min(a, down.low(c));
            b = std::max(b, down.high(c));
        }
        return {a, b};
    };
    for (std::size_t k = level.end; k < hi; ++k) {
        const auto [a, b] = summary(k);
        store(level, k, a, b);
        level.end = k + 1;
    }
    for (std::size_t k = level.first; k-- > lo;) {
        const auto [a, b] = summary(k);
        store(level, k, a, b);
        level.setFirst(k);
    }
}

void MinMaxPyramid::extend(const double *y, std::size_t n) noexcept
{
    try {
        if ((m_origin + n) / leaf() <= (m_origin + leaf() - 1) / leaf())
            return; // no complete block
        if (m_levels.empty()) {
            if (m_ring != 0)
                return; // a ring too small to have levels
            m_levels.emplace_back();
        }
        extendLevel(0, y, n);
        for (std::size_t l = 1; l < kMaxLevels; ++l) {
            const Level &down = m_levels[l - 1];
            if (down.end / kFan <= (down.first + kFan - 1) / kFan)
                break; // no complete block above
            if (l == m_levels.size()) {
                if (m_ring != 0)
                    break;
                m_levels.emplace_back();
            }
            extendLevel(l, y, n);
        }
    } catch (const std::bad_alloc &) {
        // Levels stay consistent with what they hold; the rest is read from
        // the points until a later call gets the memory.
    }
}

std::size_t MinMaxPyramid::covered() const
{
    if (m_levels.empty())
        return 0;
    const Level &first = m_levels[0];
    if (first.end <= first.first || first.end * leaf() <= m_origin)
        return 0;
    return first.end * leaf() - m_origin;
}

std::size_t MinMaxPyramid::bytes() const
{
    std::size_t total = m_levels.capacity() * sizeof(Level);
    for (const Level &level : m_levels)
        total += (level.lo.capacity() + level.hi.capacity()) * sizeof(double)
            + level.ends.capacity() * sizeof(Ends);
    return total;
}

void MinMaxPyramid::preallocate(std::size_t n)
{
    clear();
    std::vector<Level> levels;
    for (std::size_t blocks = n / kLeaf; blocks > 0; blocks /= kFan) {
        Level level;
        level.lo.resize(blocks);
        level.hi.resize(blocks);
        if (!levels.empty())
            level.ends.resize(blocks);
        levels.push_back(std::move(level));
        if (blocks < kFan)
            break;
    }
    m_levels = std::move(levels);
}

void MinMaxPyramid::publish(const std::size_t *done, std::size_t levels)
{
    for (std::size_t l = 0; l < std::min(levels, m_levels.size()); ++l) {
        m_levels[l].first = 0;
        m_levels[l].end = std::max(m_levels[l].end, std::min(done[l], m_levels[l].lo.size()));
    }
}

} // namespace fpchart
