// SPDX-FileCopyrightText: 2026 The function-plots developers
// SPDX-License-Identifier: MIT

#pragma once

class QCoreApplication;
class QString;

/// Makes the program speak Russian, as its menu bar does, whatever the
/// desktop's language: Qt's own texts (file, print and message dialogs, their
/// buttons, what assistive technology hears of them) from Qt's Russian
/// catalog, the chart component's texts from the program's catalog, and
/// Russian as the default locale for the sizes and dates those dialogs show.
/// The desktop's own file dialog, which follows the desktop's language, is
/// used only where that language is Russian. Missing catalogs leave the
/// texts as they are.
void installTranslations(QCoreApplication &app);

/// Whether programs that translate with gettext, as a desktop's own dialogs
/// do, speak Russian under these values of LANGUAGE, LC_ALL, LC_MESSAGES and
/// LANG.
bool desktopSpeaksRussian(const QString &language, const QString &lcAll, const QString &lcMessages,
                          const QString &lang);
