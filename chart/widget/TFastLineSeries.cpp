// SPDX-FileCopyrightText: 2026 The function-plots developers
// SPDX-License-Identifier: MIT

#include <fpchart/TFastLineSeries.h>

#include <fpchart/TChartValueList.h>

#include "model/SampleFile.h"
#include "paint/LinePainter.h"
#include "widget/TFastLineSeries_p.h"

#include <QCoreApplication>
#include <QtDebug>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

using namespace fpchart;

namespace {

// Holds a line's points, added one by one, in batches or shown from a sample file, and draws them.
// Added points are reported by one coalesced changed() from the event loop: it is scheduled only
// when something may listen and none is pending. Setting changes go out at once through
// emitChanged(). With a file, the timer, loadProgress() and draw() all call refreshFile() to take
// in finished samples and notice failures. The store keeps raw values; the value lists'
// multipliers are applied only for bounds and drawing.
PointStore::Order storeOrder(TChartValueList::Order order)
{
    switch (order) {
    case TChartValueList::loAscending:
        return PointStore::Order::Ascending;
    case TChartValueList::loDescending:
        return PointStore::Order::Descending;
    case TChartValueList::loNone:
        break;
    }
    return PointStore::Order::None;
}

/// \a range scaled by \a m, ordered and kept finite.
Range scaledRange(Range range, double m)
{
    // The product of two finite doubles can overflow: 1e308 times 10 is infinite and is cut back
    // to the largest double.
    constexpr double big = std::numeric_limits<double>::max();
    double a = std::clamp(range.min * m, -big, big);
    double b = std::clamp(range.max * m, -big, big);
    // A negative multiplier turns the range round: 1 to 3 times -2 gives -2 to -6, swapped to -6
    // to -2.
    if (a > b)
        std::swap(a, b);
    return {a, b};
}

// Words the store's refusal of a batch. The spans must be the ones the store was given, because
// the refusal's index points into them.
void warnRefused(const PointStore::Refusal &refusal, std::span<const double> x,
                 std::span<const double> y, std::span<const QColor> colors, PointStore::Order order)
{
    const std::size_t bad = refusal.index;
    switch (refusal.reason) {
    case PointStore::Refusal::Reason::SizesDiffer:
        qWarning("TFastLineSeries::addXY: %zu X values, %zu Y values and %zu colours do not "
                 "match; nothing is added",
                 x.size(), y.size(), colors.size());
        break;
    case PointStore::Refusal::Reason::TooMany:
        qWarning("TFastLineSeries::addXY: %zu more points would pass the limit of %d; nothing is "
                 "added",
                 x.size(), std::numeric_limits<int>::max());
        break;
    case PointStore::Refusal::Reason::NotFinite:
        qWarning("TFastLineSeries::addXY: point %zu (%g, %g) is not finite; nothing is added", bad,
                 x[bad], y[bad]);
        break;
    // The value before comes from the refusal, not from x[bad - 1], which does not exist when the
    // first point of the batch is the bad one.
    case PointStore::Refusal::Reason::OutOfOrder:
        qWarning("TFastLineSeries::addXY: point %zu has X %g %s %g before it, against the "
                 "series' X order; nothing is added",
                 bad, x[bad], order == PointStore::Order::Ascending ? "below" : "above",
                 refusal.previous);
        break;
    case PointStore::Refusal::Reason::ReadOnly:
        qWarning("TFastLineSeries::addXY: the series shows a sample file and takes no points; "
                 "nothing is added");
        break;
    }
}

SampleFile::Format fileFormat(TFastLineSeries::SampleFormat format)
{
    return format == TFastLineSeries::SampleFormat::Float32 ? SampleFile::Format::Float32
                                                            : SampleFile::Format::Float64;
}

/// What went wrong with \a path, in the user's language.
QString fileMessage(SampleFile::Error error, const QString &path, const QString &detail)
{
    switch (error) {
    case SampleFile::Error::None:
        break;
    case SampleFile::Error::Open:
        // Both texts go in with one arg() call, so a path that itself contains "%2" is not filled
        // in again.
        return QCoreApplication::translate("TFastLineSeries", "Cannot open “%1”: %2")
            .arg(path, detail);
    case SampleFile::Error::NotRegular:
        return QCoreApplication::translate("TFastLineSeries", "“%1” is not a regular file")
            .arg(path);
    case SampleFile::Error::Empty:
        return QCoreApplication::translate("TFastLineSeries", "“%1” holds no samples").arg(path);
    case SampleFile::Error::PartialSample:
        return QCoreApplication::translate("TFastLineSeries",
                                           "The size of “%1” is not a whole number of samples")
            .arg(path);
    case SampleFile::Error::TooMany:
        return QCoreApplication::translate("TFastLineSeries", "“%1” holds more than %2 samples")
            .arg(path)
            .arg(SampleFile::kMaxSamples);
    case SampleFile::Error::Map:
        return QCoreApplication::translate("TFastLineSeries", "Cannot map “%1”: %2")
            .arg(path, detail);
    case SampleFile::Error::Memory:
        return QCoreApplication::translate("TFastLineSeries",
                                           "There is not enough memory to show “%1”")
            .arg(path);
    case SampleFile::Error::Truncated:
        return QCoreApplication::translate("TFastLineSeries", "“%1” got shorter while it was open")
            .arg(path);
    case SampleFile::Error::Changed:
        return QCoreApplication::translate("TFastLineSeries",
                                           "“%1” was written to while it was open")
            .arg(path);
    }
    // Reached for None, which has no message.
    return QString();
}

} // namespace

