// SPDX-FileCopyrightText: 2026 The function-plots developers
// SPDX-License-Identifier: MIT

// The point store as plain data: where points go, what follows them, which
// bulk input it refuses, its extents; and the arrays and the min/max pyramid
// under it.

#include "model/DoubleArray.h"
#include "model/MinMaxPyramid.h"
#include "model/PointStore.h"

#include <QColor>
#include <QtTest>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <deque>
#include <limits>
#include <optional>
#include <vector>

using namespace fpchart;

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr std::size_t kLeaf = MinMaxPyramid::kLeaf;

/// Deterministic noise in [-1, 1).
struct Noise
{
    std::uint64_t state = 0x2545f4914f6cdd1du;
    double operator()()
    {
        state = state * 6364136223846793005u + 1442695040888963407u;
        return double(state >> 11) * 0x1p-53 * 2 - 1;
    }
};

/// A range [i, j) of [0, n), n > 0, with both ends drawn from \a pick.
std::pair<std::size_t, std::size_t> randomRange(Noise &pick, std::size_t n)
{
    auto i = static_cast<std::size_t>((pick() + 1) / 2 * double(n));
    auto j = static_cast<std::size_t>((pick() + 1) / 2 * double(n));
    if (i > j)
        std::swap(i, j);
    return {i, std::min(std::max(j, i + 1), n)};
}

/// The Y values in the store's order: the tests tag each point by its Y.
QList<double> ys(const PointStore &store)
{
    QList<double> list;
    for (std::size_t i = 0; i < store.size(); ++i)
        list.append(store.y(i));
    return list;
}

QList<double> xs(const PointStore &store)
{
    QList<double> list;
    for (std::size_t i = 0; i < store.size(); ++i)
        list.append(store.x(i));
    return list;
}

using Pairs = QList<std::pair<double, double>>;

} // namespace

namespace fpchart {

// What a failed comparison of ranges prints.
char *toString(const Range &r)
{
    return QTest::toString(
        QStringLiteral("[%1, %2]").arg(r.min, 0, 'g', 17).arg(r.max, 0, 'g', 17));
}

} // namespace fpchart

namespace {

/// The bits of a double: QCOMPARE on doubles forgives the last bits.
std::uint64_t bits(double v)
{
    return std::bit_cast<std::uint64_t>(v);
}

/// Counts in a Fenwick tree: the reference for the index a point gets when
/// it arrives, from where it ends up, computed apart from the store.
class Counts
{
public:
    explicit Counts(std::size_t n) : m_tree(n + 1, 0) { }
    void add(std::size_t i)
    {
        for (++i; i < m_tree.size(); i += i & (~i + 1))
            ++m_tree[i];
    }
    /// How many of [0, i) were added.
    std::size_t below(std::size_t i) const
    {
        std::size_t s = 0;
        for (; i > 0; i -= i & (~i + 1))
            s += m_tree[i];
        return s;
    }

private:
    std::vector<std::size_t> m_tree;
};

/// A point as the tests add it: its values and what it has of its own.
struct Arrival
{
    double x;
    double y;
    QString label;
    QColor color;
};

/// Where each point ends up: arrivals sorted by X in \a order, equal X in
/// the order they came; result[k] is the arrival at index k.
std::vector<std::size_t> finalOrder(const std::vector<Arrival> &a, PointStore::Order order)
{
    std::vector<std::size_t> at(a.size());
    for (std::size_t k = 0; k < a.size(); ++k)
        at[k] = k;
    std::stable_sort(at.begin(), at.end(), [&](std::size_t i, std::size_t j) {
        return order == PointStore::Order::Descending ? a[i].x > a[j].x : a[i].x < a[j].x;
    });
    return at;
}

/// The extremes of the finite values in [i, j), by a plain scan.
std::pair<double, double> scan(const PointStore &s, std::size_t i, std::size_t j)
{
    double lo = kInf;
    double hi = -kInf;
    for (std::size_t k = i; k < j; ++k) {
        const double v = s.y(k);
        if (std::isfinite(v)) {
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
    }
    return {lo, hi};
}

} // namespace

Q_DECLARE_METATYPE(Range)
Q_DECLARE_METATYPE(PointStore::Order)
Q_DECLARE_METATYPE(PointStore::Refusal::Reason)

namespace {

/// How a test builds its pyramid over the same points.
enum class Built { AtTheBack, AtTheFront, OnFillerArrays, AgainAfterChanges };

} // namespace

Q_DECLARE_METATYPE(Built)

class tst_PointStore : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void addPlacesPoints_data();
    void addPlacesPoints();
    void ownDataFollowsItsPoint();
    void extents_data();
    void extents();
    void fastPathOnlyForTheCommonCase_data();
    void fastPathOnlyForTheCommonCase();
    void bulkRefusedWhole_data();
    void bulkRefusedWhole();
    void bulkExtents();
    void reorderCarriesEverything();
    void scansFindTheExtremes_data();
    void scansFindTheExtremes();
    void pyramidMinMaxExact();
    void pyramidLongRangesExact_data();
    void pyramidLongRangesExact();
    void pyramidGrowsPointByPoint();
    void arrayMappedAndPoisoned();
    void arrivalOrders_data();
    void arrivalOrders();
    void ringKeepsTheLast_data();
    void ringKeepsTheLast();
    void ringPyramidExactAfterWraps();
    void ringMemoryBounded();
    void ringTakesAnyOrder();
    void streamMatchesAModel_data();
    void streamMatchesAModel();
    void evenXExact_data();
    void evenXExact();
    void evenXLeavesTheGrid();
    void arrayFrontAndRing();
};

void tst_PointStore::addPlacesPoints_data()
{
    QTest::addColumn<PointStore::Order>("order");
    QTest::addColumn<Pairs>("points"); // (x, y) in the order added; y names the point
    QTest::addColumn<QList<int>>("indices"); // what add() returns, -1 for none
    QTest::addColumn<QList<double>>("kept"); // the points' y in the store's order

    using O = PointStore::Order;
    QTest::newRow("ascending, in order") << O::Ascending << Pairs {{1, 10}, {2, 20}, {3, 30}}
                                         << QList<int> {0, 1, 2} << QList<double> {10, 20, 30};
    QTest::newRow("ascending, equal X after the others")
        << O::Ascending << Pairs {{1, 10}, {2, 20}, {1, 11}, {1, 12}} << QList<int> {0, 1, 1, 2}
        << QList<double> {10, 11, 12, 20};
    QTest::newRow("ascending, before all")
        << O::Ascending << Pairs {{5, 50}, {-1, 10}} << QList<int> {0, 0} << QList<double> {10, 50};
    QTest::newRow("descending") << O::Descending << Pairs {{3, 30}, {1, 10}, {2, 20}, {3, 31}}
                                << QList<int> {0, 1, 1, 1} << QList<double> {30, 31, 20, 10};
    QTest::newRow("as they come") << O::None << Pairs {{3, 30}, {1, 10}, {2, 20}}
                                  << QList<int> {0, 1, 2} << QList<double> {30, 10, 20};
    QTest::newRow("X not finite is refused")
        << O::Ascending << Pairs {{1, 10}, {kNaN, 20}, {kInf, 30}, {-kInf, 40}, {2, 50}}
        << QList<int> {0, -1, -1, -1, 1} << QList<double> {10, 50};
}

