// SPDX-FileCopyrightText: 2026 The function-plots developers
// SPDX-License-Identifier: MIT

#pragma once

#include <fpchart/Range.h>

#include <cstddef>
#include <deque>
#include <optional>

namespace fpchart {

/// One step of a view's history: the range each axis showed, or none where
/// the axis followed the data (as after a reset).
struct ViewStep
{
    std::optional<Range> x;
    std::optional<Range> y;

    friend bool operator==(const ViewStep &, const ViewStep &) = default;
};

/// The views a user went through by zooming and panning, to step back and
/// forward through them as plotting toolbars do. Plain values, no widgets.
class ViewHistory
{
public:
    /// Steps kept; older ones are forgotten.
    static constexpr std::size_t kDepth = 100;

    /// A change of the view from \a from to \a to. \a to becomes the current
    /// step, and the steps ahead of the one before it are forgotten. \a from
    /// is recorded first where it is not the current step (at the start, or
    /// after the view was changed by other means). A "change" that leaves
    /// the view as it was records nothing.
    void record(const ViewStep &from, const ViewStep &to);

    bool canGoBack() const;
    bool canGoForward() const;
    /// Makes the step before the current one current and returns it;
    /// nothing at the first step.
    std::optional<ViewStep> back();
    /// Makes the step after the current one current and returns it;
    /// nothing at the last step.
    std::optional<ViewStep> forward();

    /// The same, from the view \a shown: where that is not the current step
    /// (the view was changed by other means since), it becomes one first,
    /// with nothing ahead of it. So a step back always returns to the view
    /// before the one on screen.
    bool canGoBack(const ViewStep &shown) const;
    bool canGoForward(const ViewStep &shown) const;
    std::optional<ViewStep> back(const ViewStep &shown);
    std::optional<ViewStep> forward(const ViewStep &shown);

    /// The current step; nothing before the first change.
    std::optional<ViewStep> current() const;
    std::size_t size() const { return m_steps.size(); }
    void clear();

private:
    void push(const ViewStep &step);
    /// Makes \a shown the current step where it is not.
    void follow(const ViewStep &shown);

    std::deque<ViewStep> m_steps;
    std::size_t m_current = 0; // index into m_steps, when there are steps
};

} // namespace fpchart
