// What --record_video decides without a window (the format, ffmpeg's command line, where a resized
// window lands in a video frame), and the pixel-buffer read-back on a real context.

#include "app/video_recording.h"
#include "framework/frame_readback.h"
#include "framework/video_encoder.h"
#include "support/gl_context.h"
#include "support/process.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// The words after `option` in an argument vector, or "" when it is not there.
std::string valueOf(const std::vector<std::string>& arguments, const std::string& option) {
    const auto at = std::find(arguments.begin(), arguments.end(), option);
    return at != arguments.end() && at + 1 != arguments.end() ? *(at + 1) : "";
}

TEST(VideoFormats, TheExtensionChoosesTheFormatAndCodec) {
    struct Case {
        std::string path;
        VideoFormat format;
        std::string codec; // -c:v, or the filter that makes the palette for a GIF
    };
    const Case cases[] = {
        {"escape.mp4", VideoFormat::Mp4, "libx264"},
        {"build/ESCAPE.MP4", VideoFormat::Mp4, "libx264"},
        {"clip.webm", VideoFormat::Webm, "libvpx-vp9"},
        {"clip.WebM", VideoFormat::Webm, "libvpx-vp9"},
        {"preview.gif", VideoFormat::Gif, ""},
        {"escape.avi", VideoFormat::Unknown, ""},
        {"escape.mp4.txt", VideoFormat::Unknown, ""},
        {"mp4", VideoFormat::Unknown, ""},
        {"", VideoFormat::Unknown, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(videoFormatOf(c.path), c.format);
        EXPECT_EQ(videoPathProblem(c.path).empty(), c.format != VideoFormat::Unknown);
        if (c.format == VideoFormat::Unknown) {
            continue;
        }
        const std::vector<std::string> arguments = ffmpegArguments(c.format, c.path, 161, 101, 15.0);
        EXPECT_EQ(valueOf(arguments, "-c:v"), c.codec);
        EXPECT_EQ(arguments.back(), videoFileArgument(c.path));
        // Every format flips the rows OpenGL reads bottom-up.
        EXPECT_EQ(valueOf(arguments, "-vf").rfind("vflip", 0), 0u);
        if (c.format == VideoFormat::Gif) {
            EXPECT_NE(valueOf(arguments, "-vf").find("palettegen"), std::string::npos);
        } else {
            EXPECT_EQ(valueOf(arguments, "-pix_fmt"), "rgb24");
            EXPECT_NE(valueOf(arguments, "-vf").find("pad=ceil(iw/2)*2:ceil(ih/2)*2"), std::string::npos);
        }
    }
    EXPECT_EQ(videoPathProblem("escape.avi"),
              "escape.avi: cannot record a video of that kind; the name must end in .mp4, .webm or .gif");
}

// Whatever the name looks like, ffmpeg reads it as a file: never its output pipe, another protocol
// or an option.
TEST(VideoFormats, ANameIsAlwaysAFile) {
    const std::pair<const char*, const char*> cases[] = {
        {"pipe:1.webm", "file:./pipe:1.webm"}, {"-x.mp4", "file:./-x.mp4"},
        {"take:2.mp4", "file:./take:2.mp4"},   {"videos/run.gif", "file:./videos/run.gif"},
        {"/tmp/run.mp4", "file:/tmp/run.mp4"}, {"./run.webm", "file:././run.webm"},
    };
    for (const auto& [name, argument] : cases) {
        EXPECT_EQ(videoFileArgument(name), argument);
        EXPECT_EQ(ffmpegArguments(videoFormatOf(name), name, 16, 16, 30.0).back(), argument);
    }
}

TEST(VideoFormats, RawFramesOfTheWindowsSizeAndRateComeOnStandardInput) {
    const std::vector<std::string> arguments = ffmpegArguments(VideoFormat::Mp4, "out.mp4", 161, 101, 15.0);
    const std::vector<std::string> input = {"-f",      "rawvideo", "-pix_fmt", "rgb24", "-s",
                                            "161x101", "-r",       "15",       "-i",    "-"};
    EXPECT_EQ(arguments.front(), "ffmpeg");
    EXPECT_NE(std::search(arguments.begin(), arguments.end(), input.begin(), input.end()), arguments.end());
    struct Rate {
        double framesPerSecond;
        const char* text;
    };
    for (const Rate& rate : {Rate{30.0, "30"}, Rate{1.0 / 0.0666667f, "15"}, Rate{1.0 / 0.25, "4"},
                             Rate{1.0 / 0.07, "14.2857"}}) {
        EXPECT_EQ(frameRateText(rate.framesPerSecond), rate.text);
    }
}

TEST(VideoFrames, AWindowOfAnotherSizeIsScaledToFitAndCentred) {
    struct Case {
        int sourceWidth, sourceHeight, frameWidth, frameHeight;
        FitRect expected;
    };
    const Case cases[] = {
        {320, 200, 320, 200, {0, 0, 320, 200}},  // the same size
        {640, 400, 320, 200, {0, 0, 320, 200}},  // larger, same shape
        {400, 200, 320, 200, {0, 20, 320, 180}}, // wider: bars above and below
        {200, 200, 320, 200, {60, 0, 260, 200}}, // narrower: bars left and right
        {1, 1000, 320, 200, {160, 0, 160, 200}}, // a sliver
        {0, 200, 320, 200, {0, 0, 0, 0}},        // no picture
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.sourceWidth) + " x " + std::to_string(c.sourceHeight));
        const FitRect fit = fitInside(c.sourceWidth, c.sourceHeight, c.frameWidth, c.frameHeight);
        EXPECT_EQ(std::vector<int>({fit.x0, fit.y0, fit.x1, fit.y1}),
                  std::vector<int>({c.expected.x0, c.expected.y0, c.expected.x1, c.expected.y1}));
    }
}