void tst_PointStore::addPlacesPoints()
{
    QFETCH(PointStore::Order, order);
    QFETCH(Pairs, points);
    QFETCH(QList<int>, indices);
    QFETCH(QList<double>, kept);
    PointStore store;
    store.setOrder(order);
    QList<int> got;
    for (const auto &[x, y] : points) {
        const std::optional<std::size_t> at = store.add(x, y, QString(), QColor());
        got.append(at ? int(*at) : -1);
    }
    QCOMPARE(got, indices);
    QCOMPARE(ys(store), kept);
    // Ascending and descending X can be searched; X as it comes only when
    // it happens to ascend.
    const QList<double> x = xs(store);
    QCOMPARE(store.points().ascending, std::is_sorted(x.begin(), x.end()));
}

// A point's break, colour and label stay with it when a point is put in
// before it.
void tst_PointStore::ownDataFollowsItsPoint()
{
    PointStore store;
    store.add(1, 1, QStringLiteral("a"), QColor());
    store.add(3, kNaN, QString(), QColor(Qt::blue));
    store.add(4, 4, QStringLiteral("d"), QColor(Qt::green));
    const quint64 before = store.revision();
    QCOMPARE(store.add(2, 2, QStringLiteral("b"), QColor(Qt::red)), std::optional<std::size_t>(1));
    QCOMPARE(store.revision(), before + 1);

    QCOMPARE(xs(store), (QList<double> {1, 2, 3, 4}));
    QCOMPARE(store.label(0), QStringLiteral("a"));
    QCOMPARE(store.label(1), QStringLiteral("b"));
    QCOMPARE(store.label(2), QString());
    QCOMPARE(store.label(3), QStringLiteral("d"));
    QVERIFY(!store.color(0));
    QCOMPARE(store.color(1), std::optional<QRgb>(QColor(Qt::red).rgba()));
    QCOMPARE(store.color(2), std::optional<QRgb>(QColor(Qt::blue).rgba()));
    QCOMPARE(store.color(3), std::optional<QRgb>(QColor(Qt::green).rgba()));
    const Points points = store.points();
    QCOMPARE(points.breakCount, std::size_t(1));
    QCOMPARE(points.breaks[0] - points.indexBase, std::size_t(2));
    QCOMPARE(points.colorCount, std::size_t(3));
    QCOMPARE(points.colors[0].first - points.indexBase, std::size_t(1));
}

void tst_PointStore::extents_data()
{
    QTest::addColumn<Pairs>("points");
    QTest::addColumn<Range>("x");
    QTest::addColumn<Range>("y");
    QTest::addColumn<bool>("valid");

    QTest::newRow("none") << Pairs {} << Range {0, 0} << Range {0, 0} << false;
    QTest::newRow("one") << Pairs {{2, -3}} << Range {2, 2} << Range {-3, -3} << true;
    QTest::newRow("several") << Pairs {{2, -3}, {-1, 5}, {4, 0.5}} << Range {-1, 4} << Range {-3, 5}
                             << true;
    QTest::newRow("breaks leave Y alone")
        << Pairs {{0, kNaN}, {1, 2}, {2, kInf}, {3, 1}} << Range {0, 3} << Range {1, 2} << true;
    QTest::newRow("no finite Y") << Pairs {{1, kNaN}, {7, -kInf}} << Range {1, 7} << Range {0, 0}
                                 << false;
    QTest::newRow("largest doubles")
        << Pairs {{-std::numeric_limits<double>::max(), std::numeric_limits<double>::max()},
                  {std::numeric_limits<double>::max(), -std::numeric_limits<double>::max()}}
        << Range {-std::numeric_limits<double>::max(), std::numeric_limits<double>::max()}
        << Range {-std::numeric_limits<double>::max(), std::numeric_limits<double>::max()} << true;
}

void tst_PointStore::extents()
{
    QFETCH(Pairs, points);
    QFETCH(Range, x);
    QFETCH(Range, y);
    QFETCH(bool, valid);
    PointStore single;
    single.setOrder(PointStore::Order::None);
    for (const auto &[px, py] : points)
        single.add(px, py, QString(), QColor());
    QCOMPARE(single.extents(), (Extents {x, y, valid}));
    single.clear();
    QCOMPARE(single.extents(), Extents {});
}

void tst_PointStore::fastPathOnlyForTheCommonCase_data()
{
    QTest::addColumn<PointStore::Order>("order");
    QTest::addColumn<int>("before"); // points 0, 1, ... added first, at y = 0
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("y");
    QTest::addColumn<bool>("fast");

    using O = PointStore::Order;
    QTest::newRow("after the last") << O::Ascending << 3 << 5.0 << 1.0 << true;
    QTest::newRow("equal to the last") << O::Ascending << 3 << 2.0 << 1.0 << true;
    QTest::newRow("empty store") << O::Ascending << 0 << 5.0 << 1.0 << false;
    QTest::newRow("before the last") << O::Ascending << 3 << 1.5 << 1.0 << false;
    QTest::newRow("X not finite") << O::Ascending << 3 << kInf << 1.0 << false;
    QTest::newRow("X NaN") << O::Ascending << 3 << kNaN << 1.0 << false;
    QTest::newRow("Y breaks the line") << O::Ascending << 3 << 5.0 << kNaN << false;
    QTest::newRow("descending order") << O::Descending << 1 << -1.0 << 1.0 << false;
    QTest::newRow("no order") << O::None << 3 << 5.0 << 1.0 << false;
}

void tst_PointStore::fastPathOnlyForTheCommonCase()
{
    QFETCH(PointStore::Order, order);
    QFETCH(int, before);
    QFETCH(double, x);
    QFETCH(double, y);
    QFETCH(bool, fast);
    PointStore store;
    store.setOrder(order);
    for (int i = 0; i < before; ++i)
        store.add(i, 0, QString(), QColor());
    const quint64 revision = store.revision();
    QCOMPARE(store.appendFast(x, y), fast);
    QCOMPARE(store.size(), std::size_t(before) + (fast ? 1 : 0));
    QCOMPARE(store.revision(), revision + (fast ? 1 : 0));
    if (fast) {
        QCOMPARE(store.x(store.size() - 1), x);
        QCOMPARE(store.extents().x.max, x);
        QCOMPARE(store.extents().y, (Range {0, y}));
    }
}

void tst_PointStore::bulkRefusedWhole_data()
{
    QTest::addColumn<PointStore::Order>("order");
    QTest::addColumn<QList<double>>("x");
    QTest::addColumn<QList<double>>("y");
    QTest::addColumn<int>("colours"); // how many colours are given
    QTest::addColumn<PointStore::Refusal::Reason>("reason");
    QTest::addColumn<int>("index");
    QTest::addColumn<double>("previous");

    // The store holds X 0, 1, 2 before.
    using O = PointStore::Order;
    using R = PointStore::Refusal::Reason;
    const QList<double> three {5, 6, 7};
    QTest::newRow("Y shorter") << O::Ascending << three << QList<double> {1, 2} << 0
                               << R::SizesDiffer << 0 << 0.0;
    QTest::newRow("colours shorter")
        << O::Ascending << three << three << 2 << R::SizesDiffer << 0 << 0.0;
    QTest::newRow("X NaN first") << O::Ascending << QList<double> {kNaN, 6} << QList<double> {1, 2}
                                 << 0 << R::NotFinite << 0 << 2.0;
    QTest::newRow("Y infinite later")
        << O::Ascending << three << QList<double> {1, 2, -kInf} << 0 << R::NotFinite << 2 << 6.0;
    QTest::newRow("below the last point") << O::Ascending << QList<double> {1.5, 6}
                                          << QList<double> {1, 2} << 0 << R::OutOfOrder << 0 << 2.0;
    QTest::newRow("out of order inside")
        << O::Ascending << QList<double> {5, 7, 6} << three << 0 << R::OutOfOrder << 2 << 7.0;
    QTest::newRow("ascending into descending")
        << O::Descending << QList<double> {-1, 3} << QList<double> {1, 2} << 0 << R::OutOfOrder << 1
        << -1.0;
    QTest::newRow("any order, but finite")
        << O::None << QList<double> {9, -9, kInf} << three << 0 << R::NotFinite << 2 << -9.0;
}

