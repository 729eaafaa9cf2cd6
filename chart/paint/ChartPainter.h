#pragma once

#include "layout/ChartLayout.h"

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QList>

class QPainter;
class TFastLineSeries;

/// The colours and font a chart is painted with, each already chosen for
/// the fill it is drawn on (see ChartColors).
struct ChartStyle
{
    enum class Bevel { None, Lowered, Raised };
    struct Wall
    {
        QBrush fill; // Qt::NoBrush: clear, the panel shows through
        bool outlined = true;
        QColor outline;
        QColor grid; // grid lines across this wall
    };

    QFont font;
    QColor panel;
    QColor panelText; // title, axes, ticks and labels
    Bevel bevel = Bevel::Raised;
    QColor bevelLight;
    QColor bevelDark;
    Wall back;
    Wall left;
    Wall bottom;
    QColor legendFill;
    QColor legendText; // text, outline and swatch outlines
    QColor legendShadow;
};

/// Paints a laid-out chart. It decides nothing: every position comes from
/// the layout and every colour from the style.
///
/// Lines one pixel wide are drawn as pixel cells snapped to the device's
/// pixel grid, so they stay one logical pixel wide and crisp at any device
/// pixel ratio (two device pixels at ratio 2, one or two at 1.25 and 1.5).
namespace ChartPainter {

void paint(QPainter &painter, const ChartLayout &layout, const ChartStyle &style,
           const QList<const TFastLineSeries *> &series);

} // namespace ChartPainter
