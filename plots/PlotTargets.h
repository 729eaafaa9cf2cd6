// SPDX-FileCopyrightText: 2026 The function-plots developers
// SPDX-License-Identifier: MIT

#pragma once

#include <cstdint>
#include <string_view>

namespace plots {

/// The chart settings a plot command changes.
class ChartTarget
{
public:
    virtual ~ChartTarget() = default;

    virtual void setTitleVisible(bool visible) = 0;
    /// Minimum gap between bottom-axis labels, in percent of the label size.
    virtual void setBottomAxisLabelsSeparation(int percent) = 0;
    /// Distance from the chart's top edge to its plot area, in percent of its height.
    virtual void setMarginTop(int percent) = 0;

protected:
    ChartTarget() = default;
    ChartTarget(const ChartTarget &) = default;
    ChartTarget &operator=(const ChartTarget &) = default;
};

/// A static caption.
class LabelTarget
{
public:
    virtual ~LabelTarget() = default;

    /// \a text is UTF-8.
    virtual void setCaption(std::string_view text) = 0;

protected:
    LabelTarget() = default;
    LabelTarget(const LabelTarget &) = default;
    LabelTarget &operator=(const LabelTarget &) = default;
};

/// Colour value for SeriesTarget::addXY: draw the point in the series' own
/// colour. Any other value is an RGB colour written 0xRRGGBB.
inline constexpr std::uint32_t kSeriesOwnColour = 0x20000000;

/// A line series: points kept in ascending X and joined by one line.
class SeriesTarget
{
public:
    virtual ~SeriesTarget() = default;

    virtual void clear() = 0;
    /// Adds a point and returns its position in the series. \a label is UTF-8.
    virtual int addXY(double x, double y, std::string_view label, std::uint32_t colour) = 0;

protected:
    SeriesTarget() = default;
    SeriesTarget(const SeriesTarget &) = default;
    SeriesTarget &operator=(const SeriesTarget &) = default;
};

/// The main window, as far as the exit command is concerned.
class WindowTarget
{
public:
    virtual ~WindowTarget() = default;

    virtual void close() = 0;

protected:
    WindowTarget() = default;
    WindowTarget(const WindowTarget &) = default;
    WindowTarget &operator=(const WindowTarget &) = default;
};

enum class ChartId { Chart1, Chart2, Chart3 };
enum class LabelId { Label1, Label2, Label3 };
enum class SeriesId { Series1, Series2, Series3 };

/// The main window's components, looked up by name.
class FormTargets
{
public:
    virtual ~FormTargets() = default;

    virtual ChartTarget &chart(ChartId id) = 0;
    virtual LabelTarget &label(LabelId id) = 0;
    virtual SeriesTarget &series(SeriesId id) = 0;
    virtual WindowTarget &window() = 0;

protected:
    FormTargets() = default;
    FormTargets(const FormTargets &) = default;
    FormTargets &operator=(const FormTargets &) = default;
};

} // namespace plots