void tst_PointStore::bulkRefusedWhole()
{
    QFETCH(PointStore::Order, order);
    QFETCH(QList<double>, x);
    QFETCH(QList<double>, y);
    QFETCH(int, colours);
    QFETCH(PointStore::Refusal::Reason, reason);
    QFETCH(int, index);
    QFETCH(double, previous);
    PointStore store;
    store.setOrder(order);
    const std::vector<double> start = order == PointStore::Order::Descending
        ? std::vector<double> {2, 1, 0}
        : std::vector<double> {0, 1, 2};
    for (double v : start)
        store.add(v, v, QString(), QColor());
    const Extents extents = store.extents();
    const quint64 revision = store.revision();

    // Long enough that a bad point can lie in a later chunk than the first.
    std::vector<double> bx(x.begin(), x.end());
    std::vector<double> by(y.begin(), y.end());
    const std::vector<QColor> bc(static_cast<std::size_t>(colours), QColor(Qt::blue));
    const std::optional<PointStore::Refusal> refusal = store.append(bx, by, bc);
    QVERIFY(refusal);
    QCOMPARE(refusal->reason, reason);
    if (reason != PointStore::Refusal::Reason::SizesDiffer) {
        QCOMPARE(int(refusal->index), index);
        QCOMPARE(refusal->previous, previous);
    }
    QCOMPARE(store.size(), start.size());
    QCOMPARE(store.revision(), revision);
    QCOMPARE(store.extents(), extents);
    QCOMPARE(store.points().colorCount, std::size_t(0));
    QVERIFY(store.points().pyramid->covered() <= store.size());
}

// A bad point far into a long input undoes the chunks already taken; a good
// input then widens the extents by exactly its own.
void tst_PointStore::bulkExtents()
{
    PointStore store;
    store.add(0, 5, QString(), QColor());
    std::vector<double> x(10000);
    std::vector<double> y(10000);
    for (std::size_t i = 0; i < x.size(); ++i) {
        x[i] = 1 + double(i);
        y[i] = std::sin(double(i) / 100);
    }
    y[9000] = kNaN;
    const auto refusal = store.append(x, y, {});
    QVERIFY(refusal);
    QCOMPARE(refusal->index, std::size_t(9000));
    QCOMPARE(store.size(), std::size_t(1));
    QCOMPARE(store.points().pyramid->covered(), std::size_t(0));

    y[9000] = -7;
    QVERIFY(!store.append(x, y, {}));
    QCOMPARE(store.size(), std::size_t(10001));
    QCOMPARE(store.extents(), (Extents {{0, 10000}, {-7, 5}, true}));
    QCOMPARE(store.points().pyramid->covered(), std::size_t(10001) / kLeaf * kLeaf);
    QVERIFY(store.points().ascending);
}

// Reordering takes each point's Y, break, colour and label along.
void tst_PointStore::reorderCarriesEverything()
{
    PointStore store;
    store.setOrder(PointStore::Order::None);
    const Pairs points {{3, 30}, {1, kNaN}, {4, 40}, {1, 11}, {2, 20}};
    for (const auto &[x, y] : points)
        store.add(x, y, QString::number(y), x == 4 ? QColor(Qt::blue) : QColor());
    QVERIFY(!store.points().ascending);
    const quint64 revision = store.revision();

    store.setOrder(PointStore::Order::Ascending);
    QCOMPARE(store.revision(), revision + 1);
    QCOMPARE(xs(store), (QList<double> {1, 1, 2, 3, 4}));
    QCOMPARE(store.label(0), QStringLiteral("nan"));
    QCOMPARE(store.label(1), QStringLiteral("11"));
    QCOMPARE(store.y(2), 20.0);
    QCOMPARE(store.color(4), std::optional<QRgb>(QColor(Qt::blue).rgba()));
    QCOMPARE(store.points().breakCount, std::size_t(1));
    QCOMPARE(store.points().breaks[0] - store.points().indexBase, std::size_t(0));
    QVERIFY(store.points().ascending);

    store.setOrder(PointStore::Order::Descending);
    QCOMPARE(xs(store), (QList<double> {4, 3, 2, 1, 1}));
    // Equal X keep the order they had.
    QCOMPARE(store.label(3), QStringLiteral("nan"));
    QCOMPARE(store.points().breaks[0] - store.points().indexBase, std::size_t(3));
    QCOMPARE(store.color(0), std::optional<QRgb>(QColor(Qt::blue).rgba()));

    // No order leaves the points where they are.
    store.setOrder(PointStore::Order::None);
    QCOMPARE(xs(store), (QList<double> {4, 3, 2, 1, 1}));
}

void tst_PointStore::pyramidLongRangesExact_data()
{
    QTest::addColumn<Built>("built");
    QTest::newRow("grown at the back") << Built::AtTheBack;
    QTest::newRow("grown at the front") << Built::AtTheFront;
    QTest::newRow("filled on a thread's arrays") << Built::OnFillerArrays;
    QTest::newRow("summarised again after changes") << Built::AgainAfterChanges;
}

