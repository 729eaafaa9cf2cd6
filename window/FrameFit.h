#pragma once

#include <QRect>

class QWidget;

/// Places the top-level \a window so that its outer edge, frame included,
/// lies on \a outer. The frame's size is known only once the window system
/// has framed the shown window, so the client area is first given the whole
/// size and shrunk by the frame on the first exposure that reports one. A
/// window the system draws no frame around keeps \a outer as its client area,
/// and one the user has already resized is left alone.
void placeWithFrame(QWidget &window, const QRect &outer);
