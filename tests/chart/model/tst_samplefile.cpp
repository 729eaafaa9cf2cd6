// SPDX-FileCopyrightText: 2026 The function-plots developers
// SPDX-License-Identifier: MIT

// A sample file mapped read-only: the values as written, the summary built
// in the background exact, files it cannot show refused with the reason,
// and a file that shrinks or changes under the mapping failing cleanly,
// without a SIGBUS ending the program.

#include "model/SampleFile.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <bit>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <limits>
#include <mutex>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

using namespace fpchart;

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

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

/// Writes \a values to \a path as little-endian samples of \a T, byte by
/// byte, so the test does not lean on this machine's byte order.
template<typename T> bool writeSamples(const QString &path, const std::vector<T> &values)
{
    using Bits = std::conditional_t<sizeof(T) == 8, std::uint64_t, std::uint32_t>;
    QByteArray bytes;
    bytes.reserve(static_cast<qsizetype>(values.size() * sizeof(T)));
    for (const T v : values) {
        const auto b = std::bit_cast<Bits>(v);
        for (std::size_t k = 0; k < sizeof(T); ++k)
            bytes.append(static_cast<char>((b >> (8 * k)) & 0xff));
    }
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        && file.write(bytes) == bytes.size();
}

/// Refreshes until the file is no longer being summarised.
bool waitDone(SampleFile &file)
{
    QDeadlineTimer deadline(20000);
    while (!deadline.hasExpired()) {
        file.refresh();
        if (file.state() != SampleFile::State::Summarising)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
}

/// Holds the builder after each chunk until the test lets it go on.
struct Gate
{
    std::mutex mutex;
    std::condition_variable cv;
    int chunks = 0; // chunks finished
    int allowed = 0; // chunks the builder may finish before it waits
    bool open = false;

    void chunkDone()
    {
        std::unique_lock lock(mutex);
        ++chunks;
        cv.notify_all();
        cv.wait(lock, [this] { return open || chunks < allowed; });
    }
    void waitFor(int n)
    {
        std::unique_lock lock(mutex);
        cv.wait(lock, [&] { return chunks >= n; });
    }
    void release()
    {
        const std::lock_guard lock(mutex);
        open = true;
        cv.notify_all();
    }
};

} // namespace

Q_DECLARE_METATYPE(SampleFile::Error)

class tst_SampleFile : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void valuesAndSummary_data();
    void valuesAndSummary();
    void refused_data();
    void refused();
    void truncatedWhileOpen();
    void changedWhileOpen();
    void closedWhileSummarising();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString path(const char *name) const { return m_dir->filePath(QString::fromLatin1(name)); }
};

void tst_SampleFile::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void tst_SampleFile::valuesAndSummary_data()
{
    QTest::addColumn<bool>("floats");
    QTest::addColumn<int>("count");
    // A short file below one block, and one of several chunks with a
    // ragged end.
    QTest::newRow("float64, short") << false << 1000;
    QTest::newRow("float64, several chunks") << false << int(2 * SampleFile::kChunk + 12345);
    QTest::newRow("float32, several chunks") << true << int(SampleFile::kChunk + 777);
}

// Every sample reads back as written; once summarised, every range of
// samples has the extremes a plain scan of the written values finds, and
// the samples that are not finite are the breaks.
void tst_SampleFile::valuesAndSummary()
{
    QFETCH(bool, floats);
    QFETCH(int, count);
    const auto n = static_cast<std::size_t>(count);
    std::vector<double> v(n);
    Noise noise;
    std::vector<std::size_t> breaks;
    for (std::size_t i = 0; i < n; ++i) {
        v[i] = std::sin(double(i) * 1e-4) + 0.1 * noise();
        if (i % 50001 == 17) {
            v[i] = i % 2 ? kNaN : kInf;
            breaks.push_back(i);
        }
        if (i == n / 3)
            v[i] = 50; // an extreme far out
        if (floats)
            v[i] = double(float(v[i]));
    }
    const QString file = path("samples.raw");
    if (floats)
        QVERIFY(writeSamples(file, std::vector<float>(v.begin(), v.end())));
    else
        QVERIFY(writeSamples(file, v));

    SampleFile::Error error = SampleFile::Error::None;
    const auto sf
        = SampleFile::open(file, floats ? SampleFile::Format::Float32 : SampleFile::Format::Float64,
                           -3, 0.5, &error, nullptr);
    QVERIFY(sf);
    QCOMPARE(error, SampleFile::Error::None);
    QCOMPARE(sf->count(), n);
    QCOMPARE(sf->even().at(4), -1.0);
    QVERIFY(waitDone(*sf));
    QCOMPARE(sf->state(), SampleFile::State::Ready);
    QCOMPARE(sf->refresh(), n);
    QCOMPARE(sf->progress(), 1.0);
    for (std::size_t i = 0; i < n; i += 1 + i / 7)
        QCOMPARE(std::bit_cast<std::uint64_t>(sf->value(i)), std::bit_cast<std::uint64_t>(v[i]));
    QCOMPARE(sf->breaks(), breaks);

    // Ranges between breaks, from the summary, against a scan.
    Noise pick;
    for (int r = 0; r < 200; ++r) {
        auto i = static_cast<std::size_t>((pick() + 1) / 2 * double(n));
        auto j = static_cast<std::size_t>((pick() + 1) / 2 * double(n));
        if (i > j)
            std::swap(i, j);
        j = std::max(j, i + 1);
        double lo = kInf;
        double hi = -kInf;
        for (std::size_t k = i; k < j; ++k) {
            if (std::isfinite(v[k])) {
                lo = std::min(lo, v[k]);
                hi = std::max(hi, v[k]);
            }
        }
        const std::pair<double, double> got = floats
            ? sf->pyramid().finiteMinMax(sf->floats(), i, j)
            : sf->pyramid().finiteMinMax(sf->doubles(), i, j);
        QCOMPARE(got, std::make_pair(lo, hi));
    }
}

