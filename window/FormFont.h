// SPDX-FileCopyrightText: 2026 The function-plots developers
// SPDX-License-Identifier: MIT

#pragma once

#include <QString>

/// Sets up the substitutes for the form's font, "MS Sans Serif", which no
/// free desktop has: first the metric-compatible sans serifs (Liberation Sans,
/// Arimo, Arial), then, where none of them is installed, the family the
/// generic sans serif resolves to if it has Latin and Cyrillic letters, or
/// else another family that has both. Without that last step the toolkit takes
/// whatever the font configuration offers first, which can be a symbol font
/// that draws every caption as a row of dingbats. Call before the first text
/// is measured in that font.
void addFormFontFallbacks();

/// The last resort of addFormFontFallbacks(): the family the generic sans
/// serif resolves to if it covers Latin and Cyrillic, otherwise the best
/// installed family that does (proportional before fixed-pitch, a name with
/// "Sans" first); empty if no family covers both.
QString latinCyrillicFallback();