// Ranges long enough for the coarse levels, whose ragged ends are read as
// the rest of a parent block: every extreme is a spike, higher the later
// (deeper the earlier), so a block read beyond the range gives a more
// extreme value and a block left out a less extreme one. The spikes lie
// far apart, so the last of a range falls into the ragged end of any level.
void tst_PointStore::pyramidLongRangesExact()
{
    QFETCH(Built, built);
    constexpr std::size_t kFan = MinMaxPyramid::kFan;
    const std::size_t l1 = kLeaf * kFan;
    const std::size_t l2 = l1 * kFan;
    const std::size_t l3 = l2 * kFan;
    const std::size_t n = 5 * l3 + 777;
    std::vector<double> y(n);
    Noise noise;
    for (double &v : y)
        v = noise();
    auto spikes = [&](double sign, double seed) {
        Noise gap;
        gap.state += std::uint64_t(seed);
        for (auto at = std::size_t((gap() + 1) * 20000); at < n;
             at += 1 + std::size_t((gap() + 1) * 20000))
            y[at] = sign > 0 ? 2 + double(at) / double(n) : -2 - double(n - at) / double(n);
    };
    spikes(1, 1);
    spikes(-1, 2);

    MinMaxPyramid pyramid;
    switch (built) {
    case Built::AtTheBack:
        for (std::size_t m = 0; m < n; m += 100003)
            pyramid.extend(y.data(), std::min(n, m + 100003));
        pyramid.extend(y.data(), n);
        break;
    case Built::AtTheFront:
        for (std::size_t m = 100003; m < n + 100003; m += 100003) {
            const std::size_t count = std::min(m, n);
            pyramid.setOrigin(n - count);
            pyramid.extend(y.data() + (n - count), count);
        }
        break;
    case Built::OnFillerArrays: {
        pyramid.preallocate(n);
        MinMaxPyramid::Filler filler(pyramid);
        for (std::size_t blocks = 0; blocks <= n / kLeaf + 1000; blocks += 1000) {
            filler.fill(y.data(), blocks);
            pyramid.publish(filler.done().data(), filler.done().size());
        }
        break;
    }
    case Built::AgainAfterChanges:
        pyramid.extend(y.data(), n);
        // New extremes inside blocks of every level, each summarised again.
        for (const std::size_t at : {l1 + 5, 3 * l2 - 1, 2 * l3 + l2 + 17, 4 * l3 - l1}) {
            y[at] = at % 2 ? 9.0 + double(at) / double(n) : -9.0 - double(at) / double(n);
            pyramid.truncate(at);
            pyramid.extend(y.data(), n);
        }
        break;
    }
    QCOMPARE(pyramid.covered(), n / kLeaf * kLeaf);

    // The reference: chunks of the points, each scanned once, plus the
    // points at either end.
    constexpr std::size_t kChunk = 4096;
    std::vector<std::pair<double, double>> chunks;
    for (std::size_t c = 0; c + kChunk <= n; c += kChunk) {
        const auto [l, h] = std::minmax_element(y.begin() + std::ptrdiff_t(c),
                                                y.begin() + std::ptrdiff_t(c + kChunk));
        chunks.emplace_back(*l, *h);
    }
    auto expected = [&](std::size_t i, std::size_t j) {
        std::pair<double, double> r {kInf, -kInf};
        auto take = [&r](double lo, double hi) {
            r = {std::min(r.first, lo), std::max(r.second, hi)};
        };
        std::size_t k = i;
        for (; k < j && (k % kChunk != 0 || k + kChunk > j); ++k)
            take(y[k], y[k]);
        for (; k + kChunk <= j; k += kChunk)
            take(chunks[k / kChunk].first, chunks[k / kChunk].second);
        for (; k < j; ++k)
            take(y[k], y[k]);
        return r;
    };
    // Rows fine enough to tell the spikes apart, for a caller that needs
    // the extremes only to a row.
    auto row = [](double v) { return std::floor(v * 1e4); };
    auto sameRows = [&row](std::pair<double, double> found, double lo, double hi) {
        return row(lo) >= row(found.first) && row(hi) <= row(found.second);
    };
    // Empty when the queries give what the reference does.
    auto check = [&](std::size_t i, std::size_t j) {
        const auto want = expected(i, j);
        const auto got = pyramid.minMax(y.data(), i, j);
        const auto finite = pyramid.finiteMinMax(y.data(), i, j);
        const auto coarse = pyramid.minMax(y.data(), i, j, sameRows, 0, n);
        if (got == want && finite == want && row(coarse.first) == row(want.first)
            && row(coarse.second) == row(want.second))
            return QString();
        return QStringLiteral(
                   "[%1, %2): (%3, %4), finite (%5, %6), to a row (%7, %8), not (%9, %10)")
            .arg(i)
            .arg(j)
            .arg(got.first)
            .arg(got.second)
            .arg(finite.first)
            .arg(finite.second)
            .arg(coarse.first)
            .arg(coarse.second)
            .arg(want.first)
            .arg(want.second);
    };

    Noise pick;
    for (int r = 0; r < 400; ++r) {
        const auto [i, j] = randomRange(pick, n);
        const QString wrong = check(i, j);
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    }
    // Ends on and beside the edges of every level's blocks.
    for (const std::size_t i : {std::size_t(0), l1 - 1, l1 + 1, l2, l2 + 1, l3 - 1, l3 + l2 - 1})
        for (const std::size_t j :
             {n, 4 * l3, 4 * l3 + 1, 4 * l3 - l1 + 1, 3 * l3 + 2 * l2, 2 * l3}) {
            const QString wrong = check(i, j);
            QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
        }
}

// A pyramid that grows with its points as a store appends them, far enough
// that its block arrays are moved many times and, once large, each lives in
// a mapping of its own: what it answers stays that of the points.
void tst_PointStore::pyramidGrowsPointByPoint()
{
    // Past 2^17 bytes of first-level blocks (16 bytes a block).
    const std::size_t n = (std::size_t(1) << 14) * kLeaf + 3 * kLeaf + 5;
    std::vector<double> y(n);
    Noise noise;
    for (double &v : y)
        v = noise();
    // The extremes at known places, well inside blocks at every level.
    y[n / 3] = 7;
    y[2 * n / 3] = -7;
    MinMaxPyramid pyramid;
    for (std::size_t k = 1; k <= n; ++k)
        pyramid.appended(y.data(), k);
    QCOMPARE(pyramid.covered(), n / kLeaf * kLeaf);
    QCOMPARE(pyramid.minMax(y.data(), 0, n), std::pair(-7.0, 7.0));
    QCOMPARE(pyramid.minMax(y.data(), n / 3 + 1, 2 * n / 3).second < 7, true);
    QCOMPARE(pyramid.minMax(y.data(), n / 3, 2 * n / 3).first > -7, true);
    Noise pick;
    for (int k = 0; k < 200; ++k) {
        auto i = static_cast<std::size_t>((pick() + 1) / 2 * double(n - 1));
        auto j = static_cast<std::size_t>((pick() + 1) / 2 * double(n - 1));
        if (i > j)
            std::swap(i, j);
        ++j;
        const auto [l, h]
            = std::minmax_element(y.begin() + std::ptrdiff_t(i), y.begin() + std::ptrdiff_t(j));
        QCOMPARE(pyramid.minMax(y.data(), i, j), std::pair(*l, *h));
    }
    pyramid.clear();
    QCOMPARE(pyramid.covered(), std::size_t(0));
}

void tst_PointStore::scansFindTheExtremes_data()
{
    QTest::addColumn<int>("n");
    // Lengths around the vector widths, the streams' quarters and the
    // lengths a frame scans (a column's points, a block's ragged ends).
    for (int n : {1,  2,  3,  4,  5,  7,  8,  9,   15,  16,  17,  19,  20,  21,  31,
                  32, 33, 35, 63, 64, 65, 67, 100, 127, 128, 129, 255, 257, 1001})
        QTest::addRow("%d", n) << n;
}

// The scans beneath the pyramid and a frame's columns, whichever way the
// processor runs them, find what a plain loop finds: the extreme placed at
// every index of the scan in turn, from every alignment of its start; the
// finite scans among NaN and infinities next to it.
void tst_PointStore::scansFindTheExtremes()
{
    QFETCH(int, n);
    const auto size = static_cast<std::size_t>(n);
    constexpr std::size_t kShifts = 8;
    std::vector<double> d(size + kShifts);
    std::vector<float> f(size + kShifts);
    Noise noise;
    for (std::size_t k = 0; k < d.size(); ++k) {
        d[k] = noise();
        f[k] = static_cast<float>(d[k]);
    }
    // A plain loop over the finite values.
    auto plain = [](const auto *v, std::size_t count) {
        double lo = kInf;
        double hi = -kInf;
        for (std::size_t k = 0; k < count; ++k) {
            const auto value = static_cast<double>(v[k]);
            if (std::isfinite(value)) {
                lo = std::min(lo, value);
                hi = std::max(hi, value);
            }
        }
        return std::pair(lo, hi);
    };
    for (std::size_t shift = 0; shift < kShifts; ++shift) {
        for (std::size_t at = 0; at < size; ++at) {
            // A long scan: every index near its ends and every thirteenth
            // between, which keeps the test quick.
            if (size > 300 && at > 40 && at + 40 < size && at % 13 != 0)
                continue;
            const std::size_t k = shift + at;
            const double keptD = d[k];
            const float keptF = f[k];
            for (const double extreme : {-5.0, 5.0}) {
                d[k] = extreme;
                f[k] = static_cast<float>(extreme);
                const double *dv = d.data() + shift;
                const float *fv = f.data() + shift;
                QCOMPARE(fpchart::minMax(dv, size), plain(dv, size));
                QCOMPARE(fpchart::minMax(fv, size), plain(fv, size));
                QCOMPARE(fpchart::finiteMinMax(dv, size), plain(dv, size));
                QCOMPARE(fpchart::finiteMinMax(fv, size), plain(fv, size));
                // Values that are not finite beside it change nothing.
                const std::size_t next = (at + 1) % size;
                if (next != at) {
                    for (const double odd : {kNaN, kInf, -kInf}) {
                        const double savedD = d[shift + next];
                        const float savedF = f[shift + next];
                        d[shift + next] = odd;
                        f[shift + next] = static_cast<float>(odd);
                        QCOMPARE(fpchart::finiteMinMax(dv, size), plain(dv, size));
                        QCOMPARE(fpchart::finiteMinMax(fv, size), plain(fv, size));
                        d[shift + next] = savedD;
                        f[shift + next] = savedF;
                    }
                }
            }
            d[k] = keptD;
            f[k] = keptF;
        }
    }
    // Nothing finite at all.
    std::vector<double> odd(size, kNaN);
    if (size > 1)
        odd[size / 2] = kInf;
    QCOMPARE(fpchart::finiteMinMax(odd.data(), size), std::pair(kInf, -kInf));
}

