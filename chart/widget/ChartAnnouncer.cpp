// SPDX-FileCopyrightText: 2026 The function-plots developers
// SPDX-License-Identifier: MIT

#include "widget/ChartAnnouncer.h"

#include "widget/ChartAccessible.h"
#include "widget/ChartContext.h"

#include <QAccessible>
#include <QWidget>

#include <utility>

namespace fpchart {

ChartAnnouncer::ChartAnnouncer(const ChartContext &chart, std::function<bool()> heard,
                               QObject *parent)
    : QObject(parent), m_chart(chart), m_heard(std::move(heard))
{
}

void ChartAnnouncer::schedule()
{
    if (m_pending)
        return;
    m_pending = true;
    // One announcement for a whole command, however many points it adds.
    QMetaObject::invokeMethod(this, &ChartAnnouncer::announce, Qt::QueuedConnection);
}

void ChartAnnouncer::announceUnlessPending()
{
    if (!m_pending)
        announce();
}

void ChartAnnouncer::announce()
{
    m_pending = false;
    // Counting the points in view of a long series zoomed into reads every
    // point near the view's edges: not worth it on every wheel step when
    // nobody would hear the result. Whoever listens later hears the next
    // change, whatever was said before.
    if (!QAccessible::isActive() && !(m_heard && m_heard())) {
        m_description.clear();
        return;
    }
    QString description;
    try {
        description = ChartAccessible::description(m_chart);
    } catch (...) {
        return; // out of memory: the next change tries again
    }
    if (description == m_description)
        return;
    m_description = description;
    QAccessibleEvent event(&m_chart.widget(), QAccessible::DescriptionChanged);
    QAccessible::updateAccessibility(&event);
    Q_EMIT announced(description);
}

} // namespace fpchart
