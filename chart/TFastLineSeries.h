#pragma once

#include <QColor>
#include <QObject>
#include <QPen>
#include <QPointer>
#include <QString>

#include <memory>

class QPainter;
class QRectF;
class TChart;
class TChartValueList;

/// A series of points drawn as one line through them in ascending X.
///
/// The series is owned by its QObject parent and drawn by the chart it is
/// attached to (setParentChart); either may be destroyed first.
class TFastLineSeries : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString title READ title WRITE setTitle)
    Q_PROPERTY(QColor seriesColor READ seriesColor WRITE setSeriesColor)
    Q_PROPERTY(QPen linePen READ linePen WRITE setLinePen)
    Q_PROPERTY(bool marksVisible READ marksVisible WRITE setMarksVisible)
    Q_PROPERTY(int marksArrowLength READ marksArrowLength WRITE setMarksArrowLength)

public:
    explicit TFastLineSeries(QObject *parent = nullptr);
    ~TFastLineSeries() override;

    TChart *parentChart() const;
    /// Attaches the series to \a chart (nullptr detaches it).
    void setParentChart(TChart *chart);

    /// Legend text; when empty the legend shows the object name.
    QString title() const;
    void setTitle(const QString &title);

    QColor seriesColor() const;
    void setSeriesColor(const QColor &color);

    QPen linePen() const;
    void setLinePen(const QPen &pen);

    bool marksVisible() const;
    void setMarksVisible(bool visible);
    int marksArrowLength() const;
    void setMarksArrowLength(int length);

    TChartValueList *xValues() const;
    TChartValueList *yValues() const;

    int count() const;
    double xValue(int index) const;
    double yValue(int index) const;
    /// The point's own colour, or an invalid colour for the series' colour.
    QColor valueColor(int index) const;
    QString valueLabel(int index) const;

    /// Removes every point and repaints the chart.
    void clear();

    /// Adds a point and returns its index, or -1 when \a x is not finite
    /// (nothing is stored). With ascending X order the point goes after any
    /// points of equal X. A non-finite \a y breaks the line there. An
    /// invalid \a color draws the point in the series' colour; a valid one
    /// colours the segment that ends at the point.
    int addXY(double x, double y, const QString &label = QString(), const QColor &color = QColor());

    /// Finite extent of the stored points, as the chart's axes need it.
    struct Bounds
    {
        double minX = 0;
        double maxX = 0;
        double minY = 0;
        double maxY = 0;
        bool valid = false; // false when no point has a finite Y
    };
    Bounds bounds() const;

    /// Draws the series into \a plotArea, mapping [xMin, xMax] x [yMin, yMax]
    /// onto it, clipped to it grown by half a pixel; only the points in the
    /// visible X range are visited. When there are more points than pixel
    /// columns they are reduced per column and drawn without antialiasing.
    void draw(QPainter &painter, const QRectF &plotArea, double xMin, double xMax, double yMin,
              double yMax) const;

Q_SIGNALS:
    /// Points or appearance changed; the chart repaints.
    void changed();
    /// Emitted by clear() at once, so the chart can return to automatic axes.
    void cleared();

protected:
    void connectNotify(const QMetaMethod &signal) override;

private:
    int addSlow(double x, double y, const QString &label, const QColor &color);

    struct Private;
    std::unique_ptr<Private> d;
};
