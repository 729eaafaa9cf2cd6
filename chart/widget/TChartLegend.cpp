// SPDX-FileCopyrightText: 2026 The function-plots developers
// SPDX-License-Identifier: MIT

#include <fpchart/TChartLegend.h>

TChartLegend::TChartLegend(QObject *parent) : QObject(parent)
{
}

bool TChartLegend::isVisible() const
{
    return m_visible;
}

void TChartLegend::setVisible(bool visible)
{
    if (m_visible == visible)
        return;
    m_visible = visible;
    Q_EMIT changed();
}