// Keeps every frame it is handed.
// Programs in place of ffmpeg: the writes and the end never wait longer than the limits, and a
// program that stalls is killed.
TEST(EncoderProcessLimits, AStalledProgramIsGivenUpAndEnded) {
    using namespace std::chrono_literals;
    // A limit that is reached, and one that a loaded machine never reaches.
    constexpr std::chrono::milliseconds soon = 300ms;
    constexpr std::chrono::milliseconds never = 60s;
    struct Case {
        const char* name;
        std::string script;
        std::chrono::milliseconds stallLimit, finishLimit;
        int writeError; // of a write of a megabyte
        int status;     // finish's
        bool killed;
    };
    const Case cases[] = {
        {"reads everything", "cat >/dev/null", never, never, 0, 0, false},
        {"fails at once", "exit 5", never, never, EPIPE, 5, false},
        {"never reads", "exec sleep 60", soon, never, ETIMEDOUT, 128 + SIGKILL, true},
        {"stops itself", "kill -STOP $$", soon, never, ETIMEDOUT, 128 + SIGKILL, true},
        {"never ends", "cat >/dev/null; exec sleep 60", never, soon, 0, 128 + SIGKILL, true},
    };
    const std::vector<std::uint8_t> megabyte(1 << 20, 7);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EncoderProcess encoder;
        encoder.setLimits(c.stallLimit, c.finishLimit);
        ASSERT_EQ(encoder.start({"sh", "-c", c.script}), 0);
        EXPECT_EQ(encoder.write(megabyte.data(), megabyte.size()), c.writeError);
        EXPECT_EQ(encoder.finish(), c.status);
        EXPECT_EQ(encoder.killed(), c.killed);
        EXPECT_FALSE(encoder.running());
    }
}

