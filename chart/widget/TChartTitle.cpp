// SPDX-FileCopyrightText: 2026 The function-plots developers
// SPDX-License-Identifier: MIT

#include <fpchart/TChartTitle.h>

// Holds a title's lines of text and whether it is shown. Both setters compare first and store
// before they emit changed(), so a slot reads the new value and setting the same value again stays
// silent.
struct FPCHART_NO_EXPORT TChartTitle::Private
{
    QStringList text;
    bool visible = true;
};

TChartTitle::TChartTitle(QObject *parent) : QObject(parent), d(new Private)
{
}

TChartTitle::~TChartTitle() = default;

bool TChartTitle::isVisible() const
{
    return d->visible;
}

void TChartTitle::setVisible(bool visible)
{
    if (d->visible == visible)
        return;
    d->visible = visible;
    Q_EMIT changed();
}

QStringList TChartTitle::text() const
{
    return d->text;
}

void TChartTitle::setText(const QStringList &lines)
{
    if (d->text == lines)
        return;
    d->text = lines;
    Q_EMIT changed();
}