Points TFastLineSeries::Private::shownPoints() const
{
    // The multipliers are set on a local object, so the store keeps its raw values and a new
    // multiplier needs no pass over the points.
    Points shown = points.points();
    shown.xMultiplier = xValues->multiplier();
    shown.yMultiplier = yValues->multiplier();
    return shown;
}

void TFastLineSeries::Private::refreshFile(TFastLineSeries &series)
{
    const std::shared_ptr<SampleFile> &file = points.file();
    if (!file)
        return;
    const bool more = points.refreshFile();
    // The empty error string lets a failure be reported once: later frames find the message set
    // and skip this. clear() and a successful openSampleFile() empty it again.
    if (file->state() == SampleFile::State::Failed && error.isEmpty()) {
        error = fileMessage(file->error(), file->path(), QString());
        qWarning("TFastLineSeries: %s", qUtf8Printable(error));
        if (filePoll)
            filePoll->stop();
        // This may run while a chart paints: the news goes out from the
        // event loop.
        QMetaObject::invokeMethod(
            &series,
            [&series, message = error] {
                // The call carries its own copy of the message, since clear() may empty the stored
                // one before the event loop gets here. With the series as its context, it is
                // dropped if the series is destroyed first.
                Q_EMIT series.fileFailed(message);
                series.emitChanged();
            },
            Qt::QueuedConnection);
        return;
    }
    if (more && listened && !pending)
        series.schedulePointsChanged();
}

double TFastLineSeries::Private::fileProgress() const
{
    // What was taken in, not how far the builder has got by now: the
    // progress shown, the line drawn and count() then tell the same.
    const std::shared_ptr<SampleFile> &file = points.file();
    // Cast before dividing: 1,500,000 of 3,000,000 samples gives 0.5, where whole numbers would
    // give 0.
    return file ? double(points.size()) / double(file->count()) : 1.0;
}

bool TFastLineSeries::Private::fileLoading() const
{
    const std::shared_ptr<SampleFile> &file = points.file();
    return file && file->state() == SampleFile::State::Summarising;
}

TFastLineSeries::TFastLineSeries(QObject *parent) : QObject(parent), d(std::make_unique<Private>())
{
    // Both lists are children of the series, which deletes them; Private only points at them.
    d->xValues = new TChartValueList(QStringLiteral("X"), TChartValueList::loAscending, this);
    d->yValues = new TChartValueList(QStringLiteral("Y"), TChartValueList::loNone, this);
    // The list's constructor emits nothing, so the first order has to be handed to the store here;
    // later ones arrive through orderChanged().
    d->points.setOrder(storeOrder(d->xValues->order()));
    connect(d->xValues, &TChartValueList::orderChanged, this,
            [this] { d->points.setOrder(storeOrder(d->xValues->order())); });
    // Passed on signal to signal, not through emitChanged(), so a coalesced changed() that is
    // pending still goes out too.
    connect(d->xValues, &TChartValueList::changed, this, &TFastLineSeries::changed);
    connect(d->yValues, &TChartValueList::changed, this, &TFastLineSeries::changed);
}

// The chart notices a destroyed series through QObject::destroyed, which
// comes after this, once the series is gone for every QPointer.
TFastLineSeries::~TFastLineSeries() = default;

TChart *TFastLineSeries::parentChart() const
{
    // The QPointer becomes null when the chart is destroyed, while the plain pointer would keep
    // its old address, so the first decides whether the second may be returned.
    return d->chartObject ? d->chart : nullptr;
}

QString TFastLineSeries::title() const
{
    return d->title;
}

void TFastLineSeries::setTitle(const QString &title)
{
    if (title == d->title)
        return;
    d->title = title;
    emitChanged();
}

