// SPDX-FileCopyrightText: 2026 The function-plots developers
// SPDX-License-Identifier: MIT

// Runs the chart fuzzer's corpus (its seeds and the inputs of fixed
// findings) through the fuzzer's own operation stream and checks, so every
// build keeps them passing. A violated check aborts with the fuzzer's message.

#include <QDir>
#include <QFile>
#include <QTest>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv);
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size);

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
    LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t *>(input.constData()),
                           static_cast<std::size_t>(input.size()));
}

QTEST_MAIN(FuzzReplayTest)
#include "tst_fuzzreplay.moc"
