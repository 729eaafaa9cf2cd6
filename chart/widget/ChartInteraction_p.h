// SPDX-FileCopyrightText: 2026 The function-plots developers
// SPDX-License-Identifier: MIT

#pragma once

// The component's own way into a chart's interaction: not part of its API.

namespace fpchart {

class ChartInteraction;
class ViewHistory;

struct InteractionAccess
{
    /// The views the user went through by zooming and panning.
    static const ViewHistory &history(const ChartInteraction &interaction);
};

} // namespace fpchart
