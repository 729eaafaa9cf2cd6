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
    explicit TChartWall(const QColor &color, QObject *parent = nullptr);
    ~TChartWall() override;

    QColor color() const;
    void setColor(const QColor &color);

    Qt::BrushStyle brushStyle() const;
    void setBrushStyle(Qt::BrushStyle style);

    bool penVisible() const;
    void setPenVisible(bool visible);

    /// The outline's colour; invalid (the default) means an ink that stands
    /// out on the wall: dark on a light fill, the panel's text colour on a
    /// clear wall.
    QColor penColor() const;
    void setPenColor(const QColor &color);

    /// The fill as painted: the colour in the brush style.
    QBrush brush() const;

Q_SIGNALS:
    void changed();

private:
    struct Private;
    std::unique_ptr<Private> d;
};
