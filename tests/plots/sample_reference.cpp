// SPDX-FileCopyrightText: 2026 The function-plots developers
// SPDX-License-Identifier: MIT

// Writes the bit patterns of the MPFR reference's 89 sample values to the
// file named by its argument, for sample_check to compare against.
#include "MpfrReference.h"
#include "SampleBits.h"

#include <cstdio>

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: sample_reference OUTPUT\n");
        return 2;
    }
    std::FILE *out = std::fopen(argv[1], "w");
    if (out == nullptr) {
        std::perror(argv[1]);
        return 1;
    }
    bool ok = true;
    for (const std::string &line : samplebits::lines({{"sin", reference::sinSamples()},
                                                      {"sqrt", reference::sqrtSamples()},
                                                      {"exp", reference::expSamples()}}))
        ok = std::fprintf(out, "%s\n", line.c_str()) > 0 && ok;
    ok = std::fclose(out) == 0 && ok;
    if (!ok) {
        std::fprintf(stderr, "sample_reference: cannot write %s\n", argv[1]);
        std::remove(argv[1]);
        return 1;
    }
    return 0;
}
