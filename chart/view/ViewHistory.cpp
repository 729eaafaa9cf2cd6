// SPDX-FileCopyrightText: 2026 The function-plots developers
// SPDX-License-Identifier: MIT

#include "view/ViewHistory.h"

namespace fpchart {

// Keeps a bounded list of views with an index to the current one, which stepping back and forward
// moves without changing the list. New views enter through push(), which cuts off the steps ahead
// first. The overloads taking the shown view call follow() before they step, so a view changed
// elsewhere joins the list first.
void ViewHistory::record(const ViewStep &from, const ViewStep &to)
{
    if (to == from)
        return;
    const std::optional<ViewStep> now = current();
    if (!now || *now != from)
        push(from);
    push(to);
}

void ViewHistory::push(const ViewStep &step)
{
    if (!m_steps.empty()) {
        // Repeating the current step returns before the erase, so the steps ahead survive.
        if (m_steps[m_current] == step)
            return;
        // With steps A, B, C and B current, pushing D leaves A, B, D.
        m_steps.erase(m_steps.begin() + static_cast<std::ptrdiff_t>(m_current) + 1, m_steps.end());
    }
    m_steps.push_back(step);
    if (m_steps.size() > kDepth)
        m_steps.pop_front();
    // Set after the trim, as dropping the oldest step shifts the indices: the 101st step ends up
    // at 99.
    m_current = m_steps.size() - 1;
}

bool ViewHistory::canGoBack() const
{
    return !m_steps.empty() && m_current > 0;
}

bool ViewHistory::canGoForward() const
{
    return !m_steps.empty() && m_current + 1 < m_steps.size();
}

std::optional<ViewStep> ViewHistory::back()
{
    if (!canGoBack())
        return std::nullopt;
    return m_steps[--m_current];
}

std::optional<ViewStep> ViewHistory::forward()
{
    if (!canGoForward())
        return std::nullopt;
    return m_steps[++m_current];
}

void ViewHistory::follow(const ViewStep &shown)
{
    if (!m_steps.empty() && m_steps[m_current] != shown)
        push(shown);
}

bool ViewHistory::canGoBack(const ViewStep &shown) const
{
    // A differing view can go back even from index 0, since follow() would append it after the
    // current step.
    return !m_steps.empty() && (m_steps[m_current] != shown || m_current > 0);
}

bool ViewHistory::canGoForward(const ViewStep &shown) const
{
    return !m_steps.empty() && m_steps[m_current] == shown && m_current + 1 < m_steps.size();
}

std::optional<ViewStep> ViewHistory::back(const ViewStep &shown)
{
    follow(shown);
    return back();
}

std::optional<ViewStep> ViewHistory::forward(const ViewStep &shown)
{
    // If this appends a step, nothing is left ahead and forward() returns nothing.
    follow(shown);
    return forward();
}

std::optional<ViewStep> ViewHistory::current() const
{
    if (m_steps.empty())
        return std::nullopt;
    return m_steps[m_current];
}

void ViewHistory::clear()
{
    m_steps.clear();
    m_current = 0;
}

} // namespace fpchart