void tst_SampleFile::refused_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("bytes"); // -1: no file, -2: a folder
    QTest::addColumn<bool>("floats");
    QTest::addColumn<SampleFile::Error>("error");
    QTest::newRow("missing") << "missing.raw" << -1 << false << SampleFile::Error::Open;
    QTest::newRow("a folder") << "folder" << -2 << false << SampleFile::Error::NotRegular;
    QTest::newRow("empty") << "empty.raw" << 0 << false << SampleFile::Error::Empty;
    QTest::newRow("half a double") << "half.raw" << 12 << false << SampleFile::Error::PartialSample;
    QTest::newRow("three bytes of a float")
        << "three.raw" << 3 << true << SampleFile::Error::PartialSample;
}

void tst_SampleFile::refused()
{
    QFETCH(QString, name);
    QFETCH(int, bytes);
    QFETCH(bool, floats);
    QFETCH(SampleFile::Error, error);
    const QString file = m_dir->filePath(name);
    if (bytes == -2) {
        QVERIFY(QDir(m_dir->path()).mkdir(name));
    } else if (bytes >= 0) {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QCOMPARE(f.write(QByteArray(bytes, '\0')), qint64(bytes));
    }
    SampleFile::Error got = SampleFile::Error::None;
    QString detail;
    const auto sf
        = SampleFile::open(file, floats ? SampleFile::Format::Float32 : SampleFile::Format::Float64,
                           0, 1, &got, &detail);
    QVERIFY(!sf);
    QCOMPARE(got, error);
    // The system's reason comes with a file that cannot be opened.
    QCOMPARE(detail.isEmpty(), error != SampleFile::Error::Open);
}

// A file cut short while it is summarised: the builder stops, the file
// reports Truncated, and reading a sample past the new end, whose page is
// gone, gives a value instead of a SIGBUS.
void tst_SampleFile::truncatedWhileOpen()
{
    const std::size_t n = 3 * SampleFile::kChunk;
    const std::vector<double> v(n, 1.5);
    const QString file = path("shrinks.raw");
    QVERIFY(writeSamples(file, v));
    Gate gate;
    gate.allowed = 1;
    const auto sf = SampleFile::open(file, SampleFile::Format::Float64, 0, 1, nullptr, nullptr,
                                     [&gate] { gate.chunkDone(); });
    QVERIFY(sf);
    gate.waitFor(1);
    QCOMPARE(sf->refresh(), SampleFile::kChunk);
    QCOMPARE(sf->value(10), 1.5);

    QVERIFY(::truncate(QFile::encodeName(file).constData(), 4096) == 0);
    // The last sample's page is past the end now.
    QCOMPARE(sf->value(n - 1), 0.0);
    gate.release();
    QVERIFY(waitDone(*sf));
    QCOMPARE(sf->state(), SampleFile::State::Failed);
    QCOMPARE(sf->error(), SampleFile::Error::Truncated);
    QCOMPARE(sf->refresh(), std::size_t(0));
    // The first page is still in the file and reads as written.
    QCOMPARE(sf->value(1), 1.5);
}

// A file written to while open, keeping its size, fails as changed.
void tst_SampleFile::changedWhileOpen()
{
    const std::vector<double> v(5000, 2.0);
    const QString file = path("changes.raw");
    QVERIFY(writeSamples(file, v));
    const auto sf = SampleFile::open(file, SampleFile::Format::Float64, 0, 1, nullptr, nullptr);
    QVERIFY(sf);
    QVERIFY(waitDone(*sf));
    QCOMPARE(sf->state(), SampleFile::State::Ready);
    QCOMPARE(sf->refresh(), std::size_t(5000));

    // The modification time must move on: wait past its granularity.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    QFile f(file);
    QVERIFY(f.open(QIODevice::ReadWrite));
    QVERIFY(f.seek(8));
    const double three = 3.0;
    QCOMPARE(f.write(reinterpret_cast<const char *>(&three), 8), qint64(8));
    f.close();
    QCOMPARE(sf->refresh(), std::size_t(0));
    QCOMPARE(sf->state(), SampleFile::State::Failed);
    QCOMPARE(sf->error(), SampleFile::Error::Changed);
}

// Closing a file while its summary is being built stops the builder at
// once: closing waits for one chunk, not for the whole file.
void tst_SampleFile::closedWhileSummarising()
{
    const std::size_t n = 4 * SampleFile::kChunk;
    const QString file = path("closed.raw");
    QVERIFY(writeSamples(file, std::vector<float>(n, 0.25f)));
    std::atomic<int> chunks {0};
    Gate gate;
    gate.allowed = 1;
    std::thread opener;
    {
        const auto sf
            = SampleFile::open(file, SampleFile::Format::Float32, 0, 1, nullptr, nullptr, [&] {
                  ++chunks;
                  gate.chunkDone();
              });
        QVERIFY(sf);
        gate.waitFor(1);
        QCOMPARE(sf->state(), SampleFile::State::Summarising);
        QVERIFY(sf->progress() > 0 && sf->progress() < 1);
        // The builder waits after its first chunk; while the file closes it
        // is let go, and it must stop before the next.
        opener = std::thread([&gate] {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            gate.release();
        });
    }
    opener.join();
    QCOMPARE(chunks.load(), 1);
}

QTEST_APPLESS_MAIN(tst_SampleFile)
#include "tst_samplefile.moc"
