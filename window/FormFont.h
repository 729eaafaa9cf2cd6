// SPDX-FileCopyrightText: 2026 The function-plots developers
// SPDX-License-Identifier: MIT

#pragma once

#include <QString>

#include <memory>

class QThread;

/// Sets up the substitutes for the form's font, "MS Sans Serif", which no
/// free desktop has: first the metric-compatible sans serifs (Liberation Sans,
/// Arimo, Arial), then, where none of them is installed, the family the
/// generic sans serif resolves to if it has Latin and Cyrillic letters, or
/// else another family that has both. Without that last step the toolkit takes
/// whatever the font configuration offers first, which can be a symbol font
/// that draws every caption as a row of dingbats. Call before the first text
/// is measured in that font. Only the first call does the work; one made while
/// another thread does it waits until it is done.
void addFormFontFallbacks();

/// Reads the font configuration, adds the form font's fallbacks and resolves
/// that font on a thread of its own, while the program goes on with start-up
/// work that measures no text (its translations, the window icon). Reading
/// the configuration is the longest single step before the window can show;
/// the form still calls addFormFontFallbacks(), which then waits for this
/// thread's first step only. Destroy it before the application object: the
/// destructor waits for the thread.
class FormFontPreparation
{
public:
    FormFontPreparation();
    ~FormFontPreparation();
    FormFontPreparation(const FormFontPreparation &) = delete;
    FormFontPreparation &operator=(const FormFontPreparation &) = delete;

private:
    std::unique_ptr<QThread> m_thread;
};

/// The last resort of addFormFontFallbacks(): the family the generic sans
/// serif resolves to if it covers Latin and Cyrillic, otherwise the best
/// installed family that does (proportional before fixed-pitch, a name with
/// "Sans" first); empty if no family covers both.
QString latinCyrillicFallback();
