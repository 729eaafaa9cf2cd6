// SPDX-FileCopyrightText: 2026 The function-plots developers
// SPDX-License-Identifier: MIT

#pragma once

#include <fpchart/fpchart_export.h>

#include <QObject>
#include <QStringList>

#include <memory>

/// The title band above the plot area: one line of the chart font's height per
/// text line while visible (an empty line still takes its room), none hidden.
class FPCHART_EXPORT TChartTitle : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool visible READ isVisible WRITE setVisible NOTIFY changed)
    Q_PROPERTY(QStringList text READ text WRITE setText NOTIFY changed)

public:
    /// A visible title without text. A chart makes its own; see
    /// TChart::title().
    explicit TChartTitle(QObject *parent = nullptr);
    ~TChartTitle() override;

    /// Whether the band is shown (the default); hidden, it takes no room.
    ///@{
    bool isVisible() const;
    void setVisible(bool visible);
    ///@}

    /// The lines of the title, one below the other.
    ///@{
    QStringList text() const;
    void setText(const QStringList &lines);
    ///@}

Q_SIGNALS:
    /// A setting changed to a new value.
    void changed();

private:
    struct Private;
    std::unique_ptr<Private> d;
};
