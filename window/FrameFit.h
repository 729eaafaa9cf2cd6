// SPDX-FileCopyrightText: 2026 The function-plots developers
// SPDX-License-Identifier: MIT

#pragma once

#include <QRect>

class QWidget;

/// Where a top-level's outer frame goes on a screen whose free area (without
/// panels and docks) is \a available: at \a stored where the whole frame fits
/// there, otherwise moved the least distance that brings it whole inside, so
/// the title bar and its close box can be reached. A side longer than the free
/// area cannot be brought inside by any move; it is cut to the free area's
/// length, which leaves the top-left content where it was. An empty \a
/// available (no screen known) leaves \a stored as it is.
QRect fitFrame(const QRect &stored, const QRect &available);

/// Places the top-level \a window so that its outer edge, frame included,
/// lies on \a stored, fitted to the free area of the screen it falls on
/// (fitFrame()). Where the window system places windows itself (Wayland), the
/// position is simply not used. The frame's size is known only once the
/// window system has framed the shown window, so the client area is first
/// given the whole size and shrunk by the frame on the first exposure that
/// reports one. A window the system draws no frame around keeps the outer
/// size as its client area, and one the user has already resized is left
/// alone.
void placeWithFrame(QWidget &window, const QRect &stored);
