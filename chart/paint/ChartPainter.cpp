#include "paint/ChartPainter.h"

#include <fpchart/TFastLineSeries.h>

#include <QPainter>
#include <QTransform>

#include <cmath>

namespace {

/// Draws in logical pixel cells: each cell becomes the device pixels its
/// edges round to, so neighbouring cells tile without gaps or overlaps and a
/// one-pixel line is as wide as one logical pixel at any device pixel ratio.
class PixelCells
{
public:
    explicit PixelCells(QPainter &painter)
        : m_painter(painter), m_device(painter.deviceTransform()),
          m_snap(m_device.type() <= QTransform::TxScale)
    {
        if (m_snap)
            m_logical = m_device.inverted(&m_snap);
    }

    /// Fills the cells of \a cells.
    void fill(const QRect &cells, const QBrush &brush) const
    {
        if (cells.isEmpty())
            return;
        if (!m_snap) {
            m_painter.fillRect(cells, brush);
            return;
        }
        const QRectF device = m_device.mapRect(QRectF(cells));
        const QRectF snapped(QPointF(std::round(device.left()), std::round(device.top())),
                             QPointF(std::round(device.right()), std::round(device.bottom())));
        m_painter.fillRect(m_logical.mapRect(snapped), brush);
    }

    /// A line of cells from \a from to \a to, both included: horizontal,
    /// vertical or at 45 degrees. Dotted lines take every third cell,
    /// starting at \a from.
    void line(QPoint from, QPoint to, const QColor &color, bool dotted = false) const
    {
        const int dx = to.x() - from.x();
        const int dy = to.y() - from.y();
        const int steps = std::max(std::abs(dx), std::abs(dy));
        const int sx = dx > 0 ? 1 : (dx < 0 ? -1 : 0);
        const int sy = dy > 0 ? 1 : (dy < 0 ? -1 : 0);
        if (!dotted && (dx == 0 || dy == 0)) {
            fill(QRect(from, to).normalized(), color);
            return;
        }
        for (int i = 0; i <= steps; i += dotted ? 3 : 1)
            fill(QRect(from.x() + i * sx, from.y() + i * sy, 1, 1), color);
    }