// Every range of a summarised array, ragged at both ends or not, gets the
// extremes a plain scan finds, also after truncating and re-extending.
void tst_PointStore::pyramidMinMaxExact()
{
    const std::size_t n = 40 * kLeaf * MinMaxPyramid::kFan + 333;
    std::vector<double> y(n);
    Noise noise;
    for (double &v : y)
        v = noise();
    MinMaxPyramid pyramid;
    pyramid.extend(y.data(), n);
    QCOMPARE(pyramid.covered(), n / kLeaf * kLeaf);
    QVERIFY(pyramid.bytes() <= n * 16 / 50); // 2 % of the points' 16 bytes

    // Rows a tenth of the value range high, as a caller that only needs the
    // extremes' rows would have them.
    auto row = [](double v) { return std::floor(v * 10); };
    auto sameRows = [&row](std::pair<double, double> found, double lo, double hi) {
        return row(lo) >= row(found.first) && row(hi) <= row(found.second);
    };
    auto never = [](std::pair<double, double>, double, double) { return false; };
    auto check = [&](std::size_t i, std::size_t j) {
        const auto [lo, hi] = pyramid.minMax(y.data(), i, j);
        const auto [l, h]
            = std::minmax_element(y.begin() + std::ptrdiff_t(i), y.begin() + std::ptrdiff_t(j));
        const auto exact = pyramid.minMax(y.data(), i, j, never, 0, n);
        const auto coarse = pyramid.minMax(y.data(), i, j, sameRows, 0, n);
        return lo == *l && hi == *h && exact == std::pair(*l, *h) && row(coarse.first) == row(*l)
            && row(coarse.second) == row(*h);
    };
    Noise pick;
    for (int k = 0; k < 2000; ++k) {
        const auto [i, j] = randomRange(pick, n);
        QVERIFY2(check(i, j), qPrintable(QStringLiteral("[%1, %2)").arg(i).arg(j)));
    }
    // Block edges exactly and one off them, with the extremes planted on the
    // range's first and last points, where a ragged end is read.
    const std::size_t big = kLeaf * MinMaxPyramid::kFan;
    for (const std::size_t i : {std::size_t(0), kLeaf - 1, kLeaf, kLeaf + 1, big - 1, big})
        for (const std::size_t j : {n, n - 1, 3 * big, 3 * big + 1, 5 * big - kLeaf, 5 * big + 1}) {
            QVERIFY(check(i, j));
            for (const std::size_t at : {i, j - 1}) {
                for (const double planted : {5.0, -5.0}) {
                    const double kept = y[at];
                    y[at] = planted;
                    pyramid.truncate(at);
                    pyramid.extend(y.data(), n);
                    const auto [lo, hi] = pyramid.minMax(y.data(), i, j);
                    y[at] = kept;
                    pyramid.truncate(at);
                    pyramid.extend(y.data(), n);
                    QCOMPARE(planted > 0 ? hi : lo, planted);
                }
            }
        }

    // A block holding a value that is not finite says nothing of its other
    // values: it never stands for an end of a finite stretch beside it.
    {
        std::vector<double> z = y;
        const std::size_t hole = 5 * big + 37;
        const std::size_t hole2 = hole + 3 * kLeaf + 5;
        z[hole] = kInf;
        z[hole2] = -kInf;
        MinMaxPyramid holes;
        holes.extend(z.data(), n);
        bool askedAboutHole = false;
        auto watching = [&](std::pair<double, double> found, double lo, double hi) {
            askedAboutHole = askedAboutHole || !std::isfinite(lo) || !std::isfinite(hi);
            return sameRows(found, lo, hi);
        };
        const struct
        {
            std::size_t i, j, from, to;
        } stretches[] = {{big + 3, hole, 0, hole},
                         {hole + 1, hole2, hole + 1, hole2},
                         {hole2 + 1, 9 * big + 1, hole2 + 1, n}};
        for (const auto &r : stretches) {
            const auto got = holes.minMax(z.data(), r.i, r.j, watching, r.from, r.to);
            const auto [l, h] = std::minmax_element(z.begin() + std::ptrdiff_t(r.i),
                                                    z.begin() + std::ptrdiff_t(r.j));
            QVERIFY2(!askedAboutHole, qPrintable(QStringLiteral("[%1, %2)").arg(r.i).arg(r.j)));
            QCOMPARE(row(got.first), row(*l));
            QCOMPARE(row(got.second), row(*h));
        }
    }

    // The extreme moves into a block the pyramid had summarised: forgotten
    // from there on and summarised again, it is found.
    const std::size_t at = 7 * big + 5;
    y[at] = 2;
    pyramid.truncate(at);
    QVERIFY(pyramid.covered() <= at);
    QVERIFY(check(0, n)); // the lag is read from the points
    pyramid.extend(y.data(), n);
    QCOMPARE(pyramid.minMax(y.data(), 0, n).second, 2.0);
    QVERIFY(check(at - 3 * kLeaf, at + 3 * big));
}

// The array takes its mapped path (where there is one) in every build; a
// sanitizer build must see the spare capacity as unaddressable.
void tst_PointStore::arrayMappedAndPoisoned()
{
    DoubleArray a;
    const std::size_t n = DoubleArray::kHugeBytes / sizeof(double) + 1000;
    for (std::size_t i = 0; i < n; ++i) {
        if (a.size() == a.capacity())
            a.reserve(a.size() + 1);
        a.appendUnchecked(double(i));
    }
#if defined(__linux__)
    QVERIFY(a.mapped());
#endif
    QCOMPARE(a.size(), n);
    QCOMPARE(a[0], 0.0);
    QCOMPARE(a[n - 1], double(n - 1));
    const std::vector<double> tail {1.5, 2.5};
    a.reserve(a.size() + tail.size());
    a.appendUnchecked(tail.data(), tail.size());
    QCOMPARE(a.back(), 2.5);
    a.truncate(10);
    QCOMPARE(a.size(), std::size_t(10));
    QCOMPARE(a.back(), 9.0);
#if defined(DOUBLE_ARRAY_ASAN)
    QVERIFY(a.capacity() > a.size());
    QVERIFY(__asan_address_is_poisoned(a.data() + a.size()));
    QVERIFY(!__asan_address_is_poisoned(a.data() + a.size() - 1));
#endif
    a.clear();
    QCOMPARE(a.size(), std::size_t(0));
    QCOMPARE(a.capacity(), std::size_t(0));
}

