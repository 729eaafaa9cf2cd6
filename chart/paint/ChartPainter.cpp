// SPDX-FileCopyrightText: 2026 The function-plots developers
// SPDX-License-Identifier: MIT

#include "paint/ChartPainter.h"

#include "paint/LinePainter.h"
#include "paint/PixelCells.h"

#include <QPainter>

namespace fpchart {

namespace {

// The edges share their end cells. At the top right and bottom left corners the bottom and right
// lines are drawn later, so those two corners end up in bevelBottomRight.
void paintBevel(const PixelCells &cells, const QRect &all, const ChartStyle &style)
{
    if (!style.bevel)
        return;
    cells.line(all.topLeft(), all.topRight(), style.bevelTopLeft);
    cells.line(all.topLeft(), all.bottomLeft(), style.bevelTopLeft);
    cells.line(all.bottomLeft(), all.bottomRight(), style.bevelBottomRight);
    cells.line(all.topRight(), all.bottomRight(), style.bevelBottomRight);
}

// The 3-D box: the front plane is the plot; the axes run along its left and
// bottom edges, and the back wall lies up and right by the depth. Its
// corners, named once for the steps below.
struct Box
{
    // QRect's right() and bottom() are the last column and row inside it, so one more is just
    // outside. A plot at (50, 20), 200 wide and 100 high, gives xa 49, ya 120, xr 250 and yt 19.
    // With a depth of 10 the back wall's lower left corner is then (xa + dp, ya - dp), or (59,
    // 110).
    explicit Box(const ChartLayout &l)
        : dp(l.depth), xa(l.plot.left() - 1), ya(l.plot.bottom() + 1), xr(l.plot.right() + 1),
          yt(l.plot.top() - 1)
    {
    }

