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
/// once. The changed() signal for new points is coalesced: however many
/// points arrive in one turn of the event loop, or in one bulk addXY(), it
/// is emitted once, from the event loop. Changes of appearance emit it at
/// once.
class FPCHART_EXPORT TFastLineSeries : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY changed)
    Q_PROPERTY(QColor seriesColor READ seriesColor WRITE setSeriesColor NOTIFY changed)
    Q_PROPERTY(QPen linePen READ linePen WRITE setLinePen NOTIFY changed)
    Q_PROPERTY(bool marksVisible READ marksVisible WRITE setMarksVisible NOTIFY changed)
    Q_PROPERTY(int marksArrowLength READ marksArrowLength WRITE setMarksArrowLength NOTIFY changed)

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

protected:
    /// Notes that changed() has a receiver: until one connects, adding
    /// points schedules no signal, which would cost more than the point.
    void connectNotify(const QMetaMethod &signal) override;

private:
    // The component's own way to the points (see widget/TFastLineSeries_p.h).
    friend struct fpchart::SeriesAccess;
    int addSlow(double x, double y, const QString &label, const QColor &color);
    void schedulePointsChanged();
    void emitChanged();

    struct Private;
    std::unique_ptr<Private> d;
};
