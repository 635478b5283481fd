/*
 * Checks the chain of ever smaller RGBA pictures, each half the size of the one before and made of
 * rounded means. The first test compares the first level of small grey pictures with means worked
 * out by hand; the second checks the chain's length and end, and the input that gives no levels.
 */
#include "framework/picture_levels.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Pixels = std::vector<unsigned char>;

// A picture whose pixel i is (v, v, v, 255 - v) with v = values[i].
Pixels greys(const std::vector<unsigned char>& values) {
    Pixels rgba;
    for (const unsigned char v : values) {
        // Alpha runs opposite to the colour, so a mean that mixed the channels would show.
        rgba.insert(rgba.end(), {v, v, v, static_cast<unsigned char>(255 - v)});
    }
    return rgba;
}

TEST(PictureLevels, EachLevelIsTheRoundedMeanOfThePixelsItCovers) {
    struct Case {
        const char* what;
        int width, height;
        std::vector<unsigned char> values;
        int nextWidth, nextHeight;
        std::vector<unsigned char> next;
    };
    // Five wide gives two pixels: the mean of 0 and 0, then (30 + 100 + 100) / 3 = 76.67, rounded
    // to 77.
    const Case cases[] = {
        {"2 x 2 to one pixel", 2, 2, {0, 10, 20, 31}, 1, 1, {15}}, // 61 / 4 = 15.25
        {"a mean of .5 rounds up", 2, 1, {0, 1}, 1, 1, {1}},
        {"4 x 2: two blocks side by side", 4, 2, {0, 0, 200, 200, 0, 0, 200, 200}, 2, 1, {0, 200}},
        {"an odd row's last pixel joins the last one", 3, 1, {30, 60, 90}, 1, 1, {60}},
        {"5 wide: two pixels, then the last three", 5, 1, {0, 0, 30, 100, 100}, 2, 1, {0, 77}},
        {"one pixel wide halves only its height", 1, 4, {0, 10, 100, 110}, 1, 2, {5, 105}},
    };
    for (const Case& c : cases) {
        const Pixels picture = greys(c.values);
        const std::vector<PictureLevel> levels = smallerPictureLevels(c.width, c.height, picture.data());
        ASSERT_FALSE(levels.empty()) << c.what;
        EXPECT_EQ(levels[0].width, c.nextWidth) << c.what;
        EXPECT_EQ(levels[0].height, c.nextHeight) << c.what;
        Pixels expected;
        for (const unsigned char v : c.next) {
            // The alpha's mean rounds on its own: 255 - v's mean, not 255 minus the rounded mean.
            expected.insert(expected.end(), {v, v, v, 0});
        }
        ASSERT_EQ(levels[0].rgba.size(), expected.size()) << c.what;
        for (std::size_t i = 0; i < expected.size(); i += 4) {
            for (std::size_t k = 0; k < 3; ++k) {
                EXPECT_EQ(levels[0].rgba[i + k], expected[i + k]) << c.what << ", pixel " << i / 4;
            }
            // For values 0 and 1 the colour mean 0.5 rounds to 1 and the alpha mean 254.5 to 255,
            // while 255 - 1 is 254: hence the tolerance of 1.
            EXPECT_NEAR(levels[0].rgba[i + 3], 255 - expected[i], 1) << c.what << ", pixel " << i / 4;
        }
    }
}

TEST(PictureLevels, TheChainRunsDownToOnePixelAndNothingIsMadeOfNothing) {
    const Pixels map(4 * 512 * 256, 0x7f);
    const std::vector<PictureLevel> levels = smallerPictureLevels(512, 256, map.data());
    // The width needs nine halvings to reach 1. The height gets there after eight and then stays
    // at 1.
    ASSERT_EQ(levels.size(), 9u); // 256 x 128 ... 2 x 1, 1 x 1
    EXPECT_EQ(levels[7].width, 2);
    EXPECT_EQ(levels[7].height, 1);
    EXPECT_EQ(levels.back().width, 1);
    EXPECT_EQ(levels.back().height, 1);
    EXPECT_EQ(levels.back().rgba, Pixels(4, 0x7f));

    const Pixels one(4, 9);
    // A single pixel has nothing smaller below it, so an empty chain is the right answer and not a
    // failure.
    EXPECT_TRUE(smallerPictureLevels(1, 1, one.data()).empty());
    EXPECT_TRUE(smallerPictureLevels(0, 4, one.data()).empty());
    EXPECT_TRUE(smallerPictureLevels(-2, 2, one.data()).empty());
    EXPECT_TRUE(smallerPictureLevels(2, 2, nullptr).empty());
}

} // namespace
