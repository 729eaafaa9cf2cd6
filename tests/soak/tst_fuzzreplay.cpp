// SPDX-FileCopyrightText: 2026 The function-plots developers
// SPDX-License-Identifier: MIT

// Runs the chart fuzzer's corpus (its seeds and the inputs of fixed
// findings) through the fuzzer's own operation stream and checks, so every
// build keeps them passing. A violated check aborts with the fuzzer's message;
// an input that exercises next to nothing, or a run whose checks did not
// follow every operation, fails here.

#include "fuzz/ChartFuzzRun.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv);

namespace {

// Fewer operations than this set up too little to test anything; the seeds
// run nine and more.
constexpr int kMinOperations = 8;

} // namespace

class FuzzReplayTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { LLVMFuzzerInitialize(nullptr, nullptr); }
    void replay_data();
    void replay();
};

void FuzzReplayTest::replay_data()
{
    QTest::addColumn<QString>("path");
    const QDir dir(QString::fromUtf8(FP_FUZZ_CORPUS_DIR));
    QVERIFY2(dir.exists(), FP_FUZZ_CORPUS_DIR " does not exist");
    const QStringList names = dir.entryList(QDir::Files, QDir::Name);
    QVERIFY2(!names.isEmpty(), "no fuzz inputs in " FP_FUZZ_CORPUS_DIR);
    for (const QString &name : names)
        QTest::newRow(qPrintable(dir.dirName() + QLatin1Char('/') + name)) << dir.filePath(name);
}

void FuzzReplayTest::replay()
{
    QFETCH(QString, path);
    QFile file(path);
    QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.errorString()));
    const QByteArray input = file.readAll();
    QVERIFY2(!input.isEmpty(), "an empty input exercises nothing");
    const ChartFuzzRun run
        = runChartFuzzInput(reinterpret_cast<const std::uint8_t *>(input.constData()),
                            static_cast<std::size_t>(input.size()));
    QVERIFY(run.accepted);
    QVERIFY2(run.operations >= kMinOperations,
             qPrintable(QStringLiteral("only %1 operations").arg(run.operations)));
    // The quick and the layout checks follow every operation, and the whole
    // series is compared and painted at least once, at the end.
    QCOMPARE_GE(run.quickChecks, run.operations);
    QCOMPARE_GE(run.layoutChecks, run.operations);
    QCOMPARE_GE(run.fullChecks, 1);
    QCOMPARE_GE(run.paints, 1);
}

QTEST_MAIN(FuzzReplayTest)
#include "tst_fuzzreplay.moc"
