// SPDX-FileCopyrightText: 2026 The function-plots developers
// SPDX-License-Identifier: MIT

#pragma once

// The inside of TFastLineSeries, for the component's own code: not part of
// its API.

#include <fpchart/TFastLineSeries.h>

#include "model/PointStore.h"

#include <QMetaMethod>
#include <QPointer>
#include <QTimer>

struct FPCHART_NO_EXPORT TFastLineSeries::Private
{
    // The chart the series is attached to, set by the chart when it attaches
    // the series; known here only as a QObject, which says whether it lives.
    QPointer<QObject> chartObject;
    TChart *chart = nullptr;

    QString title;
    QColor seriesColor = Qt::red;
    QPen linePen = QPen(QColor(Qt::red));
    bool marksVisible = false;
    int marksArrowLength = 8;
    TChartValueList *xValues = nullptr;
    TChartValueList *yValues = nullptr;
    fpchart::PointStore points;

    QMetaMethod changedSignal = QMetaMethod::fromSignal(&TFastLineSeries::changed);
    // Something may be connected to changed(); set on connecting, counted
    // again on clear(). Wrongly true only costs time.
    bool listened = false;
    // A coalesced changed() is on its way through the event loop.
    bool pending = false;

    // Why the last file failed to open or failed while open.
    QString error;
    // Polls the file's background summary while it runs.
    QTimer *filePoll = nullptr;
    // The progress last announced.
    double announcedProgress = -1;

    /// The points as they are drawn and read out: raw values, and the value
    /// lists' multipliers.
    fpchart::Points shownPoints() const;

    /// Before each frame: checks the file shown, if any, and takes in what
    /// its summary has finished. A file that failed shows no points from
    /// now on and reports it from the event loop.
    void refreshFile(TFastLineSeries &series);
    /// The fraction of the file taken in by refreshFile(), which is what
    /// is drawn; 1 without a file.
    double fileProgress() const;
    /// Whether a file is shown that is still being summarised.
    bool fileLoading() const;
};

namespace fpchart {

struct SeriesAccess
{
    static const TFastLineSeries::Private &of(const TFastLineSeries &series) { return *series.d; }
    static TFastLineSeries::Private &of(TFastLineSeries &series) { return *series.d; }
};

} // namespace fpchart
