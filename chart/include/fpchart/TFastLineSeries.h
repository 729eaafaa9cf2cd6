// SPDX-FileCopyrightText: 2026 The function-plots developers
// SPDX-License-Identifier: MIT

#pragma once

#include <fpchart/fpchart_export.h>

#include <fpchart/PlotView.h>
#include <fpchart/Range.h>

#include <QColor>
#include <QObject>
#include <QPen>
#include <QString>

#include <memory>
#include <span>

class QPainter;
class TChart;
class TChartValueList;

namespace fpchart {
struct SeriesAccess;
} // namespace fpchart

/// A series of points drawn as one line through them in ascending X.
///
/// The series is owned by its QObject parent and drawn by the chart it is
/// attached to (setParentChart); either may be destroyed first.
///
/// A point is kept as soon as addXY() returns, so every query sees it at
/// once, in whatever order of X the points arrive. The changed() signal for
/// new points is coalesced: however many points arrive in one turn of the
/// event loop, or in one bulk addXY(), it is emitted once, from the event
/// loop. Changes of appearance emit it at once.
///
/// Three ways keep large data small and fast:
/// - a maximum count (setMaximumCount()) makes the series a ring that keeps
///   the latest points of a stream in memory bounded by the count;
/// - evenly spaced X (setEvenX(), addY()) keeps no X values at all;
/// - a sample file (openSampleFile()) is shown from a read-only mapping of
///   the file, summarised in the background.
class FPCHART_EXPORT TFastLineSeries : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY changed)
    Q_PROPERTY(QColor seriesColor READ seriesColor WRITE setSeriesColor NOTIFY changed)
    Q_PROPERTY(QPen linePen READ linePen WRITE setLinePen NOTIFY changed)
    Q_PROPERTY(bool marksVisible READ marksVisible WRITE setMarksVisible NOTIFY changed)
    Q_PROPERTY(int marksArrowLength READ marksArrowLength WRITE setMarksArrowLength NOTIFY changed)
    Q_PROPERTY(int maximumCount READ maximumCount WRITE setMaximumCount NOTIFY changed)

