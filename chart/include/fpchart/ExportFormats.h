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

enum class ImageFormat { Png, Svg, Pdf };

/// The format a file name's suffix asks for.
FPCHART_EXPORT std::optional<ImageFormat> formatForFileName(const QString &fileName);

/// The shortest text that reads back to exactly \a value ("0.87", "-1e-308",
/// "nan", "inf").
FPCHART_EXPORT QString roundTripText(double value);

/// Writes \a data to \a fileName all or nothing: on failure no file is left
/// half written and an old one is unchanged; \a error gets the reason.
FPCHART_EXPORT bool writeFile(const QString &fileName, const QByteArray &data, QString *error);

} // namespace fpchart::ChartExport
