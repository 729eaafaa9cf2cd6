// SPDX-FileCopyrightText: 2026 The function-plots developers
// SPDX-License-Identifier: MIT

#pragma once

#include <QtGlobal>

class QIcon;

/// Tells the toolkit and the desktop who this program is: its name, version
/// and organization (which name its settings file), the desktop entry that taskbars and docks match its window to,
/// and the icon its windows carry. Call once the application object exists.
void setApplicationIdentity();

/// The program's icon in every size it ships, from the program's resources,
/// so it loads without an icon theme or an SVG plugin.
QIcon programIcon();

/// The renditions of the program's icon its windows carry: those up to 64
/// pixels, and for screens of a higher \a devicePixelRatio up to 64 times it.
QIcon windowIcon(qreal devicePixelRatio);
