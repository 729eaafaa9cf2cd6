// SPDX-FileCopyrightText: 2026 The function-plots developers
// SPDX-License-Identifier: MIT

#include "window/AppIdentity.h"

#include <QGuiApplication>
#include <QIcon>

#include <array>

namespace {

// The renditions under packaging/icons/, compiled in; the same files are
// installed into the hicolor theme.
constexpr std::array kIconSizes {FP_ICON_SIZES};

} // namespace

QIcon programIcon()
{
    QIcon icon;
    for (const int size : kIconSizes)
        icon.addFile(QStringLiteral(":/icons/function-plots-%1.png").arg(size), QSize(size, size));
    return icon;
}

void setApplicationIdentity()
{
    QCoreApplication::setApplicationName(QStringLiteral("function-plots"));
    QCoreApplication::setApplicationVersion(QStringLiteral(FP_VERSION));
    // The desktop entry's file name without ".desktop", which is also the
    // program's AppStream id.
    QGuiApplication::setDesktopFileName(QStringLiteral(FP_APP_ID));
    QGuiApplication::setWindowIcon(programIcon());
}