public:
    /// An empty series, attached to no chart, its X values kept ascending.
    explicit TFastLineSeries(QObject *parent = nullptr);
    ~TFastLineSeries() override;

    /// The chart the series is drawn in, or null.
    TChart *parentChart() const;
    /// Attaches the series to \a chart (nullptr detaches it).
    void setParentChart(TChart *chart);

    /// Legend text; when empty the legend shows the object name.
    ///@{
    QString title() const;
    void setTitle(const QString &title);
    ///@}

    /// The series' colour, of the legend's swatch and the readout's ring.
    /// Setting it also gives the line pen this colour.
    ///@{
    QColor seriesColor() const;
    void setSeriesColor(const QColor &color);
    ///@}

    /// The pen the line is drawn with, where a point has no colour of its
    /// own.
    ///@{
    QPen linePen() const;
    void setLinePen(const QPen &pen);
    ///@}

    /// Point marks and the length of their arrows. They are kept, with their
    /// change signal, for the form's design-time settings; the series draws
    /// no marks, so nothing ever draws or reads these two.
    ///@{
    bool marksVisible() const;
    void setMarksVisible(bool visible);
    int marksArrowLength() const;
    void setMarksArrowLength(int length);
    ///@}

    /// The settings of the X and the Y values, owned by the series.
    ///@{
    TChartValueList *xValues() const;
    TChartValueList *yValues() const;
    ///@}

    /// The number of points.
    int count() const;
    /// The point's raw values, as added. The value lists' multipliers scale
    /// them for drawing and readout; NaN for an index out of range.
    ///@{
    double xValue(int index) const;
    double yValue(int index) const;
    ///@}
    /// The point's own colour, or an invalid colour for the series' colour.
    QColor valueColor(int index) const;
    /// The label the point was added with; empty for none or for an index
    /// out of range.
    QString valueLabel(int index) const;

    /// Removes every point and repaints the chart; emits cleared() at once.
    void clear();

    /// Adds a point and returns its index, or -1 when \a x is not finite
    /// (nothing is added). With ascending X order the point goes after any
    /// points of equal X. A non-finite \a y breaks the line there. An
    /// invalid \a color draws the point in the series' colour; a valid one
    /// colours the segment that ends at the point.
    int addXY(double x, double y, const QString &label = QString(), const QColor &color = QColor());

    /// Adds the points (x[i], y[i]) after the existing ones, coloured by
    /// \a colors[i] as the single addXY() colours them, or all in the
    /// series' colour when \a colors is empty. Every value must be finite,
    /// the spans equally long and X in the series' order (not below the last
    /// point for ascending X, not above it for descending). Input that breaks
    /// a rule is refused whole with a warning naming the first bad index:
    /// nothing is added. Returns whether the points were added.
    bool addXY(std::span<const double> x, std::span<const double> y,
               std::span<const QColor> colors = {});

    /// The most points the series keeps; 0, the default, for no limit.
    int maximumCount() const;
    /// Keeps at most \a count points (0: any number). When a point arrives
    /// beyond the count, the first point in the series' X order goes: for
    /// points added in that order, the oldest, so the series keeps the
    /// latest stretch of a stream, its memory bounded by the count. Points
    /// beyond a new, lower count go at once. A negative count is refused
    /// with a warning. With automatic axes the chart then follows the
    /// newest points; once the user zooms or pans, the view stays.
    void setMaximumCount(int count);

    /// Makes X evenly spaced: point k, counted from the first point added
    /// (also after earlier ones were dropped by the maximum count), has
    /// X = x0 + k * dx, the product and the sum each rounded to double,
    /// exactly as that expression gives it in C++. The series then stores
    /// no X values: 8 bytes a point. Only for a series without points (a
    /// cleared one keeps the spacing), with \a x0 finite and \a dx finite
    /// and above 0; otherwise refused with a warning. Returns whether it
    /// took.
    ///
    /// addY() adds points at the next X; addXY() still works, and a point
    /// off the spacing makes the series keep X values from then on, as does
    /// a bulk addXY() with colours or a descending X order.
    bool setEvenX(double x0, double dx);
    /// Whether X is evenly spaced now.
    bool isEvenX() const;
    /// The X of point 0 of the spacing (meaningful while isEvenX()).
    double evenX0() const;
    /// The step between the X of neighbouring points (meaningful while
    /// isEvenX()).
    double evenDx() const;
    /// Keeps X values again, those the spacing gave the points there are.
    void setExplicitX();

    /// Adds a point at the next X of an evenly spaced series and returns
    /// its index, as addXY() does; -1 with a warning when X is not evenly
    /// spaced.
    int addY(double y, const QString &label = QString(), const QColor &color = QColor());
    /// Adds points with the Y values \a y at the next X values of an evenly
    /// spaced series. Every value must be finite; otherwise, or when X is
    /// not evenly spaced, nothing is added and a warning names the reason.
    /// Returns whether the points were added.
    bool addY(std::span<const double> y);

    /// How the samples of a file are stored.
    enum class SampleFormat {
        Float64, ///< little-endian IEEE 754 doubles, 8 bytes each
        Float32, ///< little-endian IEEE 754 floats, 4 bytes each
    };
    Q_ENUM(SampleFormat)

    /// Shows the samples of the file \a path as the series' points, in place
    /// of any it has: sample k at X = x0 + k * dx. The file is mapped, not
    /// read into memory, and summarised on a thread of its own; meanwhile
    /// the chart shows the part summarised so far and the progress, and
    /// stays usable. A file that shrinks or is written to while open fails
    /// with fileFailed(); nothing else happens to the program. The series
    /// takes no points while it shows a file; clear() closes it.
    ///
    /// Returns false, with errorString() and a warning saying why, when the
    /// file cannot be shown: it cannot be read, is empty, not a whole
    /// number of samples, or holds more than 2147483647 of them; or \a x0
    /// and \a dx are not finite with dx above 0.
    bool openSampleFile(const QString &path, SampleFormat format, double x0 = 0, double dx = 1);
    /// The file shown, or an empty string.
    QString sampleFile() const;
    /// The part of the file summarised and shown, from 0 to 1; 1 without a
    /// file. At 1, count() holds every sample of the file.
    double loadProgress() const;
    /// Why the last openSampleFile() failed, or why the file shown failed
    /// later; empty when neither did.
    QString errorString() const;

    /// Grows by one with every change of the points, at once, while
    /// changed() may still be on its way: a cache of anything computed from
    /// the points can tell whether it is current.
    quint64 revision() const;

    /// Finite extent of the points as they are shown (scaled by the value
    /// lists' multipliers), as the chart's axes need it; not valid while no
    /// point has a finite Y.
    fpchart::Extents bounds() const;

    /// Draws the series into \a view's area, mapping its x and y ranges onto
    /// it, clipped to it grown by half a pixel; only the points in the
    /// visible X range are visited. When there are more points than pixel
    /// columns they are reduced per column and drawn without antialiasing;
    /// the cost of a frame then hardly depends on the number of points.
    void draw(QPainter &painter, const fpchart::PlotView &view) const;

Q_SIGNALS:
    /// Points or appearance changed; the chart repaints. Coalesced for points.
    void changed();
    /// All points were removed; emitted by clear() before it returns, so the
    /// chart can go back to automatic axes.
    void cleared();
    /// More of the file shown has been summarised: \a fraction of it, up to
    /// 1 when all of it has.
    void loadProgressChanged(double fraction);
    /// The file shown failed while open (see errorString()); the series
    /// then shows no points.
    void fileFailed(const QString &message);

protected:
    /// Notes that changed() has a receiver: until one connects, adding
    /// points schedules no signal, which would cost more than the point.
    void connectNotify(const QMetaMethod &signal) override;

private:
    // The component's own way to the points (see widget/TFastLineSeries_p.h).
    friend struct fpchart::SeriesAccess;
    int addSlow(double x, double y, const QString &label, const QColor &color);
    void pollFile();
    void schedulePointsChanged();
    void emitChanged();

    struct Private;
    std::unique_ptr<Private> d;
};
