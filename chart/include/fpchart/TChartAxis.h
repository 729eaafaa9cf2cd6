// SPDX-FileCopyrightText: 2026 The function-plots developers
// SPDX-License-Identifier: MIT

#pragma once

#include <fpchart/fpchart_export.h>

#include <QList>
#include <QObject>
#include <QStringList>

#include <memory>

namespace fpchart {
class ChartContext;
struct AxisSetting;
} // namespace fpchart

/// A chart axis (left or bottom) with labels at "nice" steps (1, 2 or 5
/// times a power of ten). Its range is automatic, taken from the chart's
/// series, until a range is set.
///
/// The number of labels is capped at the axis length divided by
/// (label size + gap), the gap being labelsSeparation percent of the label
/// size: the label width on the bottom axis, the line height on the left one.
class FPCHART_EXPORT TChartAxis : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int labelsSeparation READ labelsSeparation WRITE setLabelsSeparation NOTIFY changed)
    Q_PROPERTY(bool automatic READ automatic WRITE setAutomatic NOTIFY changed)

public:
    /// The chart's edge an axis runs along: the left one carries Y, the
    /// bottom one X.
    enum class Position { Left, Bottom };
    Q_ENUM(Position)

    ~TChartAxis() override;

    /// Which of the chart's two axes this is; fixed when the chart makes it.
    Position position() const;

    /// The least gap between neighbouring labels. It is in percent of the
    /// label size; a negative value is taken as 0.
    ///@{
    int labelsSeparation() const;
    void setLabelsSeparation(int percent);
    ///@}

    /// Whether the range follows the series' extents (the default). Turning
    /// it off keeps the range shown now.
    ///@{
    bool automatic() const;
    void setAutomatic(bool on);
    ///@}

    /// Shows exactly [minimum, maximum] and turns automatic off. Non-finite
    /// values or minimum >= maximum are refused with a warning.
    void setRange(double minimum, double maximum);

    /// The range shown now, automatic or set.
    ///@{
    double minimum() const;
    double maximum() const;
    ///@}

    /// The widget coordinate (x on the bottom axis, y on the left one) of
    /// \a value, unrounded, through the area the series are drawn into; NaN
    /// while the chart has no room for a plot.
    double mapToPixel(double value) const;
    /// The value at widget coordinate \a pixel; the inverse of mapToPixel().
    double mapFromPixel(double pixel) const;

    /// The label values the chart shows at its current size and settings.
    QList<double> labelValues() const;
    /// The texts of those labels, as painted.
    QStringList labelTexts() const;

Q_SIGNALS:
    /// A setting changed, or a range was set; the chart lays itself out
    /// anew. A range that follows the series changes without it.
    void changed();

private:
    // Axes are made by their chart, which owns them, lays them out and
    // reads their settings.
    friend class TChart;
    TChartAxis(Position position, const fpchart::ChartContext &chart, QObject *parent);
    /// This axis' settings as the chart's layout takes them.
    fpchart::AxisSetting setting() const;

    struct Private;
    std::unique_ptr<Private> d;
};
