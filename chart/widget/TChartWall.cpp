// SPDX-FileCopyrightText: 2026 The function-plots developers
// SPDX-License-Identifier: MIT

#include <fpchart/TChartWall.h>

// Keeps how a chart wall is filled and outlined: a colour and brush style for the face, a colour
// and visibility for the pen. Each setter emits changed() only when the value differs, after
// storing it.
struct FPCHART_NO_EXPORT TChartWall::Private
{
    QColor color;
    QColor penColor;
    Qt::BrushStyle brushStyle = Qt::SolidPattern;
    bool penVisible = true;
};

// The empty braces leave the pen colour an invalid QColor until setPenColor() is called; the style
// starts solid and the pen visible.
TChartWall::TChartWall(const QColor &color, QObject *parent)
    : QObject(parent), d(new Private {color, {}})
{
}

TChartWall::~TChartWall() = default;

QColor TChartWall::color() const
{
    return d->color;
}

void TChartWall::setColor(const QColor &color)
{
    if (d->color == color)
        return;
    d->color = color;
    Q_EMIT changed();
}

Qt::BrushStyle TChartWall::brushStyle() const
{
    return d->brushStyle;
}

void TChartWall::setBrushStyle(Qt::BrushStyle style)
{
    if (d->brushStyle == style)
        return;
    d->brushStyle = style;
    Q_EMIT changed();
}

bool TChartWall::penVisible() const
{
    return d->penVisible;
}

void TChartWall::setPenVisible(bool visible)
{
    if (d->penVisible == visible)
        return;
    d->penVisible = visible;
    Q_EMIT changed();
}

QColor TChartWall::penColor() const
{
    return d->penColor;
}

void TChartWall::setPenColor(const QColor &color)
{
    if (d->penColor == color)
        return;
    d->penColor = color;
    Q_EMIT changed();
}

// Built anew from colour and style on each call, so it cannot lag behind the setters.
QBrush TChartWall::brush() const
{
    return QBrush(d->color, d->brushStyle);
}
