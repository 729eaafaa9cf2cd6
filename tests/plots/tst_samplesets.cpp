// SPDX-FileCopyrightText: 2026 The function-plots developers
// SPDX-License-Identifier: MIT

#include "MpfrReference.h"
#include "plots/SampleSets.h"

#include <QTest>

#include <bit>
#include <cstdint>

using plots::SampleSet;

// Checks the sample sets in two ways: bit for bit against the MPFR reference, and by properties
// that need no reference, such as ascending X, the odd symmetry of the sine and known values.
// Whole sets travel as test data, which is why SampleSet is declared as a metatype. The tests
// share no state and can run in any order.
Q_DECLARE_METATYPE(SampleSet)

namespace {

// Seventeen significant digits tell any two doubles apart, and the bit pattern shows how far apart
// two close ones are.
QByteArray describe(double v)
{
    return QByteArray::number(v, 'g', 17) + " (0x"
        + QByteArray::number(std::bit_cast<std::uint64_t>(v), 16) + ')';
}

// Serves two tests; the ascending check fetches only the "actual" column.
void addSetRows()
{
    QTest::addColumn<SampleSet>("actual");
    QTest::addColumn<SampleSet>("expected");
    QTest::addColumn<int>("count");
    QTest::newRow("sin") << plots::SinSamples() << reference::sinSamples() << 45;
    QTest::newRow("sqrt") << plots::SqrtSamples() << reference::sqrtSamples() << 22;
    QTest::newRow("exp") << plots::ExpSamples() << reference::expSamples() << 22;
}

} // namespace

class TestSampleSets : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void matchesExtendedPrecisionReference_data() { addSetRows(); }
    void matchesExtendedPrecisionReference()
    {
        QFETCH(SampleSet, actual);
        QFETCH(SampleSet, expected);
        QFETCH(int, count);
        // The sizes are settled first, since the loop indexes both sets without a bounds check.
        QCOMPARE(actual.size(), static_cast<std::size_t>(count));
        QCOMPARE(expected.size(), actual.size());
        for (std::size_t k = 0; k < actual.size(); ++k) {
            const QByteArray where = QByteArray("point ") + QByteArray::number(k) + ": ";
            const QByteArray xMismatch
                = where + "X " + describe(actual[k].X) + " != " + describe(expected[k].X);
            // Comparing bits is stricter than QCOMPARE, which tolerates small differences, and
            // than ==, which takes 0.0 and -0.0 as equal.
            QVERIFY2(std::bit_cast<std::uint64_t>(actual[k].X)
                         == std::bit_cast<std::uint64_t>(expected[k].X),
                     xMismatch.constData());
            const QByteArray yMismatch
                = where + "Y " + describe(actual[k].Y) + " != " + describe(expected[k].Y);
            QVERIFY2(std::bit_cast<std::uint64_t>(actual[k].Y)
                         == std::bit_cast<std::uint64_t>(expected[k].Y),
                     yMismatch.constData());
        }
    }

    void xStrictlyAscending_data() { addSetRows(); }
    void xStrictlyAscending()
    {
        QFETCH(SampleSet, actual);
        for (std::size_t k = 1; k < actual.size(); ++k)
            QVERIFY2(actual[k - 1].X < actual[k].X, QByteArray::number(k).constData());
    }

    // Each abscissa is the double nearest the decimal i * 0.29, which a
    // product of two doubles misses by one ulp for i = ±3, ±6, ±12, ±13.
    void sinAbscissaeAreNearestDecimals()
    {
        const SampleSet set = plots::SinSamples();
        for (std::size_t k = 0; k < set.size(); ++k) {
            // Index 0 stands for i = -22, index 22 for i = 0 and index 44 for i = 22.
            const int i = static_cast<int>(k) - 22;
            const double x = set.at(k).X;
            const QByteArray message = "i = " + QByteArray::number(i) + ": " + describe(x);
            QVERIFY2(x == reference::nearestDecimalStep(i), message.constData());
        }
        QCOMPARE(set.at(25).X, 0.87);
        // Shows that the plain product really misses at i = 3, so the loop above can tell the two
        // ways of computing X apart.
        QVERIFY(0.87 != 3 * 0.29);
    }

    void sinShape()
    {
        const SampleSet set = plots::SinSamples();
        QCOMPARE(set.front().X, -6.38);
        QCOMPARE(set.back().X, 6.38);
        // 6.38 lies about 0.0968 past two pi, hence the small positive sine.
        QVERIFY(qAbs(set.back().Y - 0.0966635216) < 1e-9);
        QCOMPARE(set.at(22).X, 0.0);
        QCOMPARE(set.at(22).Y, 0.0);
        for (std::size_t k = 0; k < set.size(); ++k) {
            // Pairs index 0 with 44 and 1 with 43; the middle point, 22, is its own mirror, and
            // there 0.0 and -0.0 compare equal.
            const std::size_t mirror = set.size() - 1 - k;
            QCOMPARE(set[k].X, -set[mirror].X);
            QCOMPARE(set[k].Y, -set[mirror].Y);
        }
    }

    void sqrtExactValues_data()
    {
        // Perfect squares have exact roots, so Y is simply 1 / sqrt(i): i = 9 gives 3 / 9, a
        // third.
        QTest::addColumn<int>("i");
        QTest::addColumn<double>("y");
        QTest::newRow("1") << 1 << 1.0;
        QTest::newRow("4") << 4 << 0.5;
        QTest::newRow("9") << 9 << 1.0 / 3.0;
        QTest::newRow("16") << 16 << 0.25;
    }
    void sqrtExactValues()
    {
        QFETCH(int, i);
        QFETCH(double, y);
        // The set starts at i = 1, so the point for i = 4 is at index 3.
        const plots::PlotPoint p = plots::SqrtSamples().at(static_cast<std::size_t>(i) - 1);
        QCOMPARE(p.X, static_cast<double>(i));
        QCOMPARE(p.Y, y);
    }

    void expRisesBelowOne()
    {
        const SampleSet set = plots::ExpSamples();
        // The ends are exp(-1) at x = 1 and exp(-1/22) at x = 22.
        QVERIFY(qAbs(set.front().Y - 0.36787944117144233) < 1e-15);
        QVERIFY(qAbs(set.back().Y - 0.9555630363) < 1e-9);
        for (std::size_t k = 0; k < set.size(); ++k) {
            // -1/x is negative for every positive x, so the curve approaches 1 without reaching
            // it.
            QVERIFY(set[k].Y < 1.0);
            if (k > 0)
                QVERIFY(set[k - 1].Y < set[k].Y);
        }
    }

    // The counted sets start at 1: their formulas are never evaluated at 0.
    void countedSetsSkipZero_data()
    {
        QTest::addColumn<SampleSet>("actual");
        QTest::newRow("sqrt") << plots::SqrtSamples();
        QTest::newRow("exp") << plots::ExpSamples();
    }
    void countedSetsSkipZero()
    {
        QFETCH(SampleSet, actual);
        QCOMPARE(actual.front().X, 1.0);
        QCOMPARE(actual.back().X, 22.0);
    }
};

QTEST_APPLESS_MAIN(TestSampleSets)
#include "tst_samplesets.moc"
