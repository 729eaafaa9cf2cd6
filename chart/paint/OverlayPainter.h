// SPDX-FileCopyrightText: 2026 The function-plots developers
// SPDX-License-Identifier: MIT

#pragma once

#include <QColor>
#include <QPointF>
#include <QRect>

#include <optional>

class QPainter;

namespace fpchart {

/// What shows over a chart while a user works it, each part where it goes
/// and in its colours.
struct Overlay
{
    /// The rubber band of a box zoom.
    std::optional<QRect> band;
    /// The centre of the point the readout marks.
    std::optional<QPointF> marker;
    QColor markerColor; // the ring: the series' colour
    QColor markerFill;
    /// The focus frame, shown when the focus came from the keyboard.
    std::optional<QRect> focusFrame;
    QColor highlight; // the band and the focus frame
};

/// Paints \a overlay over what the painter holds, unclipped.
void paintOverlay(QPainter &painter, const Overlay &overlay);

} // namespace fpchart
