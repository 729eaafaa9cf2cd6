// SPDX-FileCopyrightText: 2026 The function-plots developers
// SPDX-License-Identifier: MIT

#pragma once

#include <fpchart/fpchart_export.h>

#include <QObject>
#include <QString>

#include <memory>

/// The settings of one coordinate (X or Y) of a series: its name, the factor
/// its values are shown with, the order the series keeps its points in, and
/// whether the values are date-times.
///
/// A setter that changes a value emits changed(); setting the current value
/// does nothing.
class FPCHART_EXPORT TChartValueList : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY changed)
    Q_PROPERTY(double multiplier READ multiplier WRITE setMultiplier NOTIFY changed)
    Q_PROPERTY(Order order READ order WRITE setOrder NOTIFY changed)
    Q_PROPERTY(bool dateTime READ dateTime WRITE setDateTime NOTIFY changed)

public:
    /// How the series orders its points by this coordinate. Only the X list's
    /// order rearranges points; points equal in X keep the order they came in.
    enum Order { loNone, loAscending, loDescending };
    Q_ENUM(Order)

    explicit TChartValueList(const QString &name, Order order, QObject *parent = nullptr);
    ~TChartValueList() override;

    QString name() const;
    void setName(const QString &name);

    /// Factor the raw values, as added, are shown with (axes, drawing and
    /// readout). A value that is not finite is refused with a warning.
    double multiplier() const;
    void setMultiplier(double multiplier);

    Order order() const;
    void setOrder(Order order);

    /// Whether the values are date-times. Kept, with its change signal, for
    /// the form's design-time settings; nothing draws or reads it, and the
    /// values are always shown as numbers.
    bool dateTime() const;
    void setDateTime(bool on);

Q_SIGNALS:
    void changed();
    void orderChanged();

private:
    struct Private;
    std::unique_ptr<Private> d;
};