void tst_PointStore::arrivalOrders_data()
{
    QTest::addColumn<PointStore::Order>("order");
    QTest::addColumn<QString>("arrival");
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("own"); // with labels, colours and breaks

    using O = PointStore::Order;
    // Enough points that some go straight in at either end, others wait in
    // runs and are merged, several times over.
    for (const O order : {O::Ascending, O::Descending}) {
        const char *name = order == O::Ascending ? "ascending store" : "descending store";
        for (const char *arrival : {"ascending", "descending", "random", "sawtooth", "few X"}) {
            QTest::newRow(qPrintable(
                QStringLiteral("%1, %2").arg(QLatin1String(name), QLatin1String(arrival))))
                << order << QString::fromLatin1(arrival) << 30000 << false;
        }
        QTest::newRow(
            qPrintable(QStringLiteral("%1, random with own data").arg(QLatin1String(name))))
            << order << QStringLiteral("random") << 20000 << true;
    }
}

// Whatever the order of arrival, every point ends where a stable sort by X
// puts it, with its own Y, break, colour and label, and add() returns the
// index it had when it came: the points before it among those there then.
// Reads in between see every point at once.
void tst_PointStore::arrivalOrders()
{
    QFETCH(PointStore::Order, order);
    QFETCH(QString, arrival);
    QFETCH(int, count);
    QFETCH(bool, own);
    const auto n = static_cast<std::size_t>(count);
    std::vector<Arrival> a(n);
    Noise noise;
    for (std::size_t k = 0; k < n; ++k) {
        double x = 0;
        if (arrival == QLatin1String("ascending"))
            x = double(k);
        else if (arrival == QLatin1String("descending"))
            x = -double(k);
        else if (arrival == QLatin1String("random"))
            x = noise() * 1000;
        else if (arrival == QLatin1String("sawtooth"))
            x = double(k % 5000) + double(k / 5000) * 0.5;
        else
            x = std::floor((noise() + 1) * 4); // eight values, many equal
        a[k].x = x;
        a[k].y = double(k); // names the point
        if (own && k % 97 == 0)
            a[k].y = kNaN;
        if (own && k % 31 == 0)
            a[k].label = QString::number(k);
        if (own && k % 53 == 0)
            a[k].color = QColor::fromRgb(QRgb(0xff000000u | (k & 0xffffffu)));
    }
    const std::vector<std::size_t> at = finalOrder(a, order);
    std::vector<std::size_t> rankOf(n);
    for (std::size_t r = 0; r < n; ++r)
        rankOf[at[r]] = r;

    PointStore store;
    store.setOrder(order);
    Counts seen(n);
    Noise when;
    for (std::size_t k = 0; k < n; ++k) {
        const auto index = store.add(a[k].x, a[k].y, a[k].label, a[k].color);
        QVERIFY(index);
        const std::size_t expected = seen.below(rankOf[k]);
        QCOMPARE(*index, expected);
        seen.add(rankOf[k]);
        // Now and then a read, which sees the point where it belongs.
        if (when() > 0.995) {
            QCOMPARE(store.size(), k + 1);
            QCOMPARE(store.x(*index), a[k].x);
            QCOMPARE(bits(store.y(*index)), bits(a[k].y));
        }
    }
    QCOMPARE(store.size(), n);
    std::size_t breaks = 0;
    for (std::size_t r = 0; r < n; ++r) {
        const Arrival &p = a[at[r]];
        QCOMPARE(store.x(r), p.x);
        QCOMPARE(bits(store.y(r)), bits(p.y));
        QCOMPARE(store.label(r), p.label);
        QCOMPARE(store.color(r),
                 p.color.isValid() ? std::optional<QRgb>(p.color.rgba()) : std::nullopt);
        breaks += std::isnan(p.y) ? 1U : 0U;
    }
    const Points points = store.points();
    QCOMPARE(points.breakCount, breaks);
    for (std::size_t b = 0; b < points.breakCount; ++b)
        QVERIFY(std::isnan(store.y(points.breaks[b] - points.indexBase)));
    QCOMPARE(points.ascending, order == PointStore::Order::Ascending);
    // The pyramid over the merged points is exact on finite stretches.
    std::size_t from = 0;
    for (std::size_t b = 0; b <= points.breakCount; ++b) {
        const std::size_t to = b < points.breakCount ? points.breaks[b] - points.indexBase : n;
        if (to > from + 1) {
            const std::size_t mid = from + (to - from) / 3;
            QCOMPARE(points.pyramid->minMax(points.y, mid, to), scan(store, mid, to));
        }
        from = to + 1;
    }
}

void tst_PointStore::ringKeepsTheLast_data()
{
    QTest::addColumn<int>("maximum");
    QTest::addColumn<bool>("bulk");
    // Below the smallest ring with a pyramid, with a few levels, and one
    // whose rounded capacity is larger than the count.
    for (const int maximum : {300, 5000, 70000}) {
        QTest::newRow(qPrintable(QStringLiteral("%1, one at a time").arg(maximum)))
            << maximum << false;
        QTest::newRow(qPrintable(QStringLiteral("%1, in bulk").arg(maximum))) << maximum << true;
    }
}

// A store with a maximum count keeps the last points, drops the oldest in
// the order they came, and its extents, breaks, colours and labels are
// those of the points it keeps.
void tst_PointStore::ringKeepsTheLast()
{
    QFETCH(int, maximum);
    QFETCH(bool, bulk);
    const auto k = static_cast<std::size_t>(maximum);
    PointStore store;
    store.setMaximumCount(k);
    const std::size_t total = 7 * k + 13;
    auto yOf = [](std::size_t i) {
        if (i % 1009 == 5)
            return kNaN;
        return std::sin(double(i) / 37.0) * double(1 + i % 7);
    };
    std::size_t added = 0;
    Noise step;
    const double checkShare = bulk ? 1.0 : 60.0 / double(total);
    while (added < total) {
        if (bulk) {
            const std::size_t m = std::min<std::size_t>(
                total - added, 1 + static_cast<std::size_t>((step() + 1) * double(k) / 3));
            std::vector<double> x(m);
            std::vector<double> y(m);
            for (std::size_t j = 0; j < m; ++j) {
                x[j] = double(added + j);
                y[j] = yOf(added + j);
                if (!std::isfinite(y[j]))
                    y[j] = 0; // bulk input is finite
            }
            QVERIFY(!store.append(x, y, {}));
            added += m;
        } else {
            const std::size_t i = added++;
            const QString label = i % 10 == 0 ? QString::number(i) : QString();
            QVERIFY(store.add(double(i), yOf(i), label, QColor()));
        }
        const std::size_t n = std::min(added, k);
        QCOMPARE(store.size(), n);
        // Checked now and then: about sixty times a row, each a full scan.
        if ((step() + 1) / 2 > checkShare && added != total)
            continue;
        const std::size_t first = added - n;
        QCOMPARE(store.x(0), double(first));
        QCOMPARE(store.x(n - 1), double(added - 1));
        const Extents e = store.extents();
        QCOMPARE(e.x, (Range {double(first), double(added - 1)}));
        const auto [lo, hi] = scan(store, 0, n);
        QCOMPARE(e.y, (Range {lo, hi}));
        if (!bulk) {
            const Points points = store.points();
            std::size_t breaks = 0;
            for (std::size_t i = first; i < added; ++i)
                breaks += i % 1009 == 5 ? 1U : 0U;
            QCOMPARE(points.breakCount, breaks);
            for (std::size_t b = 0; b < points.breakCount; ++b)
                QCOMPARE((points.breaks[b] - points.indexBase + first) % 1009, std::size_t(5));
            for (std::size_t i = 0; i < n; i += 7)
                QCOMPARE(store.label(i),
                         (first + i) % 10 == 0 ? QString::number(first + i) : QString());
        }
    }
}

