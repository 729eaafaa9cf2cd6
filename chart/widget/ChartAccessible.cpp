// SPDX-FileCopyrightText: 2026 The function-plots developers
// SPDX-License-Identifier: MIT

#include "widget/ChartAccessible.h"

#include <fpchart/TChartAxis.h>
#include <fpchart/TFastLineSeries.h>

#include "model/MinMaxPyramid.h"
#include "model/Points.h"
#include "widget/ChartContext.h"
#include "widget/SeriesName.h"
#include "widget/TFastLineSeries_p.h"

#include <QLabel>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <type_traits>

namespace fpchart {

namespace {

// Four significant digits read well aloud; the minus sign is the real one.
QString spoken(double value)
{
    QString text = QString::number(value, 'g', 4);
    text.replace(QStringLiteral("e+"), QStringLiteral("e"));
    text.replace(QLatin1Char('-'), QChar(0x2212));
    return text;
}

QString range(double lo, double hi)
{
    return spoken(lo) + QStringLiteral(" … ") + spoken(hi);
}

/// How many of y[i, j), times \a my, are finite and within [y0, y1]. A view
/// edge that a noisy curve runs along leaves many points to read this way.
std::size_t countInY(const double *y, std::size_t i, std::size_t j, double my, double y0, double y1)
{
    std::size_t n = 0;
#if defined(FPCHART_MINMAX_SSE2)
    // Two at a time; a NaN fails both comparisons and an infinity the
    // finiteness one, so the masks say exactly what the plain test says.
    const __m128d m = _mm_set1_pd(my);
    const __m128d lo = _mm_set1_pd(y0);
    const __m128d hi = _mm_set1_pd(y1);
    const __m128d magnitude = _mm_castsi128_pd(_mm_set1_epi64x(0x7fffffffffffffff));
    const __m128d largest = _mm_set1_pd(std::numeric_limits<double>::max());
    __m128i counts = _mm_setzero_si128();
    for (; i + 2 <= j; i += 2) {
        const __m128d v = _mm_mul_pd(_mm_loadu_pd(y + i), m);
        const __m128d in = _mm_and_pd(_mm_and_pd(_mm_cmpge_pd(v, lo), _mm_cmple_pd(v, hi)),
                                      _mm_cmple_pd(_mm_and_pd(v, magnitude), largest));
        counts = _mm_sub_epi64(counts, _mm_castpd_si128(in)); // a true mask is -1
    }
    alignas(16) std::uint64_t lanes[2];
    _mm_store_si128(reinterpret_cast<__m128i *>(lanes), counts);
    n = static_cast<std::size_t>(lanes[0] + lanes[1]);
#endif
    for (; i < j; ++i) {
        const double v = y[i] * my;
        if (std::isfinite(v) && v >= y0 && v <= y1)
            ++n;
    }
    return n;
}

/// The first index in [lo, hi) whose X fails \a pred, which holds for a
/// prefix.
template<typename XS, typename Pred>
std::size_t partitionIndex(const XS &xs, std::size_t lo, std::size_t hi, Pred pred)
{
    std::size_t count = hi - lo;
    while (count > 0) {
        const std::size_t step = count / 2;
        if (pred(xs[lo + step])) {
            lo += step + 1;
            count -= step + 1;
        } else {
            count = step;
        }
    }
    return lo;
}

/// How many of the points \a p, as drawn, lie within [x0, x1] x [y0, y1],
/// reading X and Y through \a xs and \a ys. Zoomed into a long series, only
/// the stretch in view is looked at, and there the pyramid's extremes spare
/// reading most points.
template<typename XS, typename YS>
std::size_t pointsInViewOf(const Points &p, const XS &xs, const YS &ys, double x0, double x1,
                           double y0, double y1)
{
    const double mx = p.xMultiplier;
    const double my = p.yMultiplier;
    const auto inY = [&](std::size_t i) {
        const double y = ys[i] * my;
        return std::isfinite(y) && y >= y0 && y <= y1;
    };
    if (!p.ascending || !(mx > 0)) {
        std::size_t n = 0;
        for (std::size_t i = 0; i < p.count; ++i) {
            const double x = xs[i] * mx;
            if (x >= x0 && x <= x1 && inY(i))
                ++n;
        }
        return n;
    }
    const std::size_t first = partitionIndex(xs, 0, p.count, [&](double x) { return x * mx < x0; });
    const std::size_t last = partitionIndex(xs, 0, p.count, [&](double x) { return x * mx <= x1; });
    const auto scan = [&](std::size_t i, std::size_t j) {
        if constexpr (std::is_same_v<decltype(ys.data()), const double *>) {
            return countInY(ys.data(), i, j, my, y0, y1);
        } else {
            std::size_t n = 0;
            for (; i < j; ++i) {
                if (inY(i))
                    ++n;
            }
            return n;
        }
    };
    if (!p.pyramid || !std::isfinite(my))
        return first < last ? scan(first, last) : 0;
    // A stretch of finite values wholly inside or outside the view in y is
    // counted from its extremes; one that the view's edge cuts is halved
    // until its pieces are short enough to read. A curve crosses the edge
    // at a few places, so only the pieces there are read.
    const auto count = [&](auto &self, std::size_t i, std::size_t j) -> std::size_t {
        if (j - i <= 4 * MinMaxPyramid::kLeaf)
            return scan(i, j);
        const auto [lo, hi] = p.pyramid->minMax(ys.data(), i, j);
        const double a = std::min(lo * my, hi * my);
        const double c = std::max(lo * my, hi * my);
        if (a >= y0 && c <= y1)
            return j - i;
        if (c < y0 || a > y1)
            return 0;
        const std::size_t mid = i + (j - i) / 2;
        return self(self, i, mid) + self(self, mid, j);
    };
    // The runs of finite values between the breaks, which are kept as index
    // plus indexBase.
    std::size_t n = 0;
    const std::size_t *breaksEnd = p.breaks + p.breakCount;
    const std::size_t *b = std::lower_bound(p.breaks, breaksEnd, first + p.indexBase);
    for (std::size_t i = first; i < last;) {
        const std::size_t j = b < breaksEnd ? std::min<std::size_t>(*b - p.indexBase, last) : last;
        if (i < j)
            n += count(count, i, j);
        i = j + 1; // past the break
        if (b < breaksEnd)
            ++b;
    }
    return n;
}

std::size_t pointsInView(const Points &p, double x0, double x1, double y0, double y1)
{
    return visitPoints(p,
                       [&](auto xs, auto ys) { return pointsInViewOf(p, xs, ys, x0, x1, y0, y1); });
}

} // namespace

ChartAccessible::ChartAccessible(QWidget *widget, const ChartContext &chart)
    : QAccessibleWidget(widget, QAccessible::Chart), m_chart(chart)
{
}

QString ChartAccessible::text(QAccessible::Text kind) const
{
    switch (kind) {
    case QAccessible::Name:
        return name(m_chart);
    case QAccessible::Description:
        return widget()->accessibleDescription().isEmpty() ? description(m_chart)
                                                           : widget()->accessibleDescription();
    default:
        return QAccessibleWidget::text(kind);
    }
}

QString ChartAccessible::name(const ChartContext &chart)
{
    const QWidget &widget = chart.widget();
    if (!widget.accessibleName().isEmpty())
        return widget.accessibleName();
    if (const auto *label = widget.findChild<QLabel *>(QString(), Qt::FindDirectChildrenOnly))
        return label->text();
    return chart.titleText().join(QLatin1Char(' ')).trimmed();
}

QString ChartAccessible::description(const ChartContext &chart)
{
    const QList<TFastLineSeries *> list = chart.series();
    if (list.isEmpty())
        return tr("no series");
    const double x0 = chart.bottomAxis().minimum();
    const double x1 = chart.bottomAxis().maximum();
    const double y0 = chart.leftAxis().minimum();
    const double y1 = chart.leftAxis().maximum();
    QStringList parts;
    for (const TFastLineSeries *s : list) {
        const int n = s->count();
        // Two English sources, so that English says "1 point"; a language
        // with more plural forms translates each with all of them.
        const QString all = n == 0 ? tr("no points")
            : n == 1               ? tr("%n point", nullptr, n)
                                   : tr("%n points", nullptr, n);
        QString part = seriesName(*s) + QStringLiteral(": ");
        const Extents b = s->bounds();
        if (b.valid) {
            // What of the series' extent the view shows, and how many of its
            // points.
            const double a = std::max(b.x.min, x0);
            const double c = std::min(b.x.max, x1);
            const double e = std::max(b.y.min, y0);
            const double f = std::min(b.y.max, y1);
            if (a <= c && e <= f) {
                const auto shown
                    = qsizetype(pointsInView(SeriesAccess::of(*s).shownPoints(), x0, x1, y0, y1));
                if (shown == n)
                    part += all;
                else if (n == 1)
                    part += tr("%1 of %n point in view", nullptr, n).arg(shown);
                else
                    part += tr("%1 of %n points in view", nullptr, n).arg(shown);
                part += QStringLiteral(", x ") + range(a, c) + QStringLiteral(", y ") + range(e, f);
            } else {
                part += all + QStringLiteral(", ") + tr("none in view");
            }
        } else {
            part += all;
        }
        parts << part;
    }
    return parts.join(QStringLiteral("; "));
}

} // namespace fpchart
