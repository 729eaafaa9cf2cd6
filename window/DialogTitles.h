// SPDX-FileCopyrightText: 2026 The function-plots developers
// SPDX-License-Identifier: MIT

#pragma once

class QApplication;
class QWidget;

/// Keeps the titles of the program's message boxes whole in the window
/// manager's title bar. A message box makes itself as wide as its text, and
/// at least as wide as its title plus 50 pixels for the title bar's
/// buttons; a window manager that draws an icon and three buttons needs
/// about twice that, so a short question under a long title, such as the
/// file dialog's "a.png уже существует. Заменить его?" under "Сохранить
/// изображение", had its title cut in the middle. Each box is widened, as it
/// sizes itself, to titleBarWidth().
void keepDialogTitlesWhole(QApplication &app);

/// The client width a top-level window needs for the window manager to show
/// its whole title: the title in the desktop's title-bar font, made bold as
/// title bars mostly draw it, and five title-bar heights for the icon and
/// the buttons. The height is that of a frame already on screen (the
/// window's parent's or the program's main window's) but at least the font's,
/// or else twice the font's height.
int titleBarWidth(const QWidget &window);
