// The size of the window-sized render targets: any window the window system hands out, from 0 x 0
// to 32767 x 32767, gets targets the driver can make and the memory budget holds, of its shape.

#include "render/target_limits.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(TargetLimits, EveryWindowGetsTargetsWithinTheLimitsInItsShape) {
    TargetLimits limits; // 16384 everywhere, 1 GiB
    TargetLimits smallDriver;
    smallDriver.maxTextureSize = 8192;
    smallDriver.maxRenderbufferSize = 4096;
    smallDriver.maxViewportWidth = 16384;
    smallDriver.maxViewportHeight = 2048;
    TargetLimits tightBudget;
    tightBudget.budgetBytes = 1280 * 720 * 36;
    struct Case {
        int width, height;
        const TargetLimits& limits;
        glm::ivec2 expected;
    };
    const Case cases[] = {
        {1280, 720, limits, {1280, 720}},        // the usual window: as asked
        {1, 1, limits, {1, 1}},                  // the smallest
        {0, 0, limits, {1, 1}},                  // minimised: never empty
        {16384, 1, limits, {16384, 1}},          // a line at the texture limit
        {32767, 100, limits, {16384, 50}},       // past the texture limit: halved
        {32767, 32767, limits, {5461, 5461}},    // past the budget: 1 GiB / 36 bytes
        {3000, 3000, smallDriver, {2048, 2048}}, // the smallest of the driver's limits
        {6000, 1000, smallDriver, {4096, 682}},  // the renderbuffer's side
        {1920, 1080, tightBudget, {1280, 720}},  // a budget for 720p
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        const glm::ivec2 size = fitTargetSize(c.width, c.height, c.limits, 36);
        EXPECT_EQ(size.x, c.expected.x);
        EXPECT_EQ(size.y, c.expected.y);
        EXPECT_LE(size.x, std::min(c.limits.maxTextureSize, c.limits.maxRenderbufferSize));
        EXPECT_LE(size.y, c.limits.maxViewportHeight);
        EXPECT_LE(static_cast<double>(size.x) * size.y * 36, static_cast<double>(c.limits.budgetBytes));
    }
}

} // namespace