    /// The one-pixel outline just inside \a rect.
    void outline(const QRect &rect, const QColor &color) const
    {
        line(rect.topLeft(), rect.topRight(), color);
        line(rect.topRight(), rect.bottomRight(), color);
        line(rect.bottomLeft(), rect.bottomRight(), color);
        line(rect.topLeft(), rect.bottomLeft(), color);
    }

private:
    QPainter &m_painter;
    QTransform m_device;
    QTransform m_logical;
    bool m_snap;
};

void paintBevel(const PixelCells &cells, const QRect &all, const ChartStyle &style)
{
    if (style.bevel == ChartStyle::Bevel::None)
        return;
    const bool raised = style.bevel == ChartStyle::Bevel::Raised;
    const QColor &topLeft = raised ? style.bevelLight : style.bevelDark;
    const QColor &bottomRight = raised ? style.bevelDark : style.bevelLight;
    cells.line(all.topLeft(), all.topRight(), topLeft);
    cells.line(all.topLeft(), all.bottomLeft(), topLeft);
    cells.line(all.bottomLeft(), all.bottomRight(), bottomRight);
    cells.line(all.topRight(), all.bottomRight(), bottomRight);
}

// The 3-D box: the front plane is the plot; the axes run along its left and
// bottom edges, and the back wall lies up and right by the depth.
void paintBox(const PixelCells &cells, const ChartLayout &l, const ChartStyle &style)
{
    const int dp = l.depth;
    const int xa = l.plot.left() - 1; // left axis column
    const int ya = l.plot.bottom() + 1; // bottom axis row
    const int xr = l.plot.right() + 1;
    const int yt = l.plot.top() - 1;

    // Fills first, over the outline cells too, so no seam shows between a
    // fill and its outline. The side walls are parallelograms with 45-degree
    // edges: one run of cells per column (left) or row (bottom).
    if (style.back.fill.style() != Qt::NoBrush)
        cells.fill(l.back, style.back.fill);
    if (dp > 0 && style.left.fill.style() != Qt::NoBrush) {
        for (int i = 0; i < dp; ++i)
            cells.fill(QRect(QPoint(xa + i, yt - i), QPoint(xa + i, ya - 1 - i)), style.left.fill);
    }
    if (dp > 0 && style.bottom.fill.style() != Qt::NoBrush) {
        for (int j = 1; j <= dp; ++j)
            cells.fill(QRect(QPoint(xa + j, ya - j), QPoint(xr + j - 1, ya - j)),
                       style.bottom.fill);
    }

    // Grid: on the back wall, continued across the left and bottom walls. A
    // grid line right beside the box's outline would only thicken it.
    for (const ChartLayout::Label &label : l.y.labels) {
        const int r = label.position;
        if (r <= l.plot.top() || r >= l.plot.bottom())
            continue;
        if (dp > 0)
            cells.line({xa, r}, {xa + dp, r - dp}, style.left.grid, true);
        cells.line({xa + dp + 1, r - dp}, {xr + dp - 1, r - dp}, style.back.grid, true);
    }
    for (const ChartLayout::Label &label : l.x.labels) {
        const int c = label.position;
        if (c <= l.plot.left() || c >= l.plot.right())
            continue;
        if (dp > 0)
            cells.line({c, ya}, {c + dp, ya - dp}, style.bottom.grid, true);
        cells.line({c + dp, yt - dp + 1}, {c + dp, ya - dp - 1}, style.back.grid, true);
    }

    if (style.back.outlined)
        cells.outline(l.back, style.back.outline);
    if (dp > 0 && style.left.outlined) {
        cells.line({xa, yt}, {xa + dp, yt - dp}, style.left.outline);
        cells.line({xa + dp, yt - dp}, {xa + dp, ya - dp}, style.left.outline);
        cells.line({xa + dp, ya - dp}, {xa, ya}, style.left.outline);
    }
    if (dp > 0 && style.bottom.outlined) {
        cells.line({xa + dp, ya - dp}, {xr + dp, ya - dp}, style.bottom.outline);
        cells.line({xr + dp, ya - dp}, {xr, ya}, style.bottom.outline);
    }

    // Axes and ticks.
    cells.line({xa, yt}, {xa, ya}, style.panelText);
    cells.line({xa, ya}, {xr, ya}, style.panelText);
    for (const ChartLayout::Label &label : l.y.labels)
        cells.line({xa - ChartMetrics::kTick, label.position}, {xa - 1, label.position},
                   style.panelText);
    for (const ChartLayout::Label &label : l.x.labels)
        cells.line({label.position, ya + 1}, {label.position, ya + ChartMetrics::kTick},
                   style.panelText);
}

void paintLegend(QPainter &p, const PixelCells &cells, const ChartLayout &l,
                 const ChartStyle &style)
{
    if (l.legend.isNull())
        return;
    cells.fill(l.legendShadow, style.legendShadow);
    cells.fill(l.legend, style.legendFill);
    cells.outline(l.legend, style.legendText);
    p.setPen(style.legendText);
    for (const ChartLayout::LegendRow &row : l.legendRows) {
        cells.fill(row.swatch, row.color);
        cells.outline(row.swatch, style.legendText);
        p.drawText(row.textBox, Qt::AlignLeft | Qt::AlignVCenter, row.text);
    }
}

} // namespace

namespace ChartPainter {

void paint(QPainter &p, const ChartLayout &l, const ChartStyle &style,
           const QList<const TFastLineSeries *> &series)
{
    const PixelCells cells(p);
    cells.fill(l.rect, style.panel);
    paintBevel(cells, l.rect, style);
    p.setClipRect(l.inner);
    p.setFont(style.font);

    p.setPen(style.panelText);
    for (const ChartLayout::TitleLine &line : l.titleLines)
        p.drawText(line.box, Qt::AlignHCenter | Qt::AlignVCenter, line.text);

    if (!l.plot.isNull()) {
        paintBox(cells, l, style);
        p.setPen(style.panelText);
        for (const ChartLayout::Label &label : l.y.labels)
            p.drawText(label.box, Qt::AlignRight | Qt::AlignVCenter, label.text);
        for (const ChartLayout::Label &label : l.x.labels)
            p.drawText(label.box, Qt::AlignCenter, label.text);

        // Series, clipped to the plot area, all mapped through one view.
        const PlotView view = l.view();
        for (const TFastLineSeries *s : series) {
            p.save();
            p.setClipRect(l.plot, Qt::IntersectClip);
            s->draw(p, view);
            p.restore();
        }
        paintLegend(p, cells, l, style);
    }
}

} // namespace ChartPainter
