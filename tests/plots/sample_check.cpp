// SPDX-FileCopyrightText: 2026 The function-plots developers
// SPDX-License-Identifier: MIT

// Compares the sample sets, bit for bit, with the reference patterns in the
// file named by its argument; prints each value that differs.
#include "SampleBits.h"

#include <cfloat>
#include <cstdio>
#include <fstream>
#include <string>

// Turns the three sample sets into text lines and compares them by position with the lines of the
// file, so set names, set order and line format must be those that sample_reference writes. The
// exit status is 0 for a full match, 1 for any difference and 2 for a wrong argument count or an
// unreadable file.
int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: sample_check REFERENCE\n");
        return 2;
    }
    std::ifstream file(argv[1]);
    if (!file) {
        std::fprintf(stderr, "sample_check: cannot read %s\n", argv[1]);
        return 2;
    }
    std::vector<std::string> expected;
    for (std::string line; std::getline(file, line);)
        expected.push_back(line);

    const std::vector<std::string> actual = samplebits::lines({{"sin", plots::SinSamples()},
                                                               {"sqrt", plots::SqrtSamples()},
                                                               {"exp", plots::ExpSamples()}});
    std::size_t same = 0;
    // Runs to the end of the longer list, so a missing or surplus line is printed against
    // "(none)".
    for (std::size_t k = 0; k < actual.size() || k < expected.size(); ++k) {
        const std::string a = k < actual.size() ? actual[k] : "(none)";
        const std::string e = k < expected.size() ? expected[k] : "(none)";
        if (a == e)
            ++same;
        else
            std::printf("differs: %s, expected %s\n", a.c_str(), e.c_str());
    }
    std::printf("sample_check: %zu of %zu points match the reference (long double here: "
                "%d-bit significand)\n",
                same, expected.size(), LDBL_MANT_DIG);
    // Both sizes matter: 89 matches out of 89 expected lines would still be wrong if there were 90
    // actual ones.
    return same == expected.size() && actual.size() == expected.size() ? 0 : 1;
}
