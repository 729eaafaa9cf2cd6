// SPDX-FileCopyrightText: 2026 The function-plots developers
// SPDX-License-Identifier: MIT

#include "paint/LineMapping.h"

#include "model/Points.h"

#include <fpchart/PlotView.h>

#include <QTransform>

namespace fpchart {

// Unpacks the view, the series' multipliers and the Qt transform into plain numbers; the inline
// overload does all the arithmetic.
LineMapping lineMapping(const PlotView &view, const Points &points, const QTransform &t)
{
    MappingInput in;
    in.left = view.area.left();
    in.top = view.area.top();
    in.width = view.area.width();
    in.height = view.area.height();
    in.x = view.x;
    in.y = view.y;
    in.xMultiplier = points.xMultiplier;
    in.yMultiplier = points.yMultiplier;
    // QTransform's types are ordered by complexity, so identity and pure translation pass too.
    in.scaleOnly = t.type() <= QTransform::TxScale;
    in.m11 = t.m11();
    in.m22 = t.m22();
    in.dx = t.dx();
    in.dy = t.dy();
    // Read only when the scale is unusable: a doubled quarter turn gives 4, hence sx = 2.
    in.determinant = t.determinant();
    return lineMapping(in);
}

} // namespace fpchart
