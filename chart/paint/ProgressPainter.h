// SPDX-FileCopyrightText: 2026 The function-plots developers
// SPDX-License-Identifier: MIT

#pragma once

#include <QColor>
#include <QFont>
#include <QRect>
#include <QStringList>

#include <optional>

class QPainter;

namespace fpchart {

/// What a chart shows of the sample files its series show: how far the
/// summary of the slowest one has come, and why any failed.
struct FileStatus
{
    /// The part summarised, 0 to 1, while a file is being summarised.
    std::optional<double> progress;
    QStringList messages;
    QColor bar; // the bar's colour
    QColor text; // the messages' and the figure's, readable on the plot
    QFont font;
};

/// Paints \a status into the plot area \a plot: a thin bar along its bottom
/// edge filled to the progress, with the percentage above its end, and the
/// messages in the middle.
void paintFileStatus(QPainter &painter, const QRect &plot, const FileStatus &status);

} // namespace fpchart