QColor TFastLineSeries::seriesColor() const
{
    return d->seriesColor;
}

void TFastLineSeries::setSeriesColor(const QColor &color)
{
    // Both colours are compared because setLinePen() can part them: on a red series with a blue
    // pen, setting red again must still recolour the pen.
    if (color == d->seriesColor && color == d->linePen.color())
        return;
    // The line is drawn in the series' colour, so the pen follows it.
    d->seriesColor = color;
    d->linePen.setColor(color);
    emitChanged();
}

QPen TFastLineSeries::linePen() const
{
    return d->linePen;
}

void TFastLineSeries::setLinePen(const QPen &pen)
{
    if (pen == d->linePen)
        return;
    // Only the pen changes: seriesColor() keeps its value even if the new pen has another colour.
    d->linePen = pen;
    emitChanged();
}

bool TFastLineSeries::marksVisible() const
{
    return d->marksVisible;
}

void TFastLineSeries::setMarksVisible(bool visible)
{
    if (visible == d->marksVisible)
        return;
    d->marksVisible = visible;
    emitChanged();
}

int TFastLineSeries::marksArrowLength() const
{
    return d->marksArrowLength;
}

void TFastLineSeries::setMarksArrowLength(int length)
{
    if (length == d->marksArrowLength)
        return;
    d->marksArrowLength = length;
    emitChanged();
}

TChartValueList *TFastLineSeries::xValues() const
{
    return d->xValues;
}

TChartValueList *TFastLineSeries::yValues() const
{
    return d->yValues;
}

int TFastLineSeries::count() const
{
    return static_cast<int>(d->points.size());
}

double TFastLineSeries::xValue(int index) const
{
    // An index out of range is answered with NaN, without a warning: with 3 points, 0 to 2 are
    // valid, and -1 and 3 give NaN.
    if (index < 0 || static_cast<std::size_t>(index) >= d->points.size())
        return std::numeric_limits<double>::quiet_NaN();
    return d->points.x(static_cast<std::size_t>(index));
}

double TFastLineSeries::yValue(int index) const
{
    if (index < 0 || static_cast<std::size_t>(index) >= d->points.size())
        return std::numeric_limits<double>::quiet_NaN();
    return d->points.y(static_cast<std::size_t>(index));
}

QColor TFastLineSeries::valueColor(int index) const
{
    if (index < 0)
        return QColor();
    const std::optional<QRgb> rgb = d->points.color(static_cast<std::size_t>(index));
    // fromRgba() keeps the alpha that fromRgb() would drop. A point without a colour of its own
    // gives an invalid QColor.
    return rgb ? QColor::fromRgba(*rgb) : QColor();
}

QString TFastLineSeries::valueLabel(int index) const
{
    if (index < 0)
        return QString();
    return d->points.label(static_cast<std::size_t>(index));
}

// Qt calls this when something connects to a signal of the series. The flag is not taken back on
// disconnecting; only clear() counts again.
void TFastLineSeries::connectNotify(const QMetaMethod &signal)
{
    if (signal == d->changedSignal)
        d->listened = true;
}

quint64 TFastLineSeries::revision() const
{
    return d->points.revision();
}

void TFastLineSeries::emitChanged()
{
    // This one tells of the points too: a coalesced one still on its way
    // has nothing left to say.
    d->pending = false;
    Q_EMIT changed();
}

// Callers check first that something may listen and that nothing is pending. A thousand points
// added in one go therefore queue one call and give one changed().
void TFastLineSeries::schedulePointsChanged()
{
    d->pending = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // An emitChanged() in the meantime has already told of these points and lowered the
            // flag, so this call has nothing to do.
            if (!d->pending)
                return;
            // Lowered before emitting, so that a slot that adds points can schedule the next
            // signal.
            d->pending = false;
            Q_EMIT changed();
        },
        Qt::QueuedConnection);
}

void TFastLineSeries::clear()
{
    // The only place where the flag can fall back to false, which spares later additions the
    // signal once nobody listens.
    d->listened = isSignalConnected(d->changedSignal);
    if (d->filePoll)
        d->filePoll->stop();
    d->error.clear();
    d->points.clear();
    // Sent at once, when the store is already empty, while changed() waits for the event loop.
    Q_EMIT cleared();
    if (d->listened && !d->pending)
        schedulePointsChanged();
}

