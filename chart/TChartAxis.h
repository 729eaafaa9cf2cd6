#pragma once

#include <QList>
#include <QObject>

class TChart;

/// A chart axis (left or bottom) with an automatic range taken from the
/// chart's series and labels at "nice" steps (1, 2 or 5 times a power of ten).
///
/// The number of labels is capped at the axis length divided by
/// (label size + gap), the gap being labelsSeparation percent of the label
/// size: the label width on the bottom axis, the line height on the left one.
class TChartAxis : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int labelsSeparation READ labelsSeparation WRITE setLabelsSeparation)

public:
    enum class Position { Left, Bottom };
    Q_ENUM(Position)

    /// Axes are made by their chart, which owns them.
    TChartAxis(Position position, TChart *chart);

    Position position() const;

    /// Minimum gap between neighbouring labels, in percent of the label size.
    /// Any value of 0 or more is accepted; a negative one is stored as 0.
    int labelsSeparation() const;
    void setLabelsSeparation(int percent);

    /// The current automatic range, from the chart's series.
    double minimum() const;
    double maximum() const;

    /// The label values the chart shows at its current size and settings.
    QList<double> labelValues() const;
    /// The texts of those labels, as painted.
    QStringList labelTexts() const;

    /// The label values for [min, max] on an axis of \a axisLength pixels
    /// with labels \a labelSize pixels long, under this axis' separation.
    QList<double> labelValues(double min, double max, int axisLength, int labelSize) const;

Q_SIGNALS:
    void changed();

private:
    TChart *m_chart;
    Position m_position;
    int m_labelsSeparation = 10;
};
