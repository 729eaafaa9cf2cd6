// Runs the chart fuzzer's seed inputs and the inputs of fixed findings
// through the fuzzer's own operation stream and checks, so every build keeps
// them passing. A violated check aborts with the fuzzer's message.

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
    int found = 0;
    for (const char *dir : {FP_FUZZ_CORPUS_DIR, FP_FUZZ_REGRESSIONS_DIR}) {
        const QDir d(QString::fromUtf8(dir));
        for (const QString &name : d.entryList(QDir::Files, QDir::Name)) {
            const QString row = d.dirName() + QLatin1Char('/') + name;
            QTest::newRow(qPrintable(row)) << d.filePath(name);
            ++found;
        }
    }
    QVERIFY2(found > 0, "no fuzz inputs found");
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
