// SPDX-FileCopyrightText: 2026 The function-plots developers
// SPDX-License-Identifier: MIT

#include "paint/LineMapping.h"

#include "model/Points.h"

#include <QTransform>

#include <cmath>

namespace fpchart {

LineMapping lineMapping(const PlotView &view, const Points &points, const QTransform &t)
{
    LineMapping map;
    const QRectF &area = view.area;
    const LD kx = LD(area.width()) / (LD(view.x.max) - LD(view.x.min));
    const LD ky = LD(area.height()) / (LD(view.y.max) - LD(view.y.min));
    map.ax = LD(points.xMultiplier) * kx;
    map.bx = LD(area.left()) - LD(view.x.min) * kx;
    map.ay = -LD(points.yMultiplier) * ky;
    map.by = LD(area.top()) + LD(area.height()) + LD(view.y.min) * ky;
    map.axd = static_cast<double>(map.ax);
    map.bxd = static_cast<double>(map.bx);
    map.ayd = static_cast<double>(map.ay);
    map.byd = static_cast<double>(map.by);

    if (t.type() <= QTransform::TxScale && t.m11() != 0) {
        map.sx = t.m11();
        map.tx = t.dx();
        map.sy = t.m22();
        map.ty = t.dy();
    } else {
        map.sx = std::sqrt(std::abs(LD(t.determinant())));
        if (!(map.sx > 0) || !std::isfinite(map.sx))
            map.sx = 1;
        map.tx = 0;
    }
    return map;
}

} // namespace fpchart
