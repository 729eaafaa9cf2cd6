// SPDX-FileCopyrightText: 2026 The function-plots developers
// SPDX-License-Identifier: MIT

#pragma once

#include <cstddef>
#include <cstdint>

/// What one input made the chart fuzzer do. The corpus replay asserts on it,
/// so an input that is read but exercises nothing, or a fuzzer that stops
/// checking, is a failure rather than a silent pass.
struct ChartFuzzRun
{
    bool accepted = false; ///< the input held a configuration byte
    int operations = 0; ///< operations read and applied
    int quickChecks = 0; ///< point count and bounds checked against the model
    int layoutChecks = 0; ///< plot area and both axes checked
    int fullChecks = 0; ///< every stored point compared with the model
    int paints = 0; ///< renders of the whole chart into an image
};

/// Runs one input through the fuzzer's operations and checks, as
/// LLVMFuzzerTestOneInput does; a violated check aborts with a message.
ChartFuzzRun runChartFuzzInput(const std::uint8_t *data, std::size_t size);
