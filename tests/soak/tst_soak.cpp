// SPDX-FileCopyrightText: 2026 The function-plots developers
// SPDX-License-Identifier: MIT

// Long runs of the real main window: thousands of plot commands in random
// order, and many forms built and torn down. Each command must leave every
// series and chart exactly as the commands define, and neither may cost
// memory that is not given back.

#include "plots/SampleSets.h"
#include "window/Unit1.h"
#include <fpchart/TChart.h>
#include <fpchart/TFastLineSeries.h>

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QTest>

#include <malloc.h>

#include <array>
#include <cstdint>
#include <memory>
#include <random>

#if defined(__SANITIZE_ADDRESS__)
#define FP_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define FP_ASAN 1
#endif
#endif

namespace {

#ifdef FP_ASAN
// AddressSanitizer's quarantine holds freed memory back, so sizes mean
// nothing there; its leak check at exit takes over.
constexpr bool kMeasureMemory = false;
#else
constexpr bool kMeasureMemory = true;
#endif

constexpr std::uint32_t kSeed = 20240611;
constexpr int kCommands = 10000;
constexpr int kWarmUpCommands = 1000;
constexpr int kEventsEvery = 25; // paint now and then, not after every command
constexpr QSize kMinFormSize(300, 200);
constexpr QSize kMaxFormSize(1600, 1000);
constexpr qint64 kMaxPeakGrowthKiB = 1024;

// One plot command and what it touches.
struct Command
{
    const char *action;
    const char *adjustedChart;
    const char *series;
    const char *label;
    const char *caption;
    plots::SampleSet (*samples)();
};

const std::array<Command, 3> kCommandTable {{
    {"N1", "Chart1", "Series1", "Label1", "sin(x)", &plots::SinSamples},
    {"N21", "Chart2", "Series2", "Label2", "sqrt(i)*1/i", &plots::SqrtSamples},
    {"N31", "Chart3", "Series3", "Label3", "exp(-1/x)", &plots::ExpSamples},
}};

// Component defaults, and what a plot command leaves in the chart it adjusts.
struct ChartSettings
{
    bool titleVisible;
    int labelsSeparation;
    int marginTop;
};
constexpr ChartSettings kDefaultSettings {true, 10, 4};
constexpr ChartSettings kAdjustedSettings {false, 20, 10};

/// A field of /proc/self/status in KiB, or -1 where there is none.
qint64 statusKiB(const QByteArray &field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray prefix = field + ':';
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

/// Bytes the program holds from malloc, in the heap and in mapped blocks.
qint64 heapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return static_cast<qint64>(info.uordblks) + static_cast<qint64>(info.hblkhd);
}

/// The components of one form, found by name as the layout declares them.
struct Components
{
    std::array<QAction *, 3> actions {};
    std::array<TChart *, 3> charts {};
    std::array<TFastLineSeries *, 3> series {};
    std::array<QLabel *, 3> labels {};

    explicit Components(const QObject &form)
    {
        for (std::size_t i = 0; i < kCommandTable.size(); ++i) {
            const Command &c = kCommandTable[i];
            actions[i] = form.findChild<QAction *>(QLatin1String(c.action));
            charts[i] = form.findChild<TChart *>(QLatin1String(c.adjustedChart));
            series[i] = form.findChild<TFastLineSeries *>(QLatin1String(c.series));
            labels[i] = form.findChild<QLabel *>(QLatin1String(c.label));
        }
    }

    bool complete() const
    {
        for (std::size_t i = 0; i < kCommandTable.size(); ++i) {
            if (!actions[i] || !charts[i] || !series[i] || !labels[i])
                return false;
        }
        return true;
    }
};

/// Everything that must hold after a command, given which commands have run;
/// returns what is wrong, or an empty string.
class Expectations
{
public:
    explicit Expectations(const Components &c) : m_c(c)
    {
        for (std::size_t i = 0; i < kCommandTable.size(); ++i) {
            m_samples[i] = kCommandTable[i].samples();
            m_geometry[i] = c.charts[i]->geometry();
            m_depth[i] = c.charts[i]->chart3DPercent();
            m_seriesChart[i] = c.series[i]->parentChart();
        }
    }

    void ran(std::size_t command) { m_ran[command] = true; }

