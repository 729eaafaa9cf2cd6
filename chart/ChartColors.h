#pragma once

#include <QColor>
#include <QPalette>

/// The named colours a chart layout may use, and what each means here. The
/// system colours follow the widget's palette, so a chart matches its style.
namespace ChartColors {

enum class Name {
    clBtnFace, // face of buttons and panels
    clWindowText, // text on a window
    clWhite,
    clRed,
};

inline QColor color(Name name, const QPalette &palette)
{
    switch (name) {
    case Name::clBtnFace:
        return palette.color(QPalette::Button);
    case Name::clWindowText:
        return palette.color(QPalette::WindowText);
    case Name::clWhite:
        return QColor(Qt::white);
    case Name::clRed:
        return QColor(Qt::red);
    }
    return {};
}

} // namespace ChartColors
