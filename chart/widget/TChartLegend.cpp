// SPDX-FileCopyrightText: 2026 The function-plots developers
// SPDX-License-Identifier: MIT

#include <fpchart/TChartLegend.h>

// Holds one switch, whether the legend is shown; setVisible() stores a new value before it emits
// changed() and does nothing when the value is the same.
struct FPCHART_NO_EXPORT TChartLegend::Private
{
    bool visible = true;
};

TChartLegend::TChartLegend(QObject *parent) : QObject(parent), d(new Private)
{
}

TChartLegend::~TChartLegend() = default;

bool TChartLegend::isVisible() const
{
    return d->visible;
}

void TChartLegend::setVisible(bool visible)
{
    if (d->visible == visible)
        return;
    d->visible = visible;
    Q_EMIT changed();
}
