/*
 * Checks the shared parameter table: name lookup, defaults within each range, and how
 * clampParameterValue treats out-of-range and non-finite input.
 */
#include "ParameterSpecs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace morvik;

TEST(ParameterSpecs, IndicesMatchIdentifiersAndDefaultsLieInRange)
{
    EXPECT_EQ(parameterIndex("evolve"), paramEvolve);
    EXPECT_EQ(parameterIndex("time_free_ms"), paramTimeFreeMs);
    EXPECT_EQ(parameterIndex("fracture_amount"), paramFractureAmount);
    // An unknown identifier yields -1 rather than a valid index.
    EXPECT_EQ(parameterIndex("nope"), -1);
    for (const auto& spec : parameterSpecs)
    {
        EXPECT_LE(spec.minValue, spec.defaultValue) << spec.id;
        EXPECT_GE(spec.maxValue, spec.defaultValue) << spec.id;
    }
}

TEST(ParameterSpecs, ClampingReplacesNonFiniteWithTheDefault)
{
    EXPECT_FLOAT_EQ(clampParameterValue(paramFeedback, 2.0f), 0.95f);
    EXPECT_FLOAT_EQ(clampParameterValue(paramTimeFreeMs, 0.0f), 1.0f);
    EXPECT_FLOAT_EQ(clampParameterValue(paramMix, std::numeric_limits<float>::quiet_NaN()), 0.25f);
    // Negative infinity gives the default (0) and not the minimum, so non-finite input is never
    // clamped to an edge of the range.
    EXPECT_FLOAT_EQ(clampParameterValue(paramSwing, -std::numeric_limits<float>::infinity()), 0.0f);
    EXPECT_FLOAT_EQ(defaultParameterValues()[paramTimeDivision], 10.0f);
}
