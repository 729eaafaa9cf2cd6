// SPDX-FileCopyrightText: 2026 The function-plots developers
// SPDX-License-Identifier: MIT

#pragma once

#include "plots/PlotTargets.h"
#include "plots/SampleSets.h"

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// A test double for the main window: every operation is appended to one
// shared log, and the series keep their points so the final state can be
// compared.
class RecordingForm : public plots::FormTargets
{
public:
    // The arguments of one addXY call. The label is an owned copy, because the call passes only a
    // view. Equality is exact on both coordinates, unlike a QCOMPARE of doubles.
    struct Point
    {
        double x;
        double y;
        std::string label;
        std::uint32_t colour;
        bool operator==(const Point &) const = default;
    };

    struct Chart : plots::ChartTarget
    {
        Chart(std::vector<std::string> &sink, std::string id) : log(sink), name(std::move(id)) { }
        void setTitleVisible(bool visible) override
        {
            titleVisible = visible;
            log.push_back(name + ".title.visible=" + (visible ? "true" : "false"));
        }
        void setBottomAxisLabelsSeparation(int percent) override
        {
            labelsSeparation = percent;
            log.push_back(name + ".bottomAxis.labelsSeparation=" + std::to_string(percent));
        }
        void setMarginTop(int percent) override
        {
            marginTop = percent;
            log.push_back(name + ".marginTop=" + std::to_string(percent));
        }
        // Compares the three settings only. The name is left out, so charts with different names
        // can be equal, and log is a reference, for which a defaulted comparison would be deleted.
        bool operator==(const Chart &o) const
        {
            return titleVisible == o.titleVisible && labelsSeparation == o.labelsSeparation
                && marginTop == o.marginTop;
        }

        std::vector<std::string> &log;
        std::string name;
        // The starting values differ from the false, 20 and 10 that the tests expect a plot
        // command to write, so a setter that was never called shows in the final state.
        bool titleVisible = true;
        int labelsSeparation = 10;
        int marginTop = 4;
    };

    struct Label : plots::LabelTarget
    {
        Label(std::vector<std::string> &sink, std::string id, std::string text)
            : log(sink), name(std::move(id)), caption(std::move(text))
        {
        }
        void setCaption(std::string_view text) override
        {
            // Copies the text, so the caption stays valid after the caller's view ends.
            caption = text;
            log.push_back(name + ".caption=" + caption);
        }

        std::vector<std::string> &log;
        std::string name;
        std::string caption;
    };

    struct Series : plots::SeriesTarget
    {
        Series(std::vector<std::string> &sink, std::string id) : log(sink), name(std::move(id)) { }
        void clear() override
        {
            points.clear();
            log.push_back(name + ".clear");
        }
        // Returns the index of the new point, which is 0 for the first one after clear(). The log
        // entry leaves out the values: the log shows the order and number of calls, and points
        // holds what was passed.
        int addXY(double x, double y, std::string_view label, std::uint32_t colour) override
        {
            points.push_back({x, y, std::string(label), colour});
            log.push_back(name + ".addXY");
            return static_cast<int>(points.size()) - 1;
        }

        std::vector<std::string> &log;
        std::string name;
        std::vector<Point> points;
    };

    struct Window : plots::WindowTarget
    {
        explicit Window(std::vector<std::string> &sink) : log(sink) { }
        void close() override { log.push_back("Form1.close"); }

        std::vector<std::string> &log;
    };

    RecordingForm() = default;
    // The parts hold references to this object's log, so a copied form would go on writing to the
    // log of the form it came from.
    RecordingForm(const RecordingForm &) = delete;
    RecordingForm &operator=(const RecordingForm &) = delete;

    plots::ChartTarget &chart(plots::ChartId id) override
    {
        // The id's numeric value is the array index, here and in the two functions below; at()
        // throws std::out_of_range for a value outside 0 to 2.
        return charts.at(static_cast<std::size_t>(id));
    }
    plots::LabelTarget &label(plots::LabelId id) override
    {
        return labels.at(static_cast<std::size_t>(id));
    }
    plots::SeriesTarget &series(plots::SeriesId id) override
    {
        return seriesSet.at(static_cast<std::size_t>(id));
    }
    plots::WindowTarget &window() override { return form; }

    // Declared before the parts, so it is constructed before they take a reference to it and
    // destroyed after them. One log for all parts is what makes the order of calls across charts,
    // labels and series visible.
    std::vector<std::string> log;
    std::array<Chart, 3> charts {Chart(log, "Chart1"), Chart(log, "Chart2"), Chart(log, "Chart3")};
    // The labels start with their own names, a text no command writes, so
    // what a command leaves in them is what it wrote.
    std::array<Label, 3> labels {Label(log, "Label1", "Label1"), Label(log, "Label2", "Label2"),
                                 Label(log, "Label3", "Label3")};
    std::array<Series, 3> seriesSet {Series(log, "Series1"), Series(log, "Series2"),
                                     Series(log, "Series3")};
    Window form {log};
};
