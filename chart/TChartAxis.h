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
    Q_PROPERTY(bool automatic READ automatic WRITE setAutomatic NOTIFY changed)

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

    /// Automatic (the default): the range comes from the chart's series.
    bool automatic() const;
    void setAutomatic(bool on);

    /// Shows exactly [minimum, maximum] and turns automatic off. Non-finite
    /// values or an empty range are refused with a warning.
    void setRange(double minimum, double maximum);

    /// The range shown now, automatic or set.
    double minimum() const;
    double maximum() const;

    /// Widget coordinate (x on the bottom axis, y on the left one) of
    /// \a value, unrounded, through the area the series are drawn into.
    double mapToPixel(double value) const;
    /// The value at a widget coordinate; the inverse of mapToPixel().
    double mapFromPixel(double pixel) const;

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
    friend class TChart;
    TChart *m_chart;
    Position m_position;
    int m_labelsSeparation = 10;
    bool m_automatic = true;
    double m_minimum = 0;
    double m_maximum = 1;
};