// Many times round the ring, the pyramid still gives every range of points
// the extremes a plain scan finds.
void tst_PointStore::ringPyramidExactAfterWraps()
{
    for (const std::size_t k : {std::size_t(3000), std::size_t(40000), std::size_t(600000)}) {
        PointStore store;
        store.setMaximumCount(k);
        Noise noise;
        const std::size_t total = 11 * k + 777;
        for (std::size_t i = 0; i < total; ++i) {
            // A few extremes far out, so a stale block would show.
            double y = noise();
            if (i % 4099 == 0)
                y *= 100;
            if (!store.appendFast(double(i), y))
                QVERIFY(store.add(double(i), y, QString(), QColor()));
        }
        const Points points = store.points();
        QCOMPARE(points.count, k);
        QVERIFY(points.pyramid->covered() > 0 || k < 2048);
        Noise pick;
        for (int r = 0; r < 300; ++r) {
            const auto [i, j] = randomRange(pick, k);
            QCOMPARE(points.pyramid->minMax(points.y, i, j), scan(store, i, j));
        }
        QCOMPARE(points.pyramid->minMax(points.y, 0, k), scan(store, 0, k));
    }
}

// Ten windows' worth of points through a ring leave its memory where one
// window left it: bounded by the window, not by what went through.
void tst_PointStore::ringMemoryBounded()
{
    const std::size_t k = 200000;
    PointStore store;
    store.setMaximumCount(k);
    std::vector<double> x(1000);
    std::vector<double> y(1000);
    std::size_t added = 0;
    std::size_t afterOne = 0;
    for (int round = 0; round < 10; ++round) {
        for (std::size_t i = 0; i < k; ++i, ++added) {
            if (!store.appendFast(double(added), double(i % 17)))
                QVERIFY(store.add(double(added), double(i % 17), QString(), QColor()));
        }
        if (round == 0)
            afterOne = store.bytes();
    }
    QCOMPARE(store.size(), k);
    QCOMPARE(store.bytes(), afterOne);
    // Two values a point, a ring rounded up by at most a sixteenth, and a
    // pyramid of half-size first blocks, each kept twice.
    QVERIFY2(double(store.bytes()) <= 16.0 * double(k) * (1 + 1.0 / 16) * 1.04,
             qPrintable(QString::number(store.bytes())));
}

// Points arriving in any order into a ring: it keeps the last ones of the
// merged order, as if each arrival beyond the count dropped the first point.
void tst_PointStore::ringTakesAnyOrder()
{
    const std::size_t k = 5000;
    const std::size_t n = 60000;
    std::vector<Arrival> a(n);
    Noise noise;
    for (std::size_t i = 0; i < n; ++i)
        a[i] = {std::floor(noise() * 20000), double(i), QString(), QColor()};
    PointStore store;
    store.setMaximumCount(k);
    // The reference: every point, in order, and the first ones dropped.
    std::vector<std::pair<double, std::size_t>> kept; // (x, arrival)
    for (std::size_t i = 0; i < n; ++i) {
        const auto at = std::upper_bound(
            kept.begin(), kept.end(), a[i].x,
            [](double v, const std::pair<double, std::size_t> &e) { return v < e.first; });
        const auto rank = static_cast<std::size_t>(at - kept.begin());
        kept.insert(at, {a[i].x, i});
        std::optional<std::size_t> expected = rank;
        if (kept.size() > k) {
            kept.erase(kept.begin());
            expected = rank == 0 ? std::nullopt : std::optional<std::size_t>(rank - 1);
        }
        QCOMPARE(store.add(a[i].x, a[i].y, QString(), QColor()), expected);
        if (i % 7919 == 0 || i == n - 1) {
            QCOMPARE(store.size(), kept.size());
            for (std::size_t r = 0; r < kept.size(); r += 13)
                QCOMPARE(store.y(r), double(kept[r].second));
            QCOMPARE(store.extents().x, (Range {kept.front().first, kept.back().first}));
        }
    }
}

void tst_PointStore::streamMatchesAModel_data()
{
    QTest::addColumn<int>("window");
    QTest::addColumn<int>("readEvery"); // 0: read only at the end
    QTest::addColumn<int>("breakEvery"); // a NaN Y every so many points, 0: none
    QTest::addColumn<int>("labelEvery");
    // Below the pyramid's smallest ring, one ring of blocks, many blocks.
    QTest::newRow("small ring, read each point") << 1000 << 1 << 0 << 0;
    QTest::newRow("small ring, breaks and labels") << 1000 << 37 << 101 << 173;
    QTest::newRow("blocks, read now and then") << 40000 << 997 << 0 << 0;
    QTest::newRow("blocks, read at a block's end") << 40000 << 2048 << 0 << 0;
    QTest::newRow("blocks, breaks") << 40000 << 3001 << 5003 << 0;
    QTest::newRow("blocks, read at the end") << 40000 << 0 << 0 << 0;
}

// Points streamed into a full ring the way the series adds them: the quick
// way first, the general one for what it refuses. Whatever reads come in
// between, the store holds what a plain model of the last points holds.
void tst_PointStore::streamMatchesAModel()
{
    QFETCH(int, window);
    QFETCH(int, readEvery);
    QFETCH(int, breakEvery);
    QFETCH(int, labelEvery);
    const auto k = static_cast<std::size_t>(window);
    struct Kept
    {
        double x, y;
        QString label;
    };
    std::deque<Kept> model;
    PointStore store;
    store.setMaximumCount(k);
    Noise noise;
    const std::size_t total = 7 * k + 3333;
    quint64 revision = store.revision();
    std::size_t streamed = 0;
    auto check = [&] {
        QCOMPARE(store.size(), model.size());
        QCOMPARE(store.revision(), revision);
        double lo = kInf;
        double hi = -kInf;
        std::size_t breaks = 0;
        for (const Kept &p : model) {
            if (std::isfinite(p.y)) {
                lo = std::min(lo, p.y);
                hi = std::max(hi, p.y);
            } else {
                ++breaks;
            }
        }
        const Extents e = store.extents();
        QCOMPARE(e.x, (Range {model.front().x, model.back().x}));
        QCOMPARE(e.y, (Range {lo, hi}));
        const Points points = store.points();
        QCOMPARE(points.count, model.size());
        QCOMPARE(points.breakCount, breaks);
        for (const std::size_t i : {std::size_t(0), model.size() / 3, model.size() - 1}) {
            QCOMPARE(bits(store.x(i)), bits(model[i].x));
            QCOMPARE(bits(store.y(i)), bits(model[i].y));
            QCOMPARE(store.label(i), model[i].label);
        }
        const auto found = points.pyramid->finiteMinMax(points.y, 0, points.count);
        QCOMPARE(found.first, lo);
        QCOMPARE(found.second, hi);
    };
    for (std::size_t i = 0; i < total; ++i) {
        // Runs of equal X, which the order allows.
        const double x = std::floor(double(i) / 3);
        double y = noise();
        if (i % 4099 == 0)
            y *= 100;
        QString label;
        if (breakEvery != 0 && i % std::size_t(breakEvery) == 5)
            y = kNaN;
        if (labelEvery != 0 && i % std::size_t(labelEvery) == 7)
            label = QString::number(i);
        const bool plain = label.isEmpty();
        const bool fast = plain && store.streamFast(x, y) >= 0;
        streamed += fast ? 1 : 0;
        const bool taken
            = fast || (plain && store.appendFast(x, y)) || store.add(x, y, label, QColor());
        QVERIFY(taken);
        ++revision;
        model.push_back({x, y, label});
        if (model.size() > k)
            model.pop_front();
        if (readEvery != 0 && (i + 1) % std::size_t(readEvery) == 0 && model.size() == k) {
            check();
            if (QTest::currentTestFailed())
                QFAIL(qPrintable(QStringLiteral("after point %1").arg(i)));
        }
    }
    check();
    // Most points went the quick way, or this tested nothing new; read
    // after each point, each opens a stream and closes it again.
    if (readEvery != 1)
        QVERIFY2(streamed > total / 2, qPrintable(QString::number(streamed)));
    // Every point still there, in its place.
    for (std::size_t i = 0; i < model.size(); ++i)
        QCOMPARE(bits(store.y(i)), bits(model[i].y));
    // A point out of order after a stream is placed among the others.
    const double inside = model[model.size() / 2].x + 0.5;
    QVERIFY(store.streamFast(inside, 1.0) < 0);
    QVERIFY(store.add(inside, 1.0, QString(), QColor()));
    QCOMPARE(store.size(), k);
    QCOMPARE(store.x(k - 1), model.back().x);
}

