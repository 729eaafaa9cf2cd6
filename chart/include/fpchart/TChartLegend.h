// SPDX-FileCopyrightText: 2026 The function-plots developers
// SPDX-License-Identifier: MIT

#pragma once

#include <fpchart/fpchart_export.h>

#include <QObject>

#include <memory>

/// The legend at the chart's right: per series a swatch of its colour and its
/// title (or object name). Its width is taken from the plot area.
class FPCHART_EXPORT TChartLegend : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool visible READ isVisible WRITE setVisible NOTIFY changed)

public:
    /// A visible legend. A chart makes its own; see TChart::legend().
    explicit TChartLegend(QObject *parent = nullptr);
    ~TChartLegend() override;

    /// Whether the legend is shown (the default); hidden, it leaves its
    /// width to the plot area.
    ///@{
    bool isVisible() const;
    void setVisible(bool visible);
    ///@}

Q_SIGNALS:
    /// The visibility changed to a new value.
    void changed();

private:
    struct Private;
    std::unique_ptr<Private> d;
};
