// SPDX-FileCopyrightText: 2026 The function-plots developers
// SPDX-License-Identifier: MIT

#include "MpfrReference.h"

#include <mpfr.h>

namespace reference {
namespace {

// Builds the sample sets a second time with MPFR, so the program's values can be checked against
// arithmetic that does not depend on the platform's long double. The sample functions hold each
// intermediate in an Extended and leave that precision only when a point is stored.
constexpr mpfr_prec_t kExtendedBits = 64;

// RAII for one mpfr_t at extended precision.
class Extended
{
public:
    Extended() : m_value() { mpfr_init2(m_value, kExtendedBits); }
    ~Extended() { mpfr_clear(m_value); }
    Extended(const Extended &) = delete;
    Extended &operator=(const Extended &) = delete;

    mpfr_ptr get() { return m_value; }
    double toDouble() const { return mpfr_get_d(m_value, MPFR_RNDN); }

private:
    mpfr_t m_value;
};

} // namespace

plots::SampleSet sinSamples()
{
    Extended step;
    // Parsed from decimal text, so the step is rounded once, to 64 bits. A double 0.29 would carry
    // its 53-bit error into every product.
    mpfr_set_str(step.get(), "0.29", 10, MPFR_RNDN);
    plots::SampleSet set;
    for (int i = -22; i <= 22; ++i) {
        Extended t;
        Extended s;
        // Multiplying by the index keeps rounding errors from adding up, as repeated addition
        // would let them; i = 0 gives exactly 0.
        mpfr_mul_si(t.get(), step.get(), i, MPFR_RNDN);
        mpfr_sin(s.get(), t.get(), MPFR_RNDN);
        set.push_back({t.toDouble(), s.toDouble()});
    }
    return set;
}

plots::SampleSet sqrtSamples()
{
    plots::SampleSet set;
    for (int i = 1; i <= 22; ++i) {
        Extended v;
        mpfr_set_si(v.get(), i, MPFR_RNDN);
        mpfr_sqrt(v.get(), v.get(), MPFR_RNDN);
        // Exact, so the value stays the same; for i = 4 the steps give 2, 2, 0.5.
        mpfr_mul_d(v.get(), v.get(), 1.0, MPFR_RNDN);
        mpfr_div_si(v.get(), v.get(), i, MPFR_RNDN);
        set.push_back({static_cast<double>(i), v.toDouble()});
    }
    return set;
}

plots::SampleSet expSamples()
{
    plots::SampleSet set;
    for (int i = 1; i <= 22; ++i) {
        Extended v;
        mpfr_set_si(v.get(), -1, MPFR_RNDN);
        mpfr_div_si(v.get(), v.get(), i, MPFR_RNDN);
        mpfr_exp(v.get(), v.get(), MPFR_RNDN);
        set.push_back({static_cast<double>(i), v.toDouble()});
    }
    return set;
}

double nearestDecimalStep(int i)
{
    // One correctly rounded division of exact integers at double precision.
    mpfr_t v;
    // With a double's 53 bits, the conversion below rounds nothing further: i = 3 gives 87 / 100.
    mpfr_init2(v, 53);
    mpfr_set_si(v, static_cast<long>(i) * 29, MPFR_RNDN);
    mpfr_div_ui(v, v, 100, MPFR_RNDN);
    const double result = mpfr_get_d(v, MPFR_RNDN);
    mpfr_clear(v);
    return result;
}

} // namespace reference
