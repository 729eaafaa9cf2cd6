// SPDX-FileCopyrightText: 2026 The function-plots developers
// SPDX-License-Identifier: MIT

// The chart's arithmetic that must not depend on the platform, as text, to
// compare one build with another:
//
//   portable_check write FILE   writes it (a build with native x87 long double)
//   portable_check check FILE   compares its own with FILE's, line by line
//
// A build on the software extended format (forced on x86, with a 64-bit
// long double, with clang and libc++, or for aarch64 under emulation) must
// give every line as the native one does: the arithmetic on operands of all
// sizes, the mappings of the column-edge table and other views, where each
// device column's points end, and the extremes of runs of values, which x86
// reads with SSE2 and other processors with a plain loop. Plain C++ (the
// parts of the chart that need no Qt), so it builds for any target.

#include "../X87Bits.h"

#include "model/MinMaxPyramid.h"
#include "paint/ColumnEdges.h"
#include "paint/LineMapping.h"

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <limits>
#include <string>
#include <vector>

using namespace fpchart;
using Kind = ExtendedFloat::Kind;
using Parts = ExtendedFloat::Parts;

namespace {

constexpr std::uint64_t kTop = std::uint64_t(1) << 63;

#if FPCHART_NATIVE_EXTENDED
Parts partsOf(LD v)
{
    return x87Parts(v);
}
LD fromParts(const Parts &p)
{
    return x87Value(p);
}
#else
Parts partsOf(const LD &v)
{
    return v.parts();
}
LD fromParts(const Parts &p)
{
    return ExtendedFloat::fromParts(p);
}
#endif

std::string text(const Parts &p)
{
    char buffer[64];
    switch (p.kind) {
    case Kind::Zero:
        return p.negative ? "-0" : "+0";
    case Kind::Infinite:
        return p.negative ? "-inf" : "+inf";
    case Kind::NaN:
        return "nan"; // every NaN is the same
    case Kind::Finite:
        break;
    }
    std::snprintf(buffer, sizeof buffer, "%c%016" PRIx64 "p%d", p.negative ? '-' : '+',
                  p.significand, p.exponent);
    return buffer;
}

std::string text(const LD &v)
{
    return text(partsOf(v));
}

std::string text(double d)
{
    if (std::isnan(d))
        return "nan";
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%016" PRIx64, std::bit_cast<std::uint64_t>(d));
    return buffer;
}

/// FNV-1a over the results of a row, so that one line stands for many.
struct Digest
{
    std::uint64_t h = 0xcbf29ce484222325u;
    void add(const std::string &s)
    {
        for (const char c : s) {
            h ^= static_cast<unsigned char>(c);
            h *= 0x100000001b3u;
        }
        h ^= 0xff;
        h *= 0x100000001b3u;
    }
    std::string text() const
    {
        char buffer[24];
        std::snprintf(buffer, sizeof buffer, "%016" PRIx64, h);
        return buffer;
    }
};

/// Deterministic bits, the same on every platform.
struct Bits
{
    std::uint64_t state = 0x243f6a8885a308d3u;
    std::uint64_t operator()()
    {
        state = state * 6364136223846793005u + 1442695040888963407u;
        std::uint64_t z = state;
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9u;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebu;
        return z ^ (z >> 31);
    }
};

/// Operands made from bits alone: doubles of every kind, and full
/// significands at exponents up to the ends of the normal range.
std::vector<LD> operands()
{
    const double specials[] = {0.0,
                               -0.0,
                               1,
                               -1,
                               0.5,
                               3,
                               0.1,
                               9.9,
                               99,
                               -2.5,
                               1e308,
                               std::numeric_limits<double>::max(),
                               std::numeric_limits<double>::min(),
                               -std::numeric_limits<double>::denorm_min(),
                               std::numeric_limits<double>::infinity(),
                               -std::numeric_limits<double>::infinity(),
                               std::numeric_limits<double>::quiet_NaN(),
                               0x1p62,
                               1 + 0x1p-52};
    std::vector<LD> v;
    for (const double d : specials)
        v.push_back(LD(d));
    Bits bits;
    for (int i = 0; i < 24; ++i) {
        const double d = std::bit_cast<double>(bits());
        if (std::isfinite(d))
            v.push_back(LD(d));
    }
    for (int i = 0; i < 60; ++i) {
        Parts p {Kind::Finite, (bits() & 1) != 0, 0, bits() | kTop};
        const auto r = static_cast<int>(bits() % 1000);
        switch (i % 4) {
        case 0:
            p.exponent = r % 140 - 70;
            break;
        case 1:
            p.exponent = r * 5 - 2500;
            break;
        case 2:
            p.exponent = ExtendedFloat::kMaxExponent - r % 40;
            break;
        default:
            p.exponent = ExtendedFloat::kMinExponent + r % 40;
            break;
        }
        v.push_back(fromParts(p));
    }
    // Just above and below one and a half, with bits far below the others'.
    for (const int s : {0, 63, 64, 65, 66, 100, 128})
        v.push_back(fromParts({Kind::Finite, false, -s, kTop | (kTop >> 1) | 1}));
    return v;
}

void arithmetic(std::vector<std::string> &out)
{
    const std::vector<LD> v = operands();
    for (std::size_t i = 0; i < v.size(); ++i) {
        Digest sum, difference, product, quotient, order;
        for (std::size_t j = 0; j < v.size(); ++j) {
            sum.add(text(v[i] + v[j]));
            difference.add(text(v[i] - v[j]));
            product.add(text(v[i] * v[j]));
            quotient.add(text(v[i] / v[j]));
            order.add(std::string {char('0' + (v[i] < v[j])), char('0' + (v[i] == v[j])),
                                   char('0' + (v[i] <= v[j]))});
        }
        const std::string a = text(v[i]);
        out.push_back("+ " + a + " " + sum.text());
        out.push_back("- " + a + " " + difference.text());
        out.push_back("* " + a + " " + product.text());
        out.push_back("/ " + a + " " + quotient.text());
        out.push_back("< " + a + " " + order.text());
        const LD magnitude = ld::abs(v[i]);
        std::string unary = "f " + a + " " + text(ld::sqrt(magnitude)) + " " + text(ld::floor(v[i]))
            + " " + text(ld::ceil(v[i])) + " " + text(static_cast<double>(v[i]));
        if (ld::isfinite(v[i]) && magnitude < LD(0x1p62))
            unary += " " + std::to_string(static_cast<long long>(v[i]));
        out.push_back(unary);
    }
}

/// The views of the column-edge table and others: device pixel ratios with
/// fractional offsets, a mirrored device, a rotated one, huge and denormal
/// ranges, and a range so narrow that columns are a few doubles wide.
std::vector<MappingInput> mappings()
{
    std::vector<MappingInput> m;
    MappingInput table; // the widget test's column-edge table
    table.left = 0.5;
    table.top = 0.5;
    table.width = 99;
    table.height = 60;
    table.x = {0.1, 9.9};
    table.y = {0, 1};
    for (const double multiplier : {1.0, -1.0}) {
        MappingInput in = table;
        in.xMultiplier = multiplier;
        if (multiplier < 0)
            in.x = {-9.9, -0.1};
        m.push_back(in);
        for (const double ratio : {1.25, 1.5, 2.0}) {
            in.m11 = in.m22 = ratio;
            in.dx = 0.3 * ratio;
            in.dy = 0.7 * ratio;
            m.push_back(in);
        }
    }
    MappingInput mirrored = table;
    mirrored.m11 = -1;
    mirrored.dx = 100;
    m.push_back(mirrored);
    MappingInput rotated = table;
    rotated.scaleOnly = false;
    rotated.determinant = 2;
    m.push_back(rotated);
    MappingInput lod = table; // the level-of-detail tests' wide plot
    lod.left = 10.5;
    lod.top = 8.5;
    lod.width = 299;
    lod.height = 183;
    lod.x = {40.017, 50.033};
    m.push_back(lod);
    MappingInput huge = lod;
    huge.x = {-1e308, 1e308};
    huge.y = {-1e308, 1e308};
    m.push_back(huge);
    MappingInput tiny = lod;
    tiny.x = {0, 5 * std::numeric_limits<double>::denorm_min()};
    m.push_back(tiny);
    MappingInput narrow = lod;
    narrow.x = {1e15, 1e15 + 3};
    narrow.xMultiplier = 1;
    m.push_back(narrow);
    MappingInput scaled = lod;
    scaled.x = {-7.3, 1e-3};
    scaled.xMultiplier = 3.7;
    scaled.m11 = 1.5;
    scaled.dx = 0.45;
    m.push_back(scaled);
    return m;
}

/// Ascending raw x on, beside and between the device column edges, made in
/// double from the mapping's double coefficients alone.
std::vector<double> pointsAround(const LineMapping &map, const MappingInput &in)
{
    std::vector<double> x;
    const double sx = in.scaleOnly && in.m11 != 0 ? in.m11 : 1;
    const double tx = in.scaleOnly && in.m11 != 0 ? in.dx : 0;
    const double from = std::floor(sx * in.left + tx) - 1;
    const double to = std::ceil(sx * (in.left + in.width) + tx) + 1;
    for (double c = std::min(from, to); c <= std::max(from, to); c += 1)
        for (const double f : {0.0, 0.5}) {
            double r = (((c + f) - tx) / sx - map.bxd) / map.axd;
            if (!std::isfinite(r))
                continue;
            x.push_back(r);
            for (int k = 0; k < 3 && f == 0; ++k) {
                x.push_back(std::nextafter(x.back(), std::numeric_limits<double>::infinity()));
                x.push_back(std::nextafter(r, -std::numeric_limits<double>::infinity()));
                r = x.back();
            }
        }
    std::sort(x.begin(), x.end());
    x.erase(std::unique(x.begin(), x.end()), x.end());
    return x;
}

void columns(std::vector<std::string> &out)
{
    int k = 0;
    for (const MappingInput &in : mappings()) {
        const LineMapping map = lineMapping(in);
        const std::string name = std::string("map").append(std::to_string(k++));
        out.push_back(name + " " + text(map.ax) + " " + text(map.bx) + " " + text(map.ay) + " "
                      + text(map.by) + " " + text(map.sx) + " " + text(map.tx) + " " + text(map.sy)
                      + " " + text(map.ty) + " " + text(map.axd) + " " + text(map.bxd) + " "
                      + text(map.ayd) + " " + text(map.byd));
        const std::vector<double> x = pointsAround(map, in);
        if (x.empty())
            continue;
        Digest device;
        for (const double v : x)
            device.add(text(map.deviceX(v)));
        out.push_back(name + " device " + std::to_string(x.size()) + " " + device.text());
        // The columns' ends as the line tracer finds them, column by column
        // from the first point's.
        const ColumnEdges edges(map);
        const LD first = ld::floor(map.deviceX(x[0]));
        if (!ld::isfinite(first) || !(ld::abs(first) < LD(0x1p40)))
            continue;
        auto column = static_cast<long long>(first);
        std::string ends = name + " ends";
        std::size_t i = 0;
        std::size_t size = 1;
        for (int guard = 0; i < x.size() && guard < 4096; ++guard) {
            const std::size_t guess = i + std::min(size, x.size() - i);
            const std::size_t j = edges.end(x.data(), i, x.size(), guess, column);
            ends.append(" ").append(std::to_string(j));
            if (j > i)
                size = j - i;
            i = j;
            column += edges.rightward() ? 1 : -1;
        }
        out.push_back(ends);
    }
}

/// The extremes of runs of every length up to a few hundred, at every
/// alignment, and of long ones.
void extremes(std::vector<std::string> &out)
{
    Bits bits;
    std::vector<double> y(70000);
    for (double &v : y) {
        // One draw a statement: the order of a call's arguments is not fixed.
        const double m = double(bits() >> 11);
        const int e = int(bits() % 41) - 73;
        v = std::ldexp((bits() & 1) != 0 ? -m : m, e);
    }
    Digest shortRuns;
    for (std::size_t n = 1; n < 300; ++n)
        for (std::size_t at = 0; at < 5; ++at) {
            const auto [lo, hi] = minMax(y.data() + at, n);
            shortRuns.add(text(lo) + text(hi));
        }
    out.push_back("minmax short " + shortRuns.text());
    for (const std::size_t n : {1000u, 4099u, 65536u, 69999u}) {
        const auto [lo, hi] = minMax(y.data() + 1, n);
        out.push_back("minmax " + std::to_string(n) + " " + text(lo) + " " + text(hi));
    }
}

std::vector<std::string> results()
{
    std::vector<std::string> out;
    arithmetic(out);
    columns(out);
    extremes(out);
    return out;
}

} // namespace