    int dp; // depth
    int xa; // left axis column
    int ya; // bottom axis row
    int xr; // column right of the plot
    int yt; // row above the plot
};

// Fills first, over the outline cells too, so no seam shows between a fill
// and its outline. The side walls are parallelograms with 45-degree edges:
// one run of cells per column (left) or row (bottom).
void paintWallFills(const PixelCells &cells, const ChartLayout &l, const Box &b,
                    const ChartStyle &style)
{
    if (style.back.fill.style() != Qt::NoBrush)
        cells.fill(l.back, style.back.fill);
    // The left wall rises from column xa and the bottom wall from row ya - 1, starting one column
    // further right, so their base runs share no cell. At depth 0 neither wall has an area to
    // fill.
    if (b.dp > 0 && style.left.fill.style() != Qt::NoBrush)
        cells.fillRising(QRect(QPoint(b.xa, b.yt), QPoint(b.xa, b.ya - 1)), b.dp, style.left.fill);
    if (b.dp > 0 && style.bottom.fill.style() != Qt::NoBrush)
        cells.fillRising(QRect(QPoint(b.xa + 1, b.ya - 1), QPoint(b.xr, b.ya - 1)), b.dp,
                         style.bottom.fill);
}

// Grid: on the back wall, continued across the left and bottom walls. A grid
// line right beside the box's outline would only thicken it.
void paintGrid(const PixelCells &cells, const ChartLayout &l, const Box &b, const ChartStyle &style)
{
    // A y label's line climbs the left wall at 45 degrees and goes on level along the back wall.
    // With xa 49, xr 250 and depth 10, a label at row 60 runs from (49, 60) to (59, 50), then
    // along row 50 from column 60 to 259, leaving column 260 to the outline. At depth 0 only the
    // level part is drawn, across the plot's own columns.
    for (const ChartLayout::Label &label : l.y.labels) {
        const int r = label.position;
        if (r <= l.plot.top() || r >= l.plot.bottom())
            continue;
        if (b.dp > 0)
            cells.line({b.xa, r}, {b.xa + b.dp, r - b.dp}, style.left.grid, true);
        cells.line({b.xa + b.dp + 1, r - b.dp}, {b.xr + b.dp - 1, r - b.dp}, style.back.grid, true);
    }
    for (const ChartLayout::Label &label : l.x.labels) {
        const int c = label.position;
        if (c <= l.plot.left() || c >= l.plot.right())
            continue;
        if (b.dp > 0)
            cells.line({c, b.ya}, {c + b.dp, b.ya - b.dp}, style.bottom.grid, true);
        // Stops one row short of the back wall's edge rows, yt - dp and ya - dp, at both ends.
        cells.line({c + b.dp, b.yt - b.dp + 1}, {c + b.dp, b.ya - b.dp - 1}, style.back.grid, true);
    }
}

// Runs after the grid, so that the outlines cover the ends of the grid lines. The walls' front
// edges are left to paintAxes(), which draws the axes along them.
void paintWallOutlines(const PixelCells &cells, const ChartLayout &l, const Box &b,
                       const ChartStyle &style)
{
    if (style.back.outlined)
        cells.outline(l.back, style.back.outline);
    if (b.dp > 0 && style.left.outlined) {
        cells.line({b.xa, b.yt}, {b.xa + b.dp, b.yt - b.dp}, style.left.outline);
        cells.line({b.xa + b.dp, b.yt - b.dp}, {b.xa + b.dp, b.ya - b.dp}, style.left.outline);
        cells.line({b.xa + b.dp, b.ya - b.dp}, {b.xa, b.ya}, style.left.outline);
    }
    // Two lines are enough: the slanted edge at the left is drawn with the left wall's outline,
    // and the front edge is the x axis.
    if (b.dp > 0 && style.bottom.outlined) {
        cells.line({b.xa + b.dp, b.ya - b.dp}, {b.xr + b.dp, b.ya - b.dp}, style.bottom.outline);
        cells.line({b.xr + b.dp, b.ya - b.dp}, {b.xr, b.ya}, style.bottom.outline);
    }
}

void paintAxes(const PixelCells &cells, const ChartLayout &l, const Box &b, const ChartStyle &style)
{
    cells.line({b.xa, b.yt}, {b.xa, b.ya}, style.panelText);
    cells.line({b.xa, b.ya}, {b.xr, b.ya}, style.panelText);
    // Ticks point outwards, starting in the cell next to the axis line. Labels at the plot's very
    // edges get one too, although paintGrid() draws no line for them.
    for (const ChartLayout::Label &label : l.y.labels)
        cells.line({b.xa - ChartMetrics::kTick, label.position}, {b.xa - 1, label.position},
                   style.panelText);
    for (const ChartLayout::Label &label : l.x.labels)
        cells.line({label.position, b.ya + 1}, {label.position, b.ya + ChartMetrics::kTick},
                   style.panelText);
}

// The order matters: each step paints over edge cells of the ones before, so the axes end up on
// top.
void paintBox(const PixelCells &cells, const ChartLayout &l, const ChartStyle &style)
{
    const Box box(l);
    paintWallFills(cells, l, box, style);
    paintGrid(cells, l, box, style);
    paintWallOutlines(cells, l, box, style);
    paintAxes(cells, l, box, style);
}

// Draws its texts in the font already set on the painter, so callers must set it first. The pen is
// left changed.
void paintLegendBox(QPainter &p, const PixelCells &cells, const ChartLayout &l,
                    const ChartStyle &style)
{
    if (l.legend.isNull())
        return;
    // The shadow goes first, so that the legend's fill covers it where the two overlap.
    cells.fill(l.legendShadow, style.legendShadow);
    cells.fill(l.legend, style.legendFill);
    cells.outline(l.legend, style.legendText);
    // Set once for all rows, so the fill and outline calls in the loop must leave the painter's
    // pen alone.
    p.setPen(style.legendText);
    for (const ChartLayout::LegendRow &row : l.legendRows) {
        cells.fill(row.swatch, row.color);
        cells.outline(row.swatch, style.legendText);
        cells.text(row.textBox, Qt::AlignLeft | Qt::AlignVCenter, row.text);
    }
}

void paintSeriesLines(QPainter &p, const ChartLayout &l, const QList<SeriesLine> &series)
{
    // Series, clipped to the plot area, all mapped through one view.
    const PlotView view = l.view();
    for (const SeriesLine &line : series) {
        // The clip is intersected, not replaced, so the caller's clip to the panel's inside still
        // holds. Restoring after each line keeps its painter state from reaching the next.
        p.save();
        p.setClipRect(l.plot, Qt::IntersectClip);
        paintLine(p, view, line.points, line.pen);
        p.restore();
    }
}

// The outline colour counts even where the wall is not outlined. Such a difference costs a
// repaint, but cannot leave wrong pixels in use.
bool sameWall(const ChartStyle::Wall &a, const ChartStyle::Wall &b)
{
    return a.fill == b.fill && a.outlined == b.outlined && a.outline == b.outline
        && a.grid == b.grid;
}

// What an axis paints: its ticks, grid lines and labels.
bool sameLabels(const ChartLayout::Axis &a, const ChartLayout::Axis &b)
{
    // Equal sizes are settled first, so that one index is valid for both lists.
    if (a.labels.size() != b.labels.size())
        return false;
    for (qsizetype i = 0; i < a.labels.size(); ++i) {
        const ChartLayout::Label &p = a.labels[i];
        const ChartLayout::Label &q = b.labels[i];
        if (p.position != q.position || p.box != q.box || p.text != q.text)
            return false;
    }
    return true;
}

} // namespace

namespace ChartPainter {

// Changes the painter's font, pen and clip without saving them, so a caller that needs its own
// back must save around the call. Without a plot, only the panel, bevel and title are painted.
void paintBackground(QPainter &p, const ChartLayout &l, const ChartStyle &style, bool withLegend,
                     TextCache *texts)
{
    PixelCells cells(p, texts);
    cells.fill(l.rect, style.panel);
    paintBevel(cells, l.rect, style);
    // Must come after the panel and bevel, which are painted out to l.rect.
    cells.clipTo(l.inner);
    p.setFont(style.font);

    p.setPen(style.panelText);
    for (const ChartLayout::TitleLine &line : l.titleLines)
        cells.text(line.box, Qt::AlignHCenter | Qt::AlignVCenter, line.text);

    if (!l.plot.isNull()) {
        paintBox(cells, l, style);
        p.setPen(style.panelText);
        for (const ChartLayout::Label &label : l.y.labels)
            cells.text(label.box, Qt::AlignRight | Qt::AlignVCenter, label.text);
        for (const ChartLayout::Label &label : l.x.labels)
            cells.text(label.box, Qt::AlignCenter, label.text);
        if (withLegend)
            paintLegendBox(p, cells, l, style);
    }
}

// Sets its own clip rather than counting on the one paintBackground() leaves, so it also works
// over a background put back from kept pixels.
void paintSeries(QPainter &p, const ChartLayout &l, const QList<SeriesLine> &series)
{
    if (l.plot.isNull() || series.isEmpty())
        return;
    p.save();
    p.setClipRect(l.inner);
    paintSeriesLines(p, l, series);
    p.restore();
}

void paintLegend(QPainter &p, const ChartLayout &l, const ChartStyle &style)
{
    if (l.plot.isNull() || l.legend.isNull())
        return;
    p.save();
    p.setClipRect(l.inner);
    // Needed here because paintLegendBox() takes the font from the painter, and no background need
    // have been painted with it before.
    p.setFont(style.font);
    paintLegendBox(p, PixelCells(p), l, style);
    p.restore();
}

bool legendClearOfSeries(const ChartLayout &l)
{
    // Series are clipped to the plot, so sharing no cell with it is enough. With the plot's last
    // column at 249, a legend starting at column 250 is clear, but a shadow reaching column 249 is
    // not.
    return l.legend.isNull()
        || (!l.legend.intersects(l.plot) && !l.legendShadow.intersects(l.plot));
}

// The legend's boxes, rows and colours are compared whether or not it is painted. Whether it is
// painted is not known here, so a caller that keeps pixels must compare that itself.
bool sameBackground(const ChartLayout &a, const ChartStyle &as, const ChartLayout &b,
                    const ChartStyle &bs)
{
    if (a.rect != b.rect || a.inner != b.inner || a.plot != b.plot || a.back != b.back
        || a.depth != b.depth || a.legend != b.legend || a.legendShadow != b.legendShadow
        || a.titleLines.size() != b.titleLines.size() || a.legendRows.size() != b.legendRows.size()
        || !sameLabels(a.x, b.x) || !sameLabels(a.y, b.y))
        return false;
    for (qsizetype i = 0; i < a.titleLines.size(); ++i) {
        if (a.titleLines[i].box != b.titleLines[i].box
            || a.titleLines[i].text != b.titleLines[i].text)
            return false;
    }
    for (qsizetype i = 0; i < a.legendRows.size(); ++i) {
        const ChartLayout::LegendRow &p = a.legendRows[i];
        const ChartLayout::LegendRow &q = b.legendRows[i];
        if (p.color != q.color || p.text != q.text || p.swatch != q.swatch
            || p.textBox != q.textBox)
            return false;
    }
    return as.font == bs.font && as.panel == bs.panel && as.panelText == bs.panelText
        && as.bevel == bs.bevel && as.bevelTopLeft == bs.bevelTopLeft
        && as.bevelBottomRight == bs.bevelBottomRight && sameWall(as.back, bs.back)
        && sameWall(as.left, bs.left) && sameWall(as.bottom, bs.bottom)
        && as.legendFill == bs.legendFill && as.legendText == bs.legendText
        && as.legendShadow == bs.legendShadow;
}

void paint(QPainter &p, const ChartLayout &l, const ChartStyle &style,
           const QList<SeriesLine> &series)
{
    // The legend lies over the series where the two meet.
    paintBackground(p, l, style, false);
    // The painter still has the clip and font from paintBackground(), so the helpers are called
    // directly instead of paintSeries() and paintLegend(), which would set them again.
    if (!l.plot.isNull()) {
        paintSeriesLines(p, l, series);
        paintLegendBox(p, PixelCells(p), l, style);
    }
}

} // namespace ChartPainter

} // namespace fpchart
