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

    /// A list named \a name keeping \a order, with multiplier 1. A series
    /// makes its own two; see TFastLineSeries::xValues().
    explicit TChartValueList(const QString &name, Order order, QObject *parent = nullptr);
    ~TChartValueList() override;

    /// The coordinate's name, "X" or "Y" for a series' own lists.
    ///@{
    QString name() const;
    void setName(const QString &name);
    ///@}

    /// The factor the values are shown with. Axes, drawing and readout show
    /// the raw values, as added, times this; a value that is not finite is
    /// refused with a warning.
    ///@{
    double multiplier() const;
    void setMultiplier(double multiplier);
    ///@}

    /// The order the series keeps its points in. It is ascending for X and
    /// none for Y by default; a value outside the enumeration is refused with
    /// a warning.
    ///@{
    Order order() const;
    void setOrder(Order order);
    ///@}

    /// Whether the values are date-times. It is kept, with its change
    /// signal, for the form's design-time settings; nothing draws or reads
    /// it, and the values are always shown as numbers.
    ///@{
    bool dateTime() const;
    void setDateTime(bool on);
    ///@}

Q_SIGNALS:
    /// A setting changed to a new value.
    void changed();
    /// The order changed; emitted before changed(), so that the series has
    /// rearranged its points by the time changed() arrives.
    void orderChanged();

private:
    struct Private;
    std::unique_ptr<Private> d;
};
