// SPDX-FileCopyrightText: 2026 The function-plots developers
// SPDX-License-Identifier: MIT

#include <fpchart/TChartValueList.h>

#include <QtDebug>

#include <cmath>

// Keeps the settings of one list of values: its name, order, multiplier and date-time flag, but
// not the values themselves. Setters refuse bad input with a warning, ignore an equal value, and
// otherwise store first and emit changed() last.
struct FPCHART_NO_EXPORT TChartValueList::Private
{
    QString name;
    Order order;
    double multiplier = 1.0;
    bool dateTime = false;
};

TChartValueList::TChartValueList(const QString &name, Order order, QObject *parent)
    : QObject(parent), d(new Private {name, order})
{
}

TChartValueList::~TChartValueList() = default;

QString TChartValueList::name() const
{
    return d->name;
}

void TChartValueList::setName(const QString &name)
{
    if (name == d->name)
        return;
    d->name = name;
    Q_EMIT changed();
}

double TChartValueList::multiplier() const
{
    return d->multiplier;
}

void TChartValueList::setMultiplier(double multiplier)
{
    // Checked before the comparison below: NaN is unequal even to itself, so it would count as a
    // change on each call. Zero and negative multipliers are accepted.
    if (!std::isfinite(multiplier)) {
        qWarning("TChartValueList::setMultiplier: %g is not a finite number; keeping %g",
                 multiplier, d->multiplier);
        return;
    }
    if (multiplier == d->multiplier)
        return;
    d->multiplier = multiplier;
    Q_EMIT changed();
}

TChartValueList::Order TChartValueList::order() const
{
    return d->order;
}

void TChartValueList::setOrder(Order order)
{
    // An enum variable can hold a number cast from elsewhere, so the three known orders are
    // checked by name and the old one stays otherwise.
    if (order != loNone && order != loAscending && order != loDescending) {
        qWarning("TChartValueList::setOrder: %d is not an order; keeping %d", int(order),
                 int(d->order));
        return;
    }
    if (order == d->order)
        return;
    d->order = order;
    // The series reorders its points first, so changed() sees the new order.
    Q_EMIT orderChanged();
    Q_EMIT changed();
}

bool TChartValueList::dateTime() const
{
    return d->dateTime;
}

void TChartValueList::setDateTime(bool on)
{
    if (on == d->dateTime)
        return;
    d->dateTime = on;
    Q_EMIT changed();
}
