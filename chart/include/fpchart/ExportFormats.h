// SPDX-FileCopyrightText: 2026 The function-plots developers
// SPDX-License-Identifier: MIT

#pragma once

#include <fpchart/fpchart_export.h>

#include <QByteArray>
#include <QString>

#include <optional>

/// What a chart's export writes, apart from any chart: the picture formats,
/// the text of a number, and the writing of a file.
namespace fpchart::ChartExport {

/// A picture's file format: a bitmap, or a vector drawing.
enum class ImageFormat {
    Png, ///< pixels, at a chosen scale
    Svg, ///< a vector drawing, text as text
    Pdf, ///< a one-page vector document, text as text
};

/// The format a file name's suffix asks for.
FPCHART_EXPORT std::optional<ImageFormat> formatForFileName(const QString &fileName);

/// The shortest text that reads back to exactly \a value ("0.87", "-1e-308",
/// "nan", "inf").
FPCHART_EXPORT QString roundTripText(double value);

/// Writes \a data to \a fileName all or nothing. The bytes go to a new file
/// beside the target, every write checked and the file synced to the disk,
/// which then takes the target's place in one step; an existing file keeps
/// its permissions. On any failure, and should the program be killed on the
/// way, the target is exactly as it was. Nothing else is left behind either,
/// but where the system has no unnamed files (they need Linux) a killed save
/// may leave a hidden temporary file beside the target. A symbolic link is
/// followed, so the file it points to is replaced.
///
/// On failure \a error, when given, gets the reason in a sentence of the
/// application's language ("There is no space left on the disk.").
FPCHART_EXPORT bool writeFile(const QString &fileName, const QByteArray &data, QString *error);

} // namespace fpchart::ChartExport
