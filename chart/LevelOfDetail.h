#pragma once

#include <cstddef>
#include <utility>
#include <vector>

namespace fastline {

/// The lowest and highest Y of every block of points, in levels of blocks
/// growing by a fixed factor, so that the extremes of any long run of points
/// come from a few blocks plus the points at its two ragged ends.
///
/// It summarises complete blocks only and may lag behind the array it
/// describes (after a failed allocation, say): queries read the blocks it has
/// and the points themselves for the rest, so they are exact either way.
/// About 0.8 % of the points' own memory.
class MinMaxPyramid
{
public:
    /// Points in a block of the first level.
    static constexpr std::size_t kLeaf = 128;
    /// Blocks of one level in a block of the next.
    static constexpr std::size_t kFan = 16;

    void clear();

    /// Forgets every block that holds point \a index or a later one.
    void truncate(std::size_t index);

    /// Summarises the complete blocks of y[0, n) not summarised yet. Blocks
    /// holding non-finite values get meaningless extremes; they never lie
    /// inside a run that a query may ask about. Never throws: without memory
    /// it stops and tries again on the next call.
    void extend(const double *y, std::size_t n) noexcept;

    /// Called after appending point \a n - 1: extends when that point
    /// completes a block.
    void appended(const double *y, std::size_t n) noexcept
    {
        if ((n & (kLeaf - 1)) == 0)
            extend(y, n);
    }

    /// The lowest and highest of y[i, j), i < j, all finite; \a y is the
    /// array the pyramid summarises.
    std::pair<double, double> minMax(const double *y, std::size_t i, std::size_t j) const;

    /// Points covered by the summaries of the first level.
    std::size_t covered() const { return m_levels.empty() ? 0 : m_levels[0].lo.size() * kLeaf; }

    /// Memory held, in bytes.
    std::size_t bytes() const;

private:
    struct Level
    {
        std::vector<double> lo;
        std::vector<double> hi;
    };
    std::vector<Level> m_levels;
};

} // namespace fastline
