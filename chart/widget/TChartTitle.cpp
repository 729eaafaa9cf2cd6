// SPDX-FileCopyrightText: 2026 The function-plots developers
// SPDX-License-Identifier: MIT

#include <fpchart/TChartTitle.h>

TChartTitle::TChartTitle(QObject *parent) : QObject(parent)
{
}

bool TChartTitle::isVisible() const
{
    return m_visible;
}

void TChartTitle::setVisible(bool visible)
{
    if (m_visible == visible)
        return;
    m_visible = visible;
    Q_EMIT changed();
}

QStringList TChartTitle::text() const
{
    return m_text;
}

void TChartTitle::setText(const QStringList &lines)
{
    if (m_text == lines)
        return;
    m_text = lines;
    Q_EMIT changed();
}
