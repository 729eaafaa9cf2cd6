// SPDX-FileCopyrightText: 2026 The function-plots developers
// SPDX-License-Identifier: MIT

#pragma once

#include "plots/SampleSets.h"

// Independent reference for the sample sets: MPFR at a 64-bit significand
// emulates each extended-precision step, then rounds once to double.
namespace reference {

plots::SampleSet sinSamples();
plots::SampleSet sqrtSamples();
plots::SampleSet expSamples();

/// The double nearest to the exact decimal i * 0.29.
double nearestDecimalStep(int i);

} // namespace reference
