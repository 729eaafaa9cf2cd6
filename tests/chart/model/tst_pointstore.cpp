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
#include <cmath>
#include <cstdint>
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

Q_DECLARE_METATYPE(Range)
Q_DECLARE_METATYPE(PointStore::Order)
Q_DECLARE_METATYPE(PointStore::Refusal::Reason)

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
    void pyramidMinMaxExact();
    void arrayMappedAndPoisoned();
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
    QCOMPARE(points.breaks[0], std::size_t(2));
    QCOMPARE(points.colorCount, std::size_t(3));
    QCOMPARE(points.colors[0].first, std::size_t(1));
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
    QCOMPARE(store.points().breaks[0], std::size_t(0));
    QVERIFY(store.points().ascending);

    store.setOrder(PointStore::Order::Descending);
    QCOMPARE(xs(store), (QList<double> {4, 3, 2, 1, 1}));
    // Equal X keep the order they had.
    QCOMPARE(store.label(3), QStringLiteral("nan"));
    QCOMPARE(store.points().breaks[0], std::size_t(3));
    QCOMPARE(store.color(0), std::optional<QRgb>(QColor(Qt::blue).rgba()));

    // No order leaves the points where they are.
    store.setOrder(PointStore::Order::None);
    QCOMPARE(xs(store), (QList<double> {4, 3, 2, 1, 1}));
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
        auto i = static_cast<std::size_t>((pick() + 1) / 2 * double(n));
        auto j = static_cast<std::size_t>((pick() + 1) / 2 * double(n));
        if (i > j)
            std::swap(i, j);
        if (i == j)
            ++j;
        QVERIFY2(check(i, std::min(j, n)), qPrintable(QStringLiteral("[%1, %2)").arg(i).arg(j)));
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

QTEST_APPLESS_MAIN(tst_PointStore)
#include "tst_pointstore.moc"
