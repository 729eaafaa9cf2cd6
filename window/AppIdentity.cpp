// SPDX-FileCopyrightText: 2026 The function-plots developers
// SPDX-License-Identifier: MIT

#include "window/AppIdentity.h"

#include <QGuiApplication>
#include <QIcon>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace {

// The renditions under packaging/icons/, compiled in; the same files are
// installed into the hicolor theme.
constexpr std::array kIconSizes {FP_ICON_SIZES};

QIcon iconUpTo(int largest)
{
    QIcon icon;
    for (const int size : kIconSizes) {
        if (size <= largest)
            icon.addFile(QStringLiteral(":/icons/function-plots-%1.png").arg(size),
                         QSize(size, size));
    }
    return icon;
}

} // namespace

QIcon programIcon()
{
    return iconUpTo(std::numeric_limits<int>::max());
}

QIcon windowIcon(qreal devicePixelRatio)
{
    // Title bars, task bars and window switchers draw a window's icon at 16
    // to 64 pixels; launchers take the installed icon. Every rendition is
    // decoded at start-up and sent to the window system, so the large ones
    // would only slow the start.
    return iconUpTo(static_cast<int>(std::ceil(64 * std::max(devicePixelRatio, 1.0))));
}

void setApplicationIdentity()
{
    QCoreApplication::setApplicationName(QStringLiteral("function-plots"));
    // QSettings keeps what the program remembers (the charts' last save
    // folder and picture scale) in ~/.config/function-plots/function-plots.conf.
    QCoreApplication::setOrganizationName(QStringLiteral("function-plots"));
    QCoreApplication::setApplicationVersion(QStringLiteral(FP_VERSION));
    // The desktop entry's file name without ".desktop", which is also the
    // program's AppStream id.
    QGuiApplication::setDesktopFileName(QStringLiteral(FP_APP_ID));
    const auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
    QGuiApplication::setWindowIcon(windowIcon(app ? app->devicePixelRatio() : 1.0));
}
