// SPDX-FileCopyrightText: 2026 The function-plots developers
// SPDX-License-Identifier: MIT

// A large sample file shown in a chart: the time from openSampleFile() to
// the first frame and to the first complete frame (the whole file
// summarised and drawn), the longest frame meanwhile (the chart stays
// usable), and the memory it takes. Not part of ctest:
//   fp-bench-samplefile FILE [--float32] [--cold] [--pen-width W]
// --cold first asks the system to drop the file's cached pages (only this
// file's), so that the summary reads it from the disk. --pen-width draws the
// line W pixels wide, as the file-backed example does with 2.

#include <fpchart/TChart.h>
#include <fpchart/TFastLineSeries.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPen>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <limits>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

namespace {

double residentMB()
{
    std::ifstream statm("/proc/self/statm");
    std::size_t size = 0;
    std::size_t resident = 0;
    statm >> size >> resident;
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / 1e6;
}

/// A field of /proc/self/smaps_rollup, in MB: "Pss:" counts a page mapped
/// twice once, "Anonymous:" leaves out the file's own pages, which the
/// system may drop at any time.
double rollupMB(const char *field)
{
    std::ifstream rollup("/proc/self/smaps_rollup");
    std::string key;
    while (rollup >> key) {
        if (key == field) {
            double kb = 0;
            rollup >> kb;
            return kb / 1e3;
        }
        rollup.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
    }
    return 0;
}

double peakMB()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1e3;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QString path;
    bool floats = false;
    bool cold = false;
    double penWidth = 0;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--float32") == 0)
            floats = true;
        else if (std::strcmp(argv[i], "--cold") == 0)
            cold = true;
        else if (std::strcmp(argv[i], "--pen-width") == 0 && i + 1 < argc)
            penWidth = std::atof(argv[++i]);
        else
            path = QString::fromLocal8Bit(argv[i]);
    }
    if (path.isEmpty()) {
        std::fprintf(stderr,
                     "usage: fp-bench-samplefile FILE [--float32] [--cold] [--pen-width W]\n");
        return 2;
    }
    if (cold) {
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
        if (fd < 0 || posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED) != 0) {
            std::fprintf(stderr, "fp-bench-samplefile: cannot drop the file's cached pages\n");
            return 1;
        }
        ::close(fd);
    }

    TChart chart;
    chart.resize(1000, 600);
    chart.setView3D(false);
    auto *series = new TFastLineSeries(&chart);
    series->setParentChart(&chart);
    if (penWidth > 0) {
        QPen pen = series->linePen();
        pen.setWidthF(penWidth);
        series->setLinePen(pen);
    }
    const double before = residentMB();

    QElapsedTimer clock;
    clock.start();
    if (!series->openSampleFile(path,
                                floats ? TFastLineSeries::SampleFormat::Float32
                                       : TFastLineSeries::SampleFormat::Float64)) {
        std::fprintf(stderr, "fp-bench-samplefile: %s\n", qPrintable(series->errorString()));
        return 1;
    }
    const double opened = double(clock.nsecsElapsed()) / 1e6;
    double first = -1;
    double longest = 0;
    int frames = 0;
    for (;;) {
        const bool complete = series->loadProgress() == 1.0;
        QCoreApplication::processEvents();
        const qint64 t0 = clock.nsecsElapsed();
        const QImage frame = chart.grab().toImage();
        const double ms = double(clock.nsecsElapsed() - t0) / 1e6;
        ++frames;
        longest = std::max(longest, ms);
        if (first < 0)
            first = double(clock.nsecsElapsed()) / 1e6;
        if (complete)
            break;
    }
    const double done = double(clock.nsecsElapsed()) / 1e6;
    // A few frames more: what one costs once all is summarised.
    double after = std::numeric_limits<double>::max();
    for (int i = 0; i < 5; ++i) {
        const qint64 t0 = clock.nsecsElapsed();
        chart.grab();
        after = std::min(after, double(clock.nsecsElapsed() - t0) / 1e6);
    }
    std::printf("samplefile: %d samples (%s, %s cache)\n", series->count(),
                floats ? "float32" : "float64", cold ? "cold" : "warm");
    std::printf("samplefile: open %.1f ms, first frame %.1f ms, first complete frame %.1f ms\n",
                opened, first, done);
    std::printf("samplefile: %d frames while summarising, the longest %.2f ms; a frame after "
                "%.2f ms\n",
                frames, longest, after);
    std::printf("samplefile: resident %.1f MB (%.1f MB more than before opening; of it the "
                "file's pages %.1f MB, anonymous %.1f MB), peak %.1f MB\n",
                residentMB(), residentMB() - before, rollupMB("Rss:") - rollupMB("Anonymous:"),
                rollupMB("Anonymous:"), peakMB());
    if (qEnvironmentVariableIsSet("SAMPLEFILE_SMAPS")) {
        QFile in(QStringLiteral("/proc/self/smaps"));
        QFile out(qEnvironmentVariable("SAMPLEFILE_SMAPS"));
        if (in.open(QIODevice::ReadOnly) && out.open(QIODevice::WriteOnly))
            out.write(in.readAll());
    }
    return 0;
}
