// SPDX-FileCopyrightText: 2026 The function-plots developers
// SPDX-License-Identifier: MIT

#pragma once

class QApplication;

/// Qt's own file dialog writes file sizes and dates in the system locale,
/// whatever the default locale says ("16 bytes", "25 Dec 2026" under C),
/// which would leave English in a dialog that otherwise speaks the program's
/// language. From here on each such dialog shows them in the default locale
/// instead ("16 байт", "25.12.2026"); its sorting is the file model's own.
void formatFileDialogsInDefaultLocale(QApplication &app);
