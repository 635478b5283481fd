// The wide blur's taps: a normalised discrete Gaussian of the asked spread, its texel pairs
// fetched where bilinear filtering gives each texel its own weight.
#include "render/blur_kernel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

float totalWeight(const BlurTaps& taps) {
    float total = taps.centre;
    for (int i = 0; i < BlurTaps::maxPairs; ++i) {
        total += 2.0f * taps.taps[static_cast<std::size_t>(i)].y;
    }
    return total;
}

TEST(BlurKernelTest, TapsSumToOneAndSpreadAsTheGaussian) {
    for (const float sigma : {0.6f, 1.0f, 1.9f, 2.07f, 2.6f}) {
        SCOPED_TRACE(sigma);
        const BlurTaps taps = gaussianTaps(sigma);
        EXPECT_NEAR(totalWeight(taps), 1.0f, 1e-5f);
        // Cut at three sigma, the spread is the Gaussian's within a few percent.
        EXPECT_NEAR(tapsVariance(taps), sigma * sigma, 0.04f * sigma * sigma);
        EXPECT_EQ(taps.pairs,
                  std::min(BlurTaps::maxPairs, (static_cast<int>(std::ceil(3.0f * sigma)) + 1) / 2));
        float lastWeight = taps.centre;
        for (int i = 0; i < taps.pairs; ++i) {
            const glm::vec2 tap = taps.taps[static_cast<std::size_t>(i)];
            // Pair i holds texels 2i + 1 and 2i + 2, the nearer one weighing more.
            EXPECT_GE(tap.x, 2.0f * i + 1.0f);
            EXPECT_LT(tap.x, 2.0f * i + 1.5f);
            EXPECT_GT(tap.y, 0.0f);
            EXPECT_LT(tap.y, i == 0 ? 2.0f * lastWeight : lastWeight);
            lastWeight = tap.y;
        }
        for (int i = taps.pairs; i < BlurTaps::maxPairs; ++i) {
            EXPECT_EQ(taps.taps[static_cast<std::size_t>(i)].y, 0.0f) << "unused pairs add nothing";
        }
    }
}

TEST(BlurKernelTest, NoSpreadIsACopyAndAWideOneIsCutAtThePairs) {
    for (const float sigma : {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN()}) {
        const BlurTaps taps = gaussianTaps(sigma);
        EXPECT_EQ(taps.centre, 1.0f);
        EXPECT_EQ(taps.pairs, 0);
        EXPECT_EQ(totalWeight(taps), 1.0f);
    }
    const BlurTaps wide = gaussianTaps(10.0f);
    EXPECT_EQ(wide.pairs, BlurTaps::maxPairs);
    EXPECT_NEAR(totalWeight(wide), 1.0f, 1e-5f);
    EXPECT_LT(wide.taps[BlurTaps::maxPairs - 1].x, 2.0f * BlurTaps::maxPairs);
}

// What a blur at a fraction of the scene's size adds on top of its average and the stretch back: the
// three together spread the light as asked, and nothing is added where they already spread it further.
TEST(BlurKernelTest, TheGlowsGaussianMakesUpWhatTheAverageAndTheStretchLeave) {
    struct Case {
        float variance;
        int divisor;
        float sigma;
    };
    for (const Case c : {Case{17.14f, 4, 0.909f}, Case{17.14f, 2, 2.014f}, Case{17.14f, 1, 4.140f},
                         Case{3.9f, 4, 0.0f}, Case{2.74f, 4, 0.0f}, Case{0.0f, 4, 0.0f}}) {
        SCOPED_TRACE(c.variance);
        SCOPED_TRACE(c.divisor);
        EXPECT_NEAR(remainingGlowSigma(c.variance, c.divisor), c.sigma, 2e-3f);
    }
}

} // namespace