    QString mismatch() const
    {
        for (std::size_t i = 0; i < kCommandTable.size(); ++i) {
            if (QString m = seriesMismatch(i); !m.isEmpty())
                return m;
            if (QString m = chartMismatch(i); !m.isEmpty())
                return m;
            const QString caption = QString::fromUtf8(kCommandTable[i].caption);
            if (m_c.labels[i]->text() != caption)
                return QStringLiteral("%1 reads \"%2\"")
                    .arg(QLatin1String(kCommandTable[i].label), m_c.labels[i]->text());
        }
        return {};
    }

private:
    QString seriesMismatch(std::size_t i) const
    {
        const TFastLineSeries &s = *m_c.series[i];
        const plots::SampleSet &want = m_samples[i];
        const int wantCount = m_ran[i] ? static_cast<int>(want.size()) : 0;
        const QLatin1String name(kCommandTable[i].series);
        if (s.count() != wantCount)
            return QStringLiteral("%1 holds %2 points, not %3")
                .arg(name)
                .arg(s.count())
                .arg(wantCount);
        for (int k = 0; k < wantCount; ++k) {
            const plots::PlotPoint &p = want[static_cast<std::size_t>(k)];
            if (s.xValue(k) != p.X || s.yValue(k) != p.Y)
                return QStringLiteral("%1 point %2 is (%3, %4), not (%5, %6)")
                    .arg(name)
                    .arg(k)
                    .arg(s.xValue(k), 0, 'g', 17)
                    .arg(s.yValue(k), 0, 'g', 17)
                    .arg(p.X, 0, 'g', 17)
                    .arg(p.Y, 0, 'g', 17);
        }
        if (s.parentChart() != m_seriesChart[i])
            return QStringLiteral("%1 moved to another chart").arg(name);
        return {};
    }

    QString chartMismatch(std::size_t i) const
    {
        const TChart &chart = *m_c.charts[i];
        const ChartSettings &want = m_ran[i] ? kAdjustedSettings : kDefaultSettings;
        const QLatin1String name(kCommandTable[i].adjustedChart);
        if (chart.titleVisible() != want.titleVisible
            || chart.bottomAxisLabelsSeparation() != want.labelsSeparation
            || chart.marginTop() != want.marginTop)
            return QStringLiteral("%1 has title visible %2, labels separation %3, top margin %4;"
                                  " expected %5, %6, %7")
                .arg(name)
                .arg(chart.titleVisible())
                .arg(chart.bottomAxisLabelsSeparation())
                .arg(chart.marginTop())
                .arg(want.titleVisible)
                .arg(want.labelsSeparation)
                .arg(want.marginTop);
        if (chart.chart3DPercent() != m_depth[i])
            return QStringLiteral("%1 3-D depth changed to %2")
                .arg(name)
                .arg(chart.chart3DPercent());
        if (chart.geometry() != m_geometry[i])
            return QStringLiteral("%1 moved or resized with the window").arg(name);
        return {};
    }