int TFastLineSeries::addXY(double x, double y, const QString &label, const QColor &color)
{
    // A full ring that streams is the commonest case: a few compares and
    // three writes, with nothing here that needs a register saved, so that
    // the call costs little more than the point.
    Private &p = *d;
    if (label.isEmpty() && !color.isValid()) {
        // A negative result means that this path did not take the point; addSlow() then tries the
        // others.
        const std::ptrdiff_t at = p.points.streamFast(x, y);
        if (at >= 0) {
            if (p.listened && !p.pending)
                schedulePointsChanged();
            return static_cast<int>(at);
        }
    }
    return addSlow(x, y, label, color);
}

int TFastLineSeries::addSlow(double x, double y, const QString &label, const QColor &color)
{
    // Appending in ascending order with nothing of its own is the next
    // commonest case, and descending X is as common and nearly as quick.
    Private &p = *d;
    std::optional<std::size_t> index;
    if (label.isEmpty() && !color.isValid()) {
        // Each quick path says whether it took the point. An appended one is the last, so its
        // index is the new size less 1; one put in front has index 0.
        if (p.points.appendFast(x, y))
            index = p.points.size() - 1;
        else if (p.points.prependFast(x, y))
            index = 0;
    }
    if (!index)
        index = p.points.add(x, y, label, color);
    // The store refused the point: the caller gets -1 and no signal is scheduled.
    if (!index)
        return -1;
    if (p.listened && !p.pending)
        schedulePointsChanged();
    return static_cast<int>(*index);
}

bool TFastLineSeries::addXY(std::span<const double> x, std::span<const double> y,
                            std::span<const QColor> colors)
{
    // The store takes the whole batch or nothing, so a refusal needs no undoing here.
    if (const auto refusal = d->points.append(x, y, colors)) {
        warnRefused(*refusal, x, y, colors, d->points.order());
        return false;
    }
    // An empty batch succeeds but changes nothing, so it is not announced.
    if (!x.empty() && d->listened && !d->pending)
        schedulePointsChanged();
    return true;
}

int TFastLineSeries::maximumCount() const
{
    return static_cast<int>(d->points.maximumCount());
}

void TFastLineSeries::setMaximumCount(int count)
{
    // Refused before the cast below, which would turn -1 into an enormous limit.
    if (count < 0) {
        qWarning("TFastLineSeries::setMaximumCount: refused %d: the count must be 0 (no limit) "
                 "or more",
                 count);
        return;
    }
    if (static_cast<std::size_t>(count) == d->points.maximumCount())
        return;
    // A lower limit can drop points. Comparing the revision before and after tells whether it did.
    const quint64 revision = d->points.revision();
    d->points.setMaximumCount(static_cast<std::size_t>(count));
    if (d->points.revision() != revision)
        d->listened = true; // points went: the chart must hear of it now
    // Sent even when no point went, because the limit itself has changed.
    emitChanged();
}

// The store accepts this only while it has no points, so success moves nothing that is drawn and
// no changed() is sent.
bool TFastLineSeries::setEvenX(double x0, double dx)
{
    if (!d->points.setEvenX(x0, dx)) {
        qWarning("TFastLineSeries::setEvenX: refused x0 %g, dx %g: it needs a series without "
                 "points, x0 finite and dx finite and above 0",
                 x0, dx);
        return false;
    }
    return true;
}

bool TFastLineSeries::isEvenX() const
{
    return d->points.evenX();
}

double TFastLineSeries::evenX0() const
{
    return d->points.evenX0();
}

double TFastLineSeries::evenDx() const
{
    return d->points.evenDx();
}

void TFastLineSeries::setExplicitX()
{
    d->points.setExplicitX();
}

int TFastLineSeries::addY(double y, const QString &label, const QColor &color)
{
    Private &p = *d;
    // The quick path comes before the check for even spacing, so the usual call pays for no more
    // than this test.
    if (label.isEmpty() && !color.isValid() && p.points.appendFastY(y)) {
        if (p.listened && !p.pending)
            schedulePointsChanged();
        return static_cast<int>(p.points.size() - 1);
    }
    if (!p.points.evenX()) {
        qWarning("TFastLineSeries::addY: X is not evenly spaced (see setEvenX); nothing is added");
        return -1;
    }
    // A point with a label or colour, or one the quick path did not take, gets the next X of the
    // spacing and goes the general way.
    return addSlow(p.points.nextEvenX(), y, label, color);
}

