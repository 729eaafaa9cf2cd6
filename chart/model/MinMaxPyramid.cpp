#include "model/MinMaxPyramid.h"

#include "paint/FastLinePainter.h"

#include <algorithm>
#include <new>

namespace fastline {

namespace {

/// Room for \a n blocks in both arrays, so that pushing them cannot throw
/// half-way. Grown by half, not doubled: the slack stays small beside the
/// points' own memory.
template<typename Level> void reserveFor(Level &level, std::size_t n)
{
    if (level.lo.capacity() >= n && level.hi.capacity() >= n)
        return;
    const std::size_t want = std::max(n, level.lo.size() + level.lo.size() / 2);
    level.lo.reserve(want);
    level.hi.reserve(want);
}

} // namespace

void MinMaxPyramid::clear()
{
    m_levels = {};
}

void MinMaxPyramid::truncate(std::size_t index)
{
    std::size_t blocks = index / kLeaf; // first-level blocks kept
    for (Level &level : m_levels) {
        if (level.lo.size() > blocks) {
            level.lo.resize(blocks);
            level.hi.resize(blocks);
        }
        blocks /= kFan;
    }
}

void MinMaxPyramid::extend(const double *y, std::size_t n) noexcept
{
    try {
        if (n < kLeaf)
            return;
        if (m_levels.empty())
            m_levels.emplace_back();
        Level &first = m_levels[0];
        const std::size_t blocks = n / kLeaf;
        reserveFor(first, blocks);
        for (std::size_t b = first.lo.size(); b < blocks; ++b) {
            const auto [lo, hi] = fastline::minMax(y + b * kLeaf, kLeaf);
            first.lo.push_back(lo);
            first.hi.push_back(hi);
        }
        for (std::size_t l = 1;; ++l) {
            const std::size_t below = m_levels[l - 1].lo.size();
            if (below < kFan)
                break;
            if (l == m_levels.size())
                m_levels.emplace_back();
            Level &up = m_levels[l];
            const Level &down = m_levels[l - 1];
            reserveFor(up, below / kFan);
            for (std::size_t b = up.lo.size(); b < below / kFan; ++b) {
                const double *lo = down.lo.data() + b * kFan;
                const double *hi = down.hi.data() + b * kFan;
                up.lo.push_back(*std::min_element(lo, lo + kFan));
                up.hi.push_back(*std::max_element(hi, hi + kFan));
            }
        }
    } catch (const std::bad_alloc &) {
        // Levels stay consistent with what they hold; the rest is read from
        // the points until a later call gets the memory.
    }
}

std::pair<double, double> MinMaxPyramid::minMax(const double *y, std::size_t i, std::size_t j) const
{
    // Nothing is ever settled, and [i, j) itself is the finite stretch.
    return minMax(
        y, i, j, [](std::pair<double, double>, double, double) { return false; }, i, j);
}

std::pair<double, double> MinMaxPyramid::points(const double *y, std::size_t i, std::size_t j)
{
    return fastline::minMax(y + i, j - i);
}

std::size_t MinMaxPyramid::bytes() const
{
    std::size_t total = m_levels.capacity() * sizeof(Level);
    for (const Level &level : m_levels)
        total += (level.lo.capacity() + level.hi.capacity()) * sizeof(double);
    return total;
}

} // namespace fastline
