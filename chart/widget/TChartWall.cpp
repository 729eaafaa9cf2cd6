// SPDX-FileCopyrightText: 2026 The function-plots developers
// SPDX-License-Identifier: MIT

#include <fpchart/TChartWall.h>

TChartWall::TChartWall(const QColor &color, QObject *parent) : QObject(parent), m_color(color)
{
}

QColor TChartWall::color() const
{
    return m_color;
}

void TChartWall::setColor(const QColor &color)
{
    if (m_color == color)
        return;
    m_color = color;
    Q_EMIT changed();
}

Qt::BrushStyle TChartWall::brushStyle() const
{
    return m_brushStyle;
}

void TChartWall::setBrushStyle(Qt::BrushStyle style)
{
    if (m_brushStyle == style)
        return;
    m_brushStyle = style;
    Q_EMIT changed();
}

bool TChartWall::penVisible() const
{
    return m_penVisible;
}

void TChartWall::setPenVisible(bool visible)
{
    if (m_penVisible == visible)
        return;
    m_penVisible = visible;
    Q_EMIT changed();
}

QColor TChartWall::penColor() const
{
    return m_penColor;
}

void TChartWall::setPenColor(const QColor &color)
{
    if (m_penColor == color)
        return;
    m_penColor = color;
    Q_EMIT changed();
}

QBrush TChartWall::brush() const
{
    return QBrush(m_color, m_brushStyle);
}