bool TFastLineSeries::addY(std::span<const double> y)
{
    if (!d->points.evenX()) {
        qWarning("TFastLineSeries::addY: X is not evenly spaced (see setEvenX); nothing is added");
        return false;
    }
    if (const auto refusal = d->points.appendY(y)) {
        switch (refusal->reason) {
        case PointStore::Refusal::Reason::NotFinite:
            qWarning("TFastLineSeries::addY: value %zu (%g) is not finite; nothing is added",
                     refusal->index, y[refusal->index]);
            break;
        case PointStore::Refusal::Reason::TooMany:
            qWarning("TFastLineSeries::addY: %zu more points would pass the limit of points or "
                     "of finite X; nothing is added",
                     y.size());
            break;
        // A single span has no sizes to compare and no X of its own to be out of order, which
        // leaves ReadOnly: a series that shows a sample file.
        default:
            qWarning("TFastLineSeries::addY: the series takes no points; nothing is added");
            break;
        }
        return false;
    }
    if (!y.empty() && d->listened && !d->pending)
        schedulePointsChanged();
    return true;
}

// Replaces the points by the samples of a file, with X from x0 in steps of dx. If opening fails,
// the points shown before stay, errorString() says why and no signal is sent.
bool TFastLineSeries::openSampleFile(const QString &path, SampleFormat format, double x0, double dx)
{
    constexpr double big = std::numeric_limits<double>::max();
    SampleFile::Error error = SampleFile::Error::None;
    QString detail;
    std::shared_ptr<SampleFile> file;
    // Written as the negation of what is wanted, because comparisons with NaN are false: a NaN in
    // x0 or dx is refused along with infinities and steps of 0 or less.
    if (!(std::abs(x0) <= big && std::abs(dx) <= big && dx > 0)) {
        d->error = tr("The spacing of X must be finite and above 0");
    } else {
        // The builder's thread must not touch the series: it only wakes the
        // poll, which runs here.
        file = SampleFile::open(path, fileFormat(format), x0, dx, &error, &detail);
        if (!file)
            d->error = fileMessage(error, path, detail);
    }
    if (!file) {
        qWarning("TFastLineSeries::openSampleFile: %s", qUtf8Printable(d->error));
        return false;
    }
    // This may raise the flag but not lower it.
    d->listened = isSignalConnected(d->changedSignal) || d->listened;
    // Has to be empty for refreshFile() to report a later failure of this file.
    d->error.clear();
    d->points.setFile(std::move(file));
    // No real progress is below 0, so the first poll announces its value even if that is 0.
    d->announcedProgress = -1;
    // Made for the first file and reused for later ones; each successful open starts it again.
    if (!d->filePoll) {
        d->filePoll = new QTimer(this);
        d->filePoll->setInterval(40);
        connect(d->filePoll, &QTimer::timeout, this, &TFastLineSeries::pollFile);
    }
    d->filePoll->start();
    // Sent after the new file is in the store, so a slot that reads the series already sees that
    // file.
    Q_EMIT cleared();
    emitChanged();
    return true;
}

void TFastLineSeries::pollFile()
{
    d->refreshFile(*this);
    const std::shared_ptr<SampleFile> &file = d->points.file();
    if (!file || file->state() != SampleFile::State::Summarising)
        d->filePoll->stop();
    // A failed file announces no progress; refreshFile() has queued fileFailed() for it.
    if (!file || file->state() == SampleFile::State::Failed)
        return;
    const double progress = d->fileProgress();
    // Polls that took in nothing new stay silent.
    if (progress != d->announcedProgress) {
        d->announcedProgress = progress;
        Q_EMIT loadProgressChanged(progress);
    }
}

QString TFastLineSeries::sampleFile() const
{
    const std::shared_ptr<SampleFile> &file = d->points.file();
    return file ? file->path() : QString();
}

// Though const, this can schedule changed() or, for a file found to have failed, fileFailed().
double TFastLineSeries::loadProgress() const
{
    // Takes in what the builder has finished, so that count() holds every
    // sample once this says 1.
    d->refreshFile(const_cast<TFastLineSeries &>(*this));
    return d->fileProgress();
}

QString TFastLineSeries::errorString() const
{
    return d->error;
}

Extents TFastLineSeries::bounds() const
{
    const Extents raw = d->points.extents();
    // Without points the result is left at its defaults, and the ranges of the store are not used.
    if (d->points.size() == 0)
        return {};
    Extents b;
    b.x = scaledRange(raw.x, d->xValues->multiplier());
    // X is set whenever there are points, Y only when the store has a valid range for it. Callers
    // must look at valid before they use Y.
    if (raw.valid) {
        b.y = scaledRange(raw.y, d->yValues->multiplier());
        b.valid = true;
    }
    return b;
}

void TFastLineSeries::draw(QPainter &painter, const PlotView &view) const
{
    // The file is checked before every frame.
    d->refreshFile(const_cast<TFastLineSeries &>(*this));
    // Read only after the refresh above, which can add samples or, when the file has failed, take
    // all points away.
    paintLine(painter, view, d->shownPoints(), d->linePen);
}