    const Components &m_c;
    std::array<plots::SampleSet, 3> m_samples;
    std::array<QRect, 3> m_geometry;
    std::array<int, 3> m_depth {};
    std::array<TChart *, 3> m_seriesChart {};
    std::array<bool, 3> m_ran {};
};

/// Counts the paint events the charts get, to show the soak really paints.
class PaintCounter : public QObject
{
public:
    int paints = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

class SoakTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void randomCommandsKeepTheirResults();
    void formsAreFreedWithEverythingTheyOwn();
};

namespace {
QtMessageHandler previousHandler = nullptr;

// The offscreen platform warns on every form shown that it cannot pass
// size hints on; thousands of those would bury the test's own output.
void dropSizeHintWarnings(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (type == QtWarningMsg && text.contains(QLatin1String("propagateSizeHints")))
        return;
    previousHandler(type, context, text);
}
} // namespace

void SoakTest::initTestCase()
{
    previousHandler = qInstallMessageHandler(dropSizeHintWarnings);
    // glibc raises its mmap threshold each time a mapped block is freed, after
    // which the window's buffers, reallocated on every resize, come from the
    // heap and leave holes there: peak RSS then creeps up by megabytes that
    // nothing holds. A fixed threshold keeps them mapped, so what peak RSS
    // shows is what the program keeps.
    if (kMeasureMemory)
        QVERIFY(mallopt(M_MMAP_THRESHOLD, 128 * 1024) == 1);
}

void SoakTest::cleanupTestCase()
{
    qInstallMessageHandler(previousHandler);
}

void SoakTest::randomCommandsKeepTheirResults()
{
    qInfo("soak: seed %u, %d commands", kSeed, kCommands);
    std::mt19937 rng(kSeed);
    std::uniform_int_distribution<std::size_t> pickCommand(0, kCommandTable.size() - 1);
    std::uniform_int_distribution<int> oneIn(0, 3);
    std::uniform_int_distribution<int> width(kMinFormSize.width(), kMaxFormSize.width());
    std::uniform_int_distribution<int> height(kMinFormSize.height(), kMaxFormSize.height());

    TForm1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    const Components c(form);
    QVERIFY2(c.complete(), "the form lacks a named action, chart, series or label");
    Expectations expect(c);
    QCOMPARE(expect.mismatch(), QString());
    PaintCounter counter;
    for (TChart *chart : c.charts)
        chart->installEventFilter(&counter);

    // The warm-up visits both size extremes, so later resizes need no
    // bigger buffers than it already had.
    const QSize designed = form.size();
    for (const QSize s : {kMaxFormSize, kMinFormSize, designed}) {
        form.resize(s);
        QCoreApplication::processEvents();
    }

    qint64 peakAfterWarmUp = 0;
    qint64 rssAfterWarmUp = 0;
    for (int n = 0; n < kCommands; ++n) {
        const std::size_t command = pickCommand(rng);
        c.actions[command]->trigger();
        expect.ran(command);
        if (const QString m = expect.mismatch(); !m.isEmpty())
            QFAIL(qPrintable(QStringLiteral("after command %1 (%2): %3")
                                 .arg(n)
                                 .arg(QLatin1String(kCommandTable[command].action), m)));
        if (oneIn(rng) == 0)
            form.resize(width(rng), height(rng));
        if (n % kEventsEvery == 0)
            QCoreApplication::processEvents();
        if (n + 1 == kWarmUpCommands) {
            QCoreApplication::processEvents();
            peakAfterWarmUp = statusKiB("VmHWM");
            rssAfterWarmUp = statusKiB("VmRSS");
        }
    }
    QCoreApplication::processEvents();
    const qint64 peakAtEnd = statusKiB("VmHWM");
    const qint64 rssAtEnd = statusKiB("VmRSS");
    qInfo("soak: VmHWM %lld KiB after %d warm-up commands, %lld KiB after %d (growth %lld KiB);"
          " VmRSS %lld -> %lld KiB; %d chart paints",
          peakAfterWarmUp, kWarmUpCommands, peakAtEnd, kCommands, peakAtEnd - peakAfterWarmUp,
          rssAfterWarmUp, rssAtEnd, counter.paints);
    // Every chart is repainted at least once per round of events.
    QVERIFY2(counter.paints >= kCommands / kEventsEvery, "the charts were hardly painted");
    if (!kMeasureMemory) {
        qInfo("soak: memory growth not checked under AddressSanitizer");
        return;
    }
    QVERIFY2(peakAfterWarmUp > 0, "no VmHWM in /proc/self/status");
    QVERIFY2(
        peakAtEnd - peakAfterWarmUp < kMaxPeakGrowthKiB,
        qPrintable(QStringLiteral("peak RSS grew by %1 KiB").arg(peakAtEnd - peakAfterWarmUp)));
}

void SoakTest::formsAreFreedWithEverythingTheyOwn()
{
    // A form that has been shown, painted and run every command, then
    // destroyed: nothing of it may stay behind.
    const auto cycle = [] {
        auto form = std::make_unique<TForm1>();
        form->show();
        const Components c(*form);
        if (!c.complete())
            return false;
        for (QAction *a : c.actions)
            a->trigger();
        QCoreApplication::processEvents();
        form.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return true;
    };
    // Qt's caches settle within the warm-up; what stays after that is small
    // and does not grow with the number of forms (measured: 7 to 57 KiB).
    constexpr int kWarmUp = 50;
    constexpr int kCycles = 200;
    for (int i = 0; i < kWarmUp; ++i)
        QVERIFY(cycle());
    const qint64 before = heapInUse();
    for (int i = 0; i < kCycles; ++i)
        QVERIFY(cycle());
    const qint64 after = heapInUse();
    qInfo("soak: heap in use %lld bytes before %d forms, %lld after (growth %lld)", before, kCycles,
          after, after - before);
    if (!kMeasureMemory) {
        qInfo("soak: leaks are left to LeakSanitizer at exit");
        return;
    }
    // One KiB per form: less than a single leaked series with its points
    // (about 3 KiB), yet well above the noise.
    QVERIFY2(after - before < qint64 {kCycles} * 1024,
             qPrintable(QStringLiteral("heap grew by %1 bytes over %2 forms")
                            .arg(after - before)
                            .arg(kCycles)));
}

QTEST_MAIN(SoakTest)
#include "tst_soak.moc"
