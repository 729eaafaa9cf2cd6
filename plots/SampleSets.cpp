#include "plots/SampleSets.h"

#include <cmath>
#include <cstddef>
#include <limits>

namespace plots {

// Every intermediate is carried with a 64-bit significand and rounded to a
// double once, where the point is formed; with a narrower long double the
// sine abscissae would come out one ulp off (0.87 among them).
static_assert(std::numeric_limits<long double>::digits >= 64,
              "function-plots needs a long double with at least a 64-bit significand "
              "(x87 extended precision or wider); this target's long double is narrower");

namespace {

using Extended = long double;

constexpr int kSinFirst = -22;
constexpr int kSinLast = 22;
constexpr Extended kSinStep = 0.29L;

constexpr int kCountFirst = 1;
constexpr int kCountLast = 22;

constexpr std::size_t kSinCount = kSinLast - kSinFirst + 1;
constexpr std::size_t kCountedCount = kCountLast - kCountFirst + 1;

PlotPoint roundedPoint(Extended x, Extended y)
{
    return PlotPoint {static_cast<double>(x), static_cast<double>(y)};
}

} // namespace

SampleSet SinSamples()
{
    SampleSet set;
    set.reserve(kSinCount);
    for (int i = kSinFirst; i <= kSinLast; ++i) {
        const Extended t = static_cast<Extended>(i) * kSinStep;
        set.push_back(roundedPoint(t, std::sin(t)));
    }
    return set;
}

SampleSet SqrtSamples()
{
    SampleSet set;
    set.reserve(kCountedCount);
    for (int i = kCountFirst; i <= kCountLast; ++i) {
        const Extended n = static_cast<Extended>(i);
        set.push_back(roundedPoint(n, std::sqrt(n) * 1.0L / n));
    }
    return set;
}

SampleSet ExpSamples()
{
    SampleSet set;
    set.reserve(kCountedCount);
    for (int i = kCountFirst; i <= kCountLast; ++i) {
        const Extended n = static_cast<Extended>(i);
        set.push_back(roundedPoint(n, std::exp(-1.0L / n)));
    }
    return set;
}

} // namespace plots
