// SPDX-FileCopyrightText: 2026 The function-plots developers
// SPDX-License-Identifier: MIT

#include "layout/ChartColors.h"

#include <cmath>

namespace fpchart::ChartColors {

QColor color(Name name, const QPalette &palette)
{
    switch (name) {
    case Name::clBtnFace:
        return palette.color(QPalette::Button);
    case Name::clBtnText:
        return palette.color(QPalette::ButtonText);
    case Name::clWindowText:
        return palette.color(QPalette::WindowText);
    case Name::clBtnHighlight:
        return palette.color(QPalette::Light);
    case Name::clBtnShadow:
        return palette.color(QPalette::Dark);
    case Name::clWhite:
        return QColor(Qt::white);
    case Name::clBlack:
        return QColor(Qt::black);
    case Name::clRed:
        return QColor(Qt::red);
    case Name::clGray:
        return QColor(128, 128, 128);
    case Name::clPaleYellow:
        return QColor(255, 255, 192);
    }
    // Reached only by a value outside the enum, which yields an invalid QColor; with no default
    // label, compilers can warn when a new name lacks a case.
    return {};
}

double lightness(const QColor &color)
{
    const QColor c = color.toRgb();
    // The weights add up to 1, so white gives 1; alpha is ignored.
    return 0.299 * c.redF() + 0.587 * c.greenF() + 0.114 * c.blueF();
}

QColor inkOn(const QColor &fill)
{
    // The chosen ink differs from the fill by at least 0.5, so readableOn()'s fallback always
    // meets kReadableContrast.
    return lightness(fill) >= 0.5 ? QColor(Qt::black) : QColor(Qt::white);
}

QColor readableOn(const QColor &preferred, const QColor &fill)
{
    if (std::abs(lightness(preferred) - lightness(fill)) >= kReadableContrast)
        return preferred;
    return inkOn(fill);
}

QColor gridOn(const QColor &surface)
{
    // clGray is fixed, so a default palette will do.
    const QColor gray = color(Name::clGray, QPalette());
    if (std::abs(lightness(gray) - lightness(surface)) >= 0.2)
        return gray;
    // Surfaces within 0.2 of the gray's 0.502 get here: (160, 160, 160) is 0.627, takes black ink
    // and yields (80, 80, 80).
    const QColor ink = inkOn(surface);
    const QColor s = surface.toRgb();
    return QColor((ink.red() + s.red()) / 2, (ink.green() + s.green()) / 2,
                  (ink.blue() + s.blue()) / 2);
}

} // namespace fpchart::ChartColors
