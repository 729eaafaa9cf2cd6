// SPDX-FileCopyrightText: 2026 The function-plots developers
// SPDX-License-Identifier: MIT

#include "window/Form1Targets.h"

#include "window/Unit1.h"
#include <fpchart/TChart.h>
#include <fpchart/TChartAxis.h>
#include <fpchart/TChartTitle.h>
#include <fpchart/TFastLineSeries.h>

#include <QLabel>

#include <cstddef>

namespace {

// The id's numeric value is the array index, so ids must run from 0 to 2 in the order the
// constructor fills the arrays. at() throws std::out_of_range for any other value.
template<class Adapter, class Id> Adapter &pick(std::array<Adapter, 3> &adapters, Id id)
{
    return adapters.at(static_cast<std::size_t>(id));
}

} // namespace

QString fromUtf8(std::string_view text)
{
    // The view need not end in a null character, so its length is passed along.
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QColor seriesPointColour(std::uint32_t colour)
{
    // Tested before the mask below, which would turn this marker into an ordinary colour.
    if (colour == plots::kSeriesOwnColour)
        return {};
    // For example, 0x02FF0000 becomes 0xFF0000, an opaque red.
    return QColor::fromRgb(static_cast<QRgb>(colour & 0xFFFFFFu));
}

void ChartAdapter::setTitleVisible(bool visible)
{
    m_chart->title()->setVisible(visible);
}

void ChartAdapter::setBottomAxisLabelsSeparation(int percent)
{
    m_chart->bottomAxis()->setLabelsSeparation(percent);
}

void ChartAdapter::setMarginTop(int percent)
{
    m_chart->setMarginTop(percent);
}

void LabelAdapter::setCaption(std::string_view text)
{
    m_label->setText(fromUtf8(text));
}

void SeriesAdapter::clear()
{
    m_series->clear();
}

int SeriesAdapter::addXY(double x, double y, std::string_view label, std::uint32_t colour)
{
    return m_series->addXY(x, y, fromUtf8(label), seriesPointColour(colour));
}

void WindowAdapter::close()
{
    m_window->close();
}

// The adapters keep pointers to the form's components, so these must exist before this runs. The
// order in each list decides which component an id reaches.
Form1Targets::Form1Targets(TForm1 &form)
    : m_charts {ChartAdapter(*form.Chart1), ChartAdapter(*form.Chart2), ChartAdapter(*form.Chart3)},
      m_labels {LabelAdapter(*form.Label1), LabelAdapter(*form.Label2), LabelAdapter(*form.Label3)},
      m_series {SeriesAdapter(*form.Series1), SeriesAdapter(*form.Series2),
                SeriesAdapter(*form.Series3)},
      m_window(form)
{
}

// The reference points into this object's own array and is valid only as long as the object is.
plots::ChartTarget &Form1Targets::chart(plots::ChartId id)
{
    return pick(m_charts, id);
}

plots::LabelTarget &Form1Targets::label(plots::LabelId id)
{
    return pick(m_labels, id);
}

plots::SeriesTarget &Form1Targets::series(plots::SeriesId id)
{
    return pick(m_series, id);
}

plots::WindowTarget &Form1Targets::window()
{
    return m_window;
}
