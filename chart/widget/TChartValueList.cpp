// SPDX-FileCopyrightText: 2026 The function-plots developers
// SPDX-License-Identifier: MIT

#include <fpchart/TChartValueList.h>

#include <QtDebug>

#include <cmath>

TChartValueList::TChartValueList(const QString &name, Order order, QObject *parent)
    : QObject(parent), m_name(name), m_order(order)
{
}

TChartValueList::~TChartValueList() = default;

QString TChartValueList::name() const
{
    return m_name;
}

void TChartValueList::setName(const QString &name)
{
    if (name == m_name)
        return;
    m_name = name;
    Q_EMIT changed();
}

double TChartValueList::multiplier() const
{
    return m_multiplier;
}

void TChartValueList::setMultiplier(double multiplier)
{
    if (!std::isfinite(multiplier)) {
        qWarning("TChartValueList::setMultiplier: %g is not a finite number; keeping %g",
                 multiplier, m_multiplier);
        return;
    }
    if (multiplier == m_multiplier)
        return;
    m_multiplier = multiplier;
    Q_EMIT changed();
}

TChartValueList::Order TChartValueList::order() const
{
    return m_order;
}

void TChartValueList::setOrder(Order order)
{
    if (order != loNone && order != loAscending && order != loDescending) {
        qWarning("TChartValueList::setOrder: %d is not an order; keeping %d", int(order),
                 int(m_order));
        return;
    }
    if (order == m_order)
        return;
    m_order = order;
    // The series reorders its points first, so changed() sees the new order.
    Q_EMIT orderChanged();
    Q_EMIT changed();
}

bool TChartValueList::dateTime() const
{
    return m_dateTime;
}

void TChartValueList::setDateTime(bool on)
{
    if (on == m_dateTime)
        return;
    m_dateTime = on;
    Q_EMIT changed();
}
