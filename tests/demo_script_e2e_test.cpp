// What ./play.sh does without a display: scripts/demo.sh plays the shipped escape on a virtual screen
// with the built game, ends by itself and says how it went.

#include "support/picture_readers.h"
#include "support/ppm_image.h"
#include "support/process.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

TEST(DemoScript, WithoutADisplayTheEscapeDemoPlaysToItsEndAndSaysSo) {
    TempTree output;
    const std::string script = std::string(PELLIX_SOURCE_DIR) + "/scripts/demo.sh";
    const ProcessResult result = runProcess({"/usr/bin/env", "-u", "DISPLAY", "-u", "WAYLAND_DISPLAY",
                                             "/bin/bash", script, PELLIX_EXECUTABLE, output.root()},
                                            output.root(), std::chrono::minutes(9));
    ASSERT_TRUE(result.exited) << (result.timedOut ? "timed out\n" : "") << result.output << result.errors;
    EXPECT_EQ(result.exitStatus, 0) << result.output << result.errors;

    const auto lines = splitLines(result.output);
    std::string summary;
    bool progressShown = false;
    for (const std::string& line : lines) {
        if (line.rfind("Escaped in ", 0) == 0) {
            summary = line;
        }
        progressShown = progressShown || line.find(" frames 100 %") != std::string::npos;
    }
    EXPECT_NE(summary.find(" s with 2 keys"), std::string::npos) << result.output;
    EXPECT_TRUE(progressShown) << "a progress line per tenth in a log:\n" << result.output;
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines.back().find("xvfb-run"), std::string::npos) << "how to play it yourself last";

    // The whole run as a video of 960 x 540, 15 frames a second, and the summary points to it.
    const std::string video = output.path("escape.mp4");
    EXPECT_NE(summary.find(" \u2014 watch " + video), std::string::npos) << summary;
    const std::string probed = probeVideo(video);
    int width = 0, height = 0, frames = 0;
    ASSERT_EQ(std::sscanf(probed.c_str(), "%d,%d,%d", &width, &height, &frames), 3) << probed;
    EXPECT_EQ(width, 960);
    EXPECT_EQ(height, 540);
    EXPECT_GT(frames, 15 * 100) << "a run of more than 100 game seconds";

    // The stills: the window's picture at 960 x 540.
    for (const char* still : {"escape_1_start", "escape_2_key1", "escape_3_key2", "escape_4_door"}) {
        RgbImage picture;
        std::string error;
        ASSERT_TRUE(readPng(output.path(std::string("escape_stills/") + still + ".png"), picture, error))
            << error;
        EXPECT_EQ(picture.width, 960) << still;
        EXPECT_EQ(picture.height, 540) << still;
    }
}

} // namespace
