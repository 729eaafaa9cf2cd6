// SPDX-FileCopyrightText: 2026 The function-plots developers
// SPDX-License-Identifier: MIT

#pragma once

#include <QAccessibleWidget>
#include <QCoreApplication>
#include <QString>

namespace fpchart {

class ChartContext;

/// What assistive technology is told about a chart: role Chart, its caption
/// as name, and per series its title, point count and the ranges shown.
class ChartAccessible : public QAccessibleWidget
{
    // Its texts are translated under the context "ChartAccessible".
    Q_DECLARE_TR_FUNCTIONS(ChartAccessible)

public:
    ChartAccessible(QWidget *widget, const ChartContext &chart);

    QString text(QAccessible::Text kind) const override;

    /// The chart's caption: its accessible name when one is set, else the
    /// text of its first child label, else its title.
    static QString name(const ChartContext &chart);

    /// For each series "Title: N points, K in view, x a … b, y c … d" (how
    /// many of its points the view shows, "all" where that is every one, and
    /// the part of its extent inside the view) or "Title: N points, none in
    /// view", joined by "; "; "no points" without any.
    static QString description(const ChartContext &chart);

private:
    const ChartContext &m_chart;
};

} // namespace fpchart
