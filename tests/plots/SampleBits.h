// SPDX-FileCopyrightText: 2026 The function-plots developers
// SPDX-License-Identifier: MIT

#pragma once

#include "plots/SampleSets.h"

#include <bit>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// The 89 sample values as text, one point a line: set, index and the bit
// patterns of X and Y in hex. Plain C++, so the check also runs where there
// is no Qt, such as a cross-built target under an emulator.
namespace samplebits {

struct NamedSet
{
    const char *name;
    plots::SampleSet points;
};

inline std::string hex(double v)
{
    char text[24];
    std::snprintf(text, sizeof text, "%016llx",
                  static_cast<unsigned long long>(std::bit_cast<std::uint64_t>(v)));
    return text;
}

inline std::vector<std::string> lines(const std::vector<NamedSet> &sets)
{
    std::vector<std::string> out;
    for (const NamedSet &set : sets) {
        for (std::size_t k = 0; k < set.points.size(); ++k) {
            out.push_back(std::string(set.name) + ' ' + std::to_string(k) + ' '
                          + hex(set.points[k].X) + ' ' + hex(set.points[k].Y));
        }
    }
    return out;
}

} // namespace samplebits
