// SPDX-FileCopyrightText: 2026 The function-plots developers
// SPDX-License-Identifier: MIT

#include "designer/TChartPlugin.h"

#include <fpchart/TChart.h>

#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QPolygonF>

#include <cmath>
#include <numbers>

namespace {

// The widget box icon: a white plot box with axes and a red curve, drawn at
// each size the widget box and the object inspector ask for, so it is crisp
// without an image file.
QPixmap chartPixmap(int size)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // The icon is laid out on a grid of 16 units. At size 32 a unit is 2 pixels, so the box starts
    // at (5, 3) and measures 24 by 22.
    const double unit = size / 16.0;
    const QRectF box(2.5 * unit, 1.5 * unit, 12 * unit, 11 * unit);
    painter.setPen(QPen(QColor(64, 64, 64), unit));
    painter.setBrush(Qt::white);
    painter.drawRect(box);
    painter.drawLine(QPointF(box.left(), box.bottom() + 1.5 * unit),
                     QPointF(box.right(), box.bottom() + 1.5 * unit));
    QPolygonF curve;
    // Thirteen points make one full sine wave across the box. Y grows downwards, hence the minus:
    // at i = 3 the sine is 1 and the point lies 35 % of the height above the centre.
    for (int i = 0; i <= 12; ++i) {
        const double t = i / 12.0;
        curve << QPointF(box.left() + t * box.width(),
                         box.center().y()
                             - std::sin(t * 2 * std::numbers::pi) * box.height() * 0.35);
    }
    painter.setPen(QPen(Qt::red, 1.25 * unit));
    painter.setBrush(Qt::NoBrush);
    painter.drawPolyline(curve);
    return pixmap;
}

} // namespace

TChartPlugin::TChartPlugin(QObject *parent) : QObject(parent)
{
}

QString TChartPlugin::name() const
{
    return QStringLiteral("TChart");
}

QString TChartPlugin::group() const
{
    return QStringLiteral("Charts");
}

QString TChartPlugin::toolTip() const
{
    return QStringLiteral("Chart panel with title, legend, axes and 3-D walls");
}

QString TChartPlugin::whatsThis() const
{
    return QStringLiteral(
        "A bevelled chart panel that draws its line series between a left and a bottom axis, "
        "with a title, a legend and an optional 3-D view. Captions and other widgets can be "
        "placed inside it.");
}

QString TChartPlugin::includeFile() const
{
    return QStringLiteral("fpchart/TChart.h");
}

QIcon TChartPlugin::icon() const
{
    QIcon icon;
    // Each size is drawn afresh, not scaled from another.
    for (int size : {16, 22, 32, 48, 64})
        icon.addPixmap(chartPixmap(size));
    return icon;
}

// Lets Designer drop widgets into a chart. Keep it in step with the container entry in domXml().
bool TChartPlugin::isContainer() const
{
    return true;
}

// The XML Designer starts a new chart from. Its class and header repeat name() and includeFile(),
// so a change to one must be made in the other as well.
QString TChartPlugin::domXml() const
{
    // A new chart gets the size of the component's own size hint.
    return QStringLiteral(R"(<ui language="c++">
 <widget class="TChart" name="Chart">
  <property name="geometry">
   <rect>
    <x>0</x>
    <y>0</y>
    <width>400</width>
    <height>250</height>
   </rect>
  </property>
 </widget>
 <customwidgets>
  <customwidget>
   <class>TChart</class>
   <extends>QWidget</extends>
   <header>fpchart/TChart.h</header>
   <container>1</container>
  </customwidget>
 </customwidgets>
</ui>
)");
}

// The parent, if there is one, owns the new chart in the usual way of Qt.
QWidget *TChartPlugin::createWidget(QWidget *parent)
{
    return new TChart(parent);
}

bool TChartPlugin::isInitialized() const
{
    return m_initialized;
}

// Nothing is registered with Designer's core; the call is only remembered, for isInitialized().
void TChartPlugin::initialize(QDesignerFormEditorInterface * /*core*/)
{
    m_initialized = true;
}
