// SPDX-FileCopyrightText: 2026 The function-plots developers
// SPDX-License-Identifier: MIT

#include "widget/FileErrors.h"

#include <QCoreApplication>

#include <cerrno>

namespace fpchart {

namespace {

// Turns a system error code into a sentence for the user in two steps. The switch picks an English
// literal that is only marked for translation, and fileErrorText() looks up its translation at
// each call, so a language installed later still applies. A null result means the code has no
// sentence of its own, and the number is shown instead.
const char *reason(int code)
{
    switch (code) {
    case ENOSPC:
        return QT_TRANSLATE_NOOP("fpchart::ChartExport", "There is no space left on the disk.");
#ifdef EDQUOT
    // Some platforms lack this code, so the case is compiled only where it is defined.
    case EDQUOT:
        return QT_TRANSLATE_NOOP("fpchart::ChartExport", "The disk quota is used up.");
#endif
    case EACCES:
        return QT_TRANSLATE_NOOP("fpchart::ChartExport", "Permission denied.");
    case EPERM:
        return QT_TRANSLATE_NOOP("fpchart::ChartExport", "The operation is not permitted.");
    case ENOENT:
        return QT_TRANSLATE_NOOP("fpchart::ChartExport", "The folder does not exist.");
    case ENOTDIR:
        return QT_TRANSLATE_NOOP("fpchart::ChartExport", "A part of the path is not a folder.");
    case EROFS:
        return QT_TRANSLATE_NOOP("fpchart::ChartExport", "The file system is read-only.");
    case EISDIR:
        return QT_TRANSLATE_NOOP("fpchart::ChartExport", "There is a folder of that name.");
    case ENAMETOOLONG:
        return QT_TRANSLATE_NOOP("fpchart::ChartExport", "The file name is too long.");
    case ELOOP:
        return QT_TRANSLATE_NOOP("fpchart::ChartExport", "The path has too many symbolic links.");
    case EIO:
        return QT_TRANSLATE_NOOP("fpchart::ChartExport",
                                 "The disk reported an input/output error.");
    case EFBIG:
        return QT_TRANSLATE_NOOP("fpchart::ChartExport",
                                 "The file is too large for this file system.");
    // The process's own limit and the system-wide one share a sentence.
    case EMFILE:
    case ENFILE:
        return QT_TRANSLATE_NOOP("fpchart::ChartExport", "Too many files are open.");
    case ENOMEM:
        return QT_TRANSLATE_NOOP("fpchart::ChartExport", "There is not enough memory.");
    case EBUSY:
    case ETXTBSY:
        return QT_TRANSLATE_NOOP("fpchart::ChartExport", "The file is in use.");
    case EINVAL:
        return QT_TRANSLATE_NOOP("fpchart::ChartExport", "The file name is not allowed here.");
    default:
        return nullptr;
    }
}

} // namespace

QString fileErrorText(int code)
{
    // The context must match the one in the marks above, or the lookup finds nothing and the
    // English text comes back.
    if (const char *text = reason(code))
        return QCoreApplication::translate("fpchart::ChartExport", text);
    // The number goes in after translation, so one entry serves all unlisted codes: 0 gives
    // "System error 0."
    return QCoreApplication::translate("fpchart::ChartExport", "System error %1.").arg(code);
}

} // namespace fpchart
