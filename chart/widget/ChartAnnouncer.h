// SPDX-FileCopyrightText: 2026 The function-plots developers
// SPDX-License-Identifier: MIT

#pragma once

#include <QObject>
#include <QString>

#include <functional>

namespace fpchart {

class ChartContext;

/// Tells assistive technology when a chart's description changes: once per
/// turn of the event loop however often it is asked, and only with a new
/// text.
class ChartAnnouncer : public QObject
{
    Q_OBJECT

public:
    /// \a heard says whether anyone listens to what is announced besides
    /// assistive technology.
    ChartAnnouncer(const ChartContext &chart, std::function<bool()> heard, QObject *parent);

    /// Announces on the next turn of the event loop.
    void schedule();
    /// Announces now, unless an announcement is already on its way and will
    /// cover this change too.
    void announceUnlessPending();

Q_SIGNALS:
    void announced(const QString &description);

private:
    void announce();

    const ChartContext &m_chart;
    std::function<bool()> m_heard;
    bool m_pending = false;
    QString m_description;
};

} // namespace fpchart
