// Picture quality: which one a renderer gets, and the dynamic resolution of the fast one.
#include "render/quality.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(Quality, SoftwareRenderersGetFastAndGraphicsCardsFull) {
    const std::pair<const char*, bool> renderers[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
        {"softpipe", true},
        {"Mesa DRI Intel(R) UHD Graphics 620 (KBL GT2)", false},
        {"Software Rasterizer", true},
        {"SWRAST", true},
        {"NVIDIA GeForce RTX 3060/PCIe/SSE2", false},
        {"AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49, 6.1.0-18-amd64)", false},
        {"", false},
    };
    for (const auto& [renderer, software] : renderers) {
        EXPECT_EQ(isSoftwareRenderer(renderer), software) << renderer;
        EXPECT_EQ(resolveQuality(Quality::Auto, renderer), software ? Quality::Fast : Quality::Full)
            << renderer;
        // A quality the settings name is kept whatever the renderer.
        EXPECT_EQ(resolveQuality(Quality::Full, renderer), Quality::Full);
        EXPECT_EQ(resolveQuality(Quality::Fast, renderer), Quality::Fast);
    }
}

TEST(Quality, NamesReadInAnyCase) {
    Quality quality = Quality::Auto;
    EXPECT_TRUE(parseQuality("Full", quality));
    EXPECT_EQ(quality, Quality::Full);
    EXPECT_TRUE(parseQuality("FAST", quality));
    EXPECT_EQ(quality, Quality::Fast);
    EXPECT_FALSE(parseQuality("best", quality));
    EXPECT_EQ(quality, Quality::Fast) << "a word it does not know changes nothing";
}

// Feeds `frames` frames of `milliseconds` each; returns the scale after each decision window.
std::vector<float> run(DynamicScale& scale, int frames, double milliseconds) {
    std::vector<float> seen;
    for (int i = 0; i < frames; ++i) {
        scale.noteFrame(milliseconds);
        if ((i + 1) % static_cast<int>(DynamicScale::windowFrames) == 0) {
            seen.push_back(scale.scale());
        }
    }
    return seen;
}

TEST(DynamicResolution, StepsDownWhenFramesRunLongAndBackUpToTheLimit) {
    DynamicScale scale(0.5f, 10); // 100 ms a frame
    EXPECT_EQ(scale.scale(), 0.5f);
    // Far too slow: one step per window, never below a quarter.
    const std::vector<float> down = run(scale, 8 * 8, 400.0);
    EXPECT_FLOAT_EQ(down.front(), 0.45f);
    EXPECT_FLOAT_EQ(down.back(), minRenderScale);
    // Close to the budget: it stays.
    const std::vector<float> steady = run(scale, 8 * 3, 105.0);
    EXPECT_FLOAT_EQ(steady.back(), minRenderScale);
    // Quick frames: back up, never past the settings' scale.
    const std::vector<float> up = run(scale, 8 * 10, 20.0);
    EXPECT_FLOAT_EQ(up.back(), 0.5f);
}

TEST(DynamicResolution, WithoutATargetTheScaleStaysPut) {
    DynamicScale fixed(0.75f, 0);
    EXPECT_FALSE(fixed.noteFrame(5000.0));
    run(fixed, 100, 5000.0);
    EXPECT_EQ(fixed.scale(), 0.75f);
    // Out-of-range limits are held to the range.
    EXPECT_EQ(DynamicScale(4.0f, 0).scale(), maxRenderScale);
    EXPECT_EQ(DynamicScale(0.01f, 0).scale(), minRenderScale);
}

TEST(DynamicResolution, ScaledPicturesKeepAtLeastOnePixel) {
    EXPECT_EQ(scaledPixels(1280, 0.5f), 640);
    EXPECT_EQ(scaledPixels(801, 0.5f), 401);
    EXPECT_EQ(scaledPixels(1, 0.25f), 1);
    EXPECT_EQ(scaledPixels(2600, 1.0f), 2600);
}

} // namespace