void tst_PointStore::evenXExact_data()
{
    QTest::addColumn<double>("x0");
    QTest::addColumn<double>("dx");
    QTest::newRow("tenths") << 0.0 << 0.1;
    QTest::newRow("thirds from a negative start") << -7.25 << 1.0 / 3;
    QTest::newRow("a large start, a small step") << 1e9 << 1e-7;
    QTest::newRow("huge values") << -1e300 << 3e295;
}

// X of an evenly spaced store is x0 + k * dx with the product and the sum
// each rounded, bit for bit, also after points were dropped, and costs no
// memory of its own.
void tst_PointStore::evenXExact()
{
    QFETCH(double, x0);
    QFETCH(double, dx);
    // Written so that no compiler may fuse the product into the sum.
    auto expected = [x0, dx](std::size_t k) {
        volatile double product = static_cast<double>(k) * dx;
        return x0 + product;
    };
    PointStore store;
    QVERIFY(store.setEvenX(x0, dx));
    const std::size_t n = 300000;
    std::vector<double> y(n);
    for (std::size_t i = 0; i < n; ++i)
        y[i] = std::cos(double(i) * 0.01);
    QVERIFY(!store.appendY(std::span(y).first(1000)));
    for (std::size_t i = 1000; i < n; ++i) {
        if (!store.appendFastY(y[i]))
            QVERIFY(store.add(store.nextEvenX(), y[i], QString(), QColor()));
    }
    QVERIFY(store.evenX());
    for (std::size_t i = 0; i < n; i += 997)
        QCOMPARE(bits(store.x(i)), bits(expected(i)));
    QCOMPARE(bits(store.x(n - 1)), bits(expected(n - 1)));
    const Points points = store.points();
    QVERIFY(!points.x);
    QCOMPARE(bits(points.even.at(points.even.first + n - 1)), bits(expected(n - 1)));
    QCOMPARE(store.extents().x, (Range {expected(0), expected(n - 1)}));
    // No X values: about half the memory of the same points with them.
    PointStore explicitX;
    for (std::size_t i = 0; i < n; ++i)
        QVERIFY(explicitX.add(expected(i), y[i], QString(), QColor()));
    QVERIFY2(double(store.bytes()) <= 0.52 * double(explicitX.bytes()),
             qPrintable(QStringLiteral("%1 against %2").arg(store.bytes()).arg(explicitX.bytes())));

    // A ring of them: X runs on from the points that went.
    PointStore ring;
    QVERIFY(ring.setEvenX(x0, dx));
    ring.setMaximumCount(1000);
    for (std::size_t i = 0; i < 4321; ++i)
        QVERIFY(ring.add(ring.nextEvenX(), y[i], QString(), QColor()));
    QCOMPARE(ring.size(), std::size_t(1000));
    QCOMPARE(bits(ring.x(0)), bits(expected(3321)));
    QCOMPARE(bits(ring.x(999)), bits(expected(4320)));
    QVERIFY(!ring.appendY(std::span(y).first(2500)));
    QCOMPARE(bits(ring.x(0)), bits(expected(4321 + 1500)));
    QCOMPARE(ring.y(0), y[1500]);
}

// A point off the spacing makes the store keep X in an array, with the
// values the spacing gave; a setting that cannot hold is refused.
void tst_PointStore::evenXLeavesTheGrid()
{
    PointStore store;
    QVERIFY(!store.setEvenX(0, 0));
    QVERIFY(!store.setEvenX(0, -1));
    QVERIFY(!store.setEvenX(kNaN, 1));
    QVERIFY(!store.setEvenX(0, kInf));
    QVERIFY(store.setEvenX(1, 0.5));
    for (int i = 0; i < 10; ++i)
        QCOMPARE(store.add(1 + i * 0.5, i, QString(), QColor()), std::optional<std::size_t>(i));
    QVERIFY(store.evenX());
    QVERIFY(!store.setEvenX(0, 1)); // not empty
    QCOMPARE(store.add(2.25, 99, QString(), QColor()), std::optional<std::size_t>(3));
    QVERIFY(!store.evenX());
    QCOMPARE(xs(store), (QList<double> {1, 1.5, 2, 2.25, 2.5, 3, 3.5, 4, 4.5, 5, 5.5}));
    QVERIFY(store.points().x);
    // A cleared store keeps neither points nor, once left, the spacing.
    store.clear();
    QVERIFY(!store.evenX());
}

// The array takes values at its front and, as a ring, at both ends while
// dropping at the other, the values always in one piece.
void tst_PointStore::arrayFrontAndRing()
{
    DoubleArray a;
    for (int i = 0; i < 100000; ++i) {
        if (a.frontRoom() == 0)
            a.reserveFront(1);
        a.prependUnchecked(-double(i));
    }
    QCOMPARE(a.size(), std::size_t(100000));
    QCOMPARE(a[0], -99999.0);
    QCOMPARE(a.back(), 0.0);
    a.reserve(a.size() + 1);
    a.insertUnchecked(3, 0.5, true);
    a.insertUnchecked(a.size() - 2, 1.5, false);
    QCOMPARE(a[2], -99997.0);
    QCOMPARE(a[3], 0.5);
    QCOMPARE(a[4], -99996.0);
    QCOMPARE(a[a.size() - 3], 1.5);
    QCOMPARE(a[a.size() - 2], -1.0);
    QCOMPARE(a.back(), 0.0);

    DoubleArray r;
    r.setRing(1024);
    QCOMPARE(r.ring(), std::size_t(1024));
#if defined(__linux__)
    QVERIFY(r.mirrored());
#endif
    const std::size_t origin = r.origin();
    double next = 0;
    double first = 0;
    for (int i = 0; i < 10000; ++i) {
        if (r.size() == 1000) {
            r.dropFront(1);
            ++first;
        }
        r.reserve(r.size() + 1);
        r.appendUnchecked(next++);
        QCOMPARE(r.origin(), origin + std::size_t(first));
    }
    for (std::size_t i = 0; i < r.size(); ++i)
        QCOMPARE(r[i], first + double(i));
    r.dropFront(500);
    // Round the front past the start of the memory: 500 kept, 524 put in
    // front, the ring full.
    for (int i = 0; i < 524; ++i)
        r.prependUnchecked(-double(i + 1));
    QCOMPARE(r.size(), std::size_t(1024));
    QCOMPARE(r.frontRoom(), std::size_t(0));
    QCOMPARE(r[0], -524.0);
    QCOMPARE(r[523], -1.0);
    QCOMPARE(r[524], first + 500);
    QCOMPARE(r.back(), next - 1);
#if defined(DOUBLE_ARRAY_ASAN)
    QVERIFY(__asan_address_is_poisoned(r.data() + r.size()));
    QVERIFY(__asan_address_is_poisoned(r.data() - 1));
#endif
}

QTEST_APPLESS_MAIN(tst_PointStore)
#include "tst_pointstore.moc"
