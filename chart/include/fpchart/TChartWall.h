// SPDX-FileCopyrightText: 2026 The function-plots developers
// SPDX-License-Identifier: MIT

#pragma once

#include <fpchart/fpchart_export.h>

#include <QBrush>
#include <QColor>
#include <QObject>

#include <memory>

/// One wall of the plot box (back, left or bottom): a fill and an outline.
/// A wall with Qt::NoBrush is clear and shows the panel behind it.
class FPCHART_EXPORT TChartWall : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY changed)
    Q_PROPERTY(Qt::BrushStyle brushStyle READ brushStyle WRITE setBrushStyle NOTIFY changed)
    Q_PROPERTY(bool penVisible READ penVisible WRITE setPenVisible NOTIFY changed)
    Q_PROPERTY(QColor penColor READ penColor WRITE setPenColor NOTIFY changed)

public:
    /// A solid wall of \a color with a visible outline. A chart makes its
    /// own three; see TChart::backWall().
    explicit TChartWall(const QColor &color, QObject *parent = nullptr);
    ~TChartWall() override;

    /// The fill's colour.
    ///@{
    QColor color() const;
    void setColor(const QColor &color);
    ///@}

    /// The fill's pattern, Qt::SolidPattern by default.
    ///@{
    Qt::BrushStyle brushStyle() const;
    void setBrushStyle(Qt::BrushStyle style);
    ///@}

    /// Whether the outline is drawn (the default).
    ///@{
    bool penVisible() const;
    void setPenVisible(bool visible);
    ///@}

    /// The outline's colour. Invalid (the default) means an ink that stands
    /// out on the wall: dark on a light fill, the panel's text colour on a
    /// clear wall.
    ///@{
    QColor penColor() const;
    void setPenColor(const QColor &color);
    ///@}

    /// The fill as painted: the colour in the brush style.
    QBrush brush() const;

Q_SIGNALS:
    /// A setting changed to a new value.
    void changed();

private:
    struct Private;
    std::unique_ptr<Private> d;
};
