// SPDX-FileCopyrightText: 2026 The function-plots developers
// SPDX-License-Identifier: MIT

#pragma once

#include <QString>

namespace fpchart {

/// Why a file could not be written, for the system's error code \a code
/// (errno), as a sentence in the application's language: the C library's
/// own texts speak the C locale's.
QString fileErrorText(int code);

} // namespace fpchart