// The check behind "Recorded": a whole video of each format has every frame, even frames that do
// not change; a file cut short, one that is not a video, or none at all is not whole.
TEST(VideoProbe, OnlyAWholeFileHasEveryFrame) {
    std::string missing;
    if (!commandsInstalled({"ffmpeg", "ffprobe"}, missing)) {
        GTEST_SKIP() << missing << " is not installed";
    }
    const TempTree tree;
    constexpr int frames = 12;
    const std::vector<std::uint8_t> frame(48 * 32 * 3, 90);
    for (const char* name : {"still.webm", "still.mp4", "still.gif"}) {
        SCOPED_TRACE(name);
        const std::string path = tree.path(name);
        EncoderProcess encoder;
        ASSERT_EQ(encoder.start(ffmpegArguments(videoFormatOf(path), path, 48, 32, 10.0)), 0);
        for (int i = 0; i < frames; ++i) {
            ASSERT_EQ(encoder.write(frame.data(), frame.size()), 0);
        }
        ASSERT_EQ(encoder.finish(), 0);
        EXPECT_EQ(probeVideoFrames(path), frames);

        const std::uintmax_t size = std::filesystem::file_size(path);
        std::filesystem::resize_file(path, size / 2);
        EXPECT_NE(probeVideoFrames(path), frames) << "cut to half of " << size << " bytes";
    }
    EXPECT_EQ(probeVideoFrames(tree.write("text.mp4", "no video here\n")), -1);
    EXPECT_EQ(probeVideoFrames(tree.path("none.mp4")), -1);
}

class KeptFrames : public FrameSink {
public:
    explicit KeptFrames(const FrameReadback& readback)
        : width(readback.width()), bytes(readback.frameBytes()) {}
    void takeFrame(const std::uint8_t* rgb) override { frames.emplace_back(rgb, rgb + bytes); }
    // A pixel of a frame, rows counted from the bottom as OpenGL reads them.
    std::vector<int> pixel(std::size_t frame, int x, int y) const {
        const std::uint8_t* p = &frames.at(frame)[(static_cast<std::size_t>(y) * width + x) * 3];
        return {p[0], p[1], p[2]};
    }

    int width;
    std::size_t bytes;
    std::vector<std::vector<std::uint8_t>> frames;
};

class FrameReadbackTest : public GlSuite {
protected:
    static void clearWindow(float red, float green, float blue) {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glClearColor(red, green, blue, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
    }
};

// A frame is handed on one capture later, the last one by flush, each with its own picture.
TEST_F(FrameReadbackTest, FramesArriveInOrderOneCaptureLate) {
    FrameReadback readback(64, 64);
    KeptFrames sink(readback);
    for (const float red : {0.2f, 0.6f, 1.0f}) {
        clearWindow(red, 0.0f, 1.0f);
        readback.capture(64, 64, sink);
    }
    EXPECT_EQ(sink.frames.size(), 2u);
    readback.flush(sink);
    readback.flush(sink);
    ASSERT_EQ(sink.frames.size(), 3u);
    EXPECT_EQ(sink.pixel(0, 10, 10), (std::vector<int>{51, 0, 255}));
    EXPECT_EQ(sink.pixel(1, 10, 10), (std::vector<int>{153, 0, 255}));
    EXPECT_EQ(sink.pixel(2, 63, 63), (std::vector<int>{255, 0, 255}));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// A square window in a wide video: the picture is scaled into the middle, black bars beside it.
TEST_F(FrameReadbackTest, AWindowOfAnotherSizeFillsTheMiddleOfTheFrame) {
    FrameReadback readback(64, 32);
    KeptFrames sink(readback);
    clearWindow(1.0f, 1.0f, 1.0f);
    readback.capture(64, 64, sink);
    readback.flush(sink);
    ASSERT_EQ(sink.frames.size(), 1u);
    EXPECT_EQ(sink.pixel(0, 2, 16), (std::vector<int>{0, 0, 0})) << "the left bar";
    EXPECT_EQ(sink.pixel(0, 32, 16), (std::vector<int>{255, 255, 255})) << "the picture";
    EXPECT_EQ(sink.pixel(0, 61, 16), (std::vector<int>{0, 0, 0})) << "the right bar";
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

} // namespace