int main(int argc, char **argv)
{
    const std::string mode = argc == 3 ? argv[1] : "";
    if (mode != "write" && mode != "check") {
        std::cerr << "usage: portable_check write|check FILE\n";
        return 2;
    }
    const std::vector<std::string> mine = results();
    if (mode == "write") {
        if (!FPCHART_NATIVE_EXTENDED) {
            std::cerr << "portable_check: only a build with native x87 long double writes the "
                         "reference\n";
            return 2;
        }
        std::ofstream file(argv[2]);
        for (const std::string &line : mine)
            file << line << '\n';
        file.close();
        if (!file) {
            std::cerr << "portable_check: cannot write " << argv[2] << '\n';
            return 1;
        }
        return 0;
    }
    std::ifstream file(argv[2]);
    if (!file) {
        std::cerr << "portable_check: cannot read " << argv[2] << '\n';
        return 1;
    }
    std::vector<std::string> reference;
    for (std::string line; std::getline(file, line);)
        reference.push_back(line);
    int differ = 0;
    for (std::size_t i = 0; i < std::max(mine.size(), reference.size()); ++i) {
        const std::string a = i < mine.size() ? mine[i] : "(none)";
        const std::string b = i < reference.size() ? reference[i] : "(none)";
        if (a != b && ++differ <= 10)
            std::cerr << "line " << i + 1 << ":\n  here:      " << a << "\n  reference: " << b
                      << '\n';
    }
    std::cout << "portable_check (" << (FPCHART_NATIVE_EXTENDED ? "native x87" : "software")
              << " extended format): " << mine.size() << " lines, " << differ << " differ\n";
    return differ == 0 ? 0 : 1;
}
