// SPDX-FileCopyrightText: 2026 The function-plots developers
// SPDX-License-Identifier: MIT

#pragma once

class QCoreApplication;

/// Installs the translations the program speaks with: Qt's own for the
/// desktop's language, so its file, print and message dialogs read as the
/// desktop does, and the program's Russian catalog for the texts of the
/// chart component, since the program speaks Russian as its menu bar does.
/// Missing catalogs leave the texts as they are.
void installTranslations(QCoreApplication &app);
