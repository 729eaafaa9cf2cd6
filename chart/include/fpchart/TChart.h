// SPDX-FileCopyrightText: 2026 The function-plots developers
// SPDX-License-Identifier: MIT

#pragma once

#include <fpchart/fpchart_export.h>

#include <QColor>
#include <QList>
#include <QStringList>
#include <QWidget>

#include <memory>

namespace fpchart {
class ChartInteraction;
struct ChartAccess;
} // namespace fpchart

class TChartAxis;
class TChartLegend;
class TChartTitle;
class TChartWall;
class TFastLineSeries;

/// A chart panel: a bevelled panel with a title, a legend, left and bottom
/// axes and an optional 3-D view with back, left and bottom walls, drawing
/// the line series attached to it. It may hold child widgets (captions).
///
/// Every setting is a property with a Designer-friendly flat name, so a .ui
/// file can declare a chart completely. A setter that changes a value
/// schedules one repaint and emits changed(); setting the current value
/// does nothing. The layout is computed once per change and cached.
class FPCHART_EXPORT TChart : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QColor color READ color WRITE setColor RESET resetColor NOTIFY changed)
    Q_PROPERTY(Bevel bevelOuter READ bevelOuter WRITE setBevelOuter NOTIFY changed)
    Q_PROPERTY(bool view3D READ view3D WRITE setView3D NOTIFY changed)
    Q_PROPERTY(int chart3DPercent READ chart3DPercent WRITE setChart3DPercent NOTIFY changed)
    Q_PROPERTY(int marginTop READ marginTop WRITE setMarginTop NOTIFY changed)
    Q_PROPERTY(bool titleVisible READ titleVisible WRITE setTitleVisible NOTIFY changed)
    Q_PROPERTY(QStringList titleText READ titleText WRITE setTitleText NOTIFY changed)
    Q_PROPERTY(bool legendVisible READ legendVisible WRITE setLegendVisible NOTIFY changed)
    Q_PROPERTY(int bottomAxisLabelsSeparation READ bottomAxisLabelsSeparation WRITE
                   setBottomAxisLabelsSeparation NOTIFY changed)
    Q_PROPERTY(QColor backWallBrushColor READ backWallBrushColor WRITE setBackWallBrushColor NOTIFY
                   changed)
    Q_PROPERTY(Qt::BrushStyle backWallBrushStyle READ backWallBrushStyle WRITE setBackWallBrushStyle
                   NOTIFY changed)
    Q_PROPERTY(QColor leftWallColor READ leftWallColor WRITE setLeftWallColor NOTIFY changed)
    Q_PROPERTY(
        bool leftWallPenVisible READ leftWallPenVisible WRITE setLeftWallPenVisible NOTIFY changed)

public:
    /// The edge of the panel: flat, sunk into its surroundings or standing
    /// out of them (the default).
    // Unscoped: Designer writes a value as "TChart::Lowered", which uic's
    // code would not compile for an enum class. Code may still write Bevel::.
    enum Bevel { None, Lowered, Raised };
    Q_ENUM(Bevel)

    /// A chart with its title, legend, axes and walls, and no series yet.
    explicit TChart(QWidget *parent = nullptr);
    ~TChart() override;

    /// The chart's parts, made with it and owned by it. They hold the
    /// settings that have no flat form here.
    ///@{
    TChartTitle *title() const;
    TChartLegend *legend() const;
    TChartAxis *leftAxis() const;
    TChartAxis *bottomAxis() const;
    TChartWall *backWall() const;
    TChartWall *leftWall() const;
    TChartWall *bottomWall() const;
    ///@}

    /// Readout, zoom, pan, keys and context menu of this chart.
    fpchart::ChartInteraction *interaction() const;

    /// The series drawn in this chart, in the order they were attached.
    QList<TFastLineSeries *> seriesList() const;

    /// The panel's colour. Invalid (the default) means the palette's button
    /// face, so that the panel follows a light or dark palette.
    ///@{
    QColor color() const;
    void setColor(const QColor &color);
    void resetColor();
    ///@}

    /// The panel's bevel, Raised by default.
    ///@{
    Bevel bevelOuter() const;
    void setBevelOuter(Bevel bevel);
    ///@}

    /// Whether the plot box is drawn with depth (the default). The 3-D view
    /// shows its left and bottom walls; without it the box is flat.
    ///@{
    bool view3D() const;
    void setView3D(bool on);
    ///@}

    /// The 3-D view's depth, 15 by default, in percent of the plot area.
    ///@{
    int chart3DPercent() const;
    void setChart3DPercent(int percent);
    ///@}

    /// The top margin, 4 by default. It is the distance from the top edge to
    /// the plot area, in percent of the height.
    ///@{
    int marginTop() const;
    void setMarginTop(int percent);
    ///@}

    /// Flat forms of the parts' settings, for Designer. A .ui file can set
    /// only the chart's own properties, so these stand for
    /// title()->isVisible() and text(), legend()->isVisible(),
    /// bottomAxis()->labelsSeparation(), backWall()->color() and
    /// brushStyle(), and leftWall()->color() and penVisible().
    ///@{
    bool titleVisible() const;
    void setTitleVisible(bool visible);
    QStringList titleText() const;
    void setTitleText(const QStringList &lines);
    bool legendVisible() const;
    void setLegendVisible(bool visible);
    int bottomAxisLabelsSeparation() const;
    void setBottomAxisLabelsSeparation(int percent);
    QColor backWallBrushColor() const;
    void setBackWallBrushColor(const QColor &color);
    Qt::BrushStyle backWallBrushStyle() const;
    void setBackWallBrushStyle(Qt::BrushStyle style);
    QColor leftWallColor() const;
    void setLeftWallColor(const QColor &color);
    bool leftWallPenVisible() const;
    void setLeftWallPenVisible(bool visible);
    ///@}

    /// The plot area (inside the axes, in front of the 3-D depth) for the
    /// current size and settings, in widget coordinates. Series are drawn
    /// into it and clipped to it.
    QRect plotRect() const;

    /// The back wall including its outline. Its top is the top margin plus
    /// the title band; with the 3-D view it lies up and right of plotRect()
    /// by the depth, otherwise it frames plotRect().
    QRect backWallRect() const;

    /// The legend box (without its shadow); empty when no legend is shown,
    /// as when the chart has no room for a plot.
    QRect legendRect() const;

    /// The 3-D depth in pixels (0 without the 3-D view).
    int depth3D() const;

    /// 400 by 250 pixels, and at least 120 by 90, so that layouts and
    /// Designer give a new chart room for a plot.
    ///@{
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    ///@}

Q_SIGNALS:
    /// A setting of the chart or of its title, legend, axes or walls changed.
    void changed();

protected:
    /// Paints the panel, the plot box, the series and, over them, the
    /// readout, the zoom box and the focus frame.
    void paintEvent(QPaintEvent *event) override;
    /// Lays the chart out anew for a new font, whose text sizes the layout
    /// depends on.
    void changeEvent(QEvent *event) override;

private:
    // Attaching is the chart's business: TFastLineSeries::setParentChart()
    // is defined with the chart, which keeps the list of its series.
    friend class TFastLineSeries;
    // The component's own way to the chart's layout and the rest of its
    // inside (see widget/TChart_p.h).
    friend struct fpchart::ChartAccess;
    void attachSeries(TFastLineSeries *series);
    void detachSeries(TFastLineSeries *series);
    void settingChanged();
    void invalidateLayout();

    struct Private;
    std::unique_ptr<Private> d;
};
