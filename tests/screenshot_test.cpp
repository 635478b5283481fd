/*
 * Checks the picture writers from plain pixel arrays up to frames read back from OpenGL. The
 * encoder tests pin the exact PPM text, and the later tests lean on that by comparing files with
 * the encoder's own output. The OpenGL tests create a context first, then a target that leaves its
 * framebuffer bound, and the save functions read whatever is bound. The file tests cut a write
 * short in a child process and check that the earlier picture survives. Pixels from OpenGL start
 * with the bottom row while the files start with the top row, so many expected values are flipped.
 */
#include "framework/screenshot.h"

#include "framework/picture_file.h"
#include "support/picture_readers.h"

#include "support/gl_context.h"
#include "support/process.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cerrno>
#include <csignal>

#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Opened in binary so that line ends reach the comparison unchanged. A file that cannot be opened
// reads as an empty string, so a missing picture shows up as a mismatch and not as an exception.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(PpmText, TwoByOneExampleByteForByte) {
    const std::uint8_t pixels[] = {255, 0, 7, 12, 34, 56};
    // Each sample is padded to three characters and followed by a space, which is why 7 becomes "
    // 7 " and why a space stands before the line feed.
    EXPECT_EQ(encodePpm(pixels, 2, 1), "P3\n2 1\n255\n255   0   7  12  34  56 \n");
}

TEST(PpmText, RowsAreWrittenTopDownFromBottomUpPixels) {
    const std::uint8_t pixels[] = {1, 2, 3, 100, 99, 9,   // bottom row
                                   4, 5, 6, 70,  80, 90}; // top row
    // The second half of the array, starting at byte 6, is the top row and has to come out first.
    EXPECT_EQ(encodePpm(pixels, 2, 2), "P3\n2 2\n255\n  4   5   6  70  80  90 \n  1   2   3 100  99   9 \n");
}

TEST(PpmText, ZeroSizesWriteTheHeaderAndEmptyRows) {
    EXPECT_EQ(encodePpm(nullptr, 5, 0), "P3\n5 0\n255\n");
    // Without columns each of the three rows still writes its line feed, while without rows
    // nothing follows the header. The null pointer holds because a picture with no pixels gives
    // nothing to read.
    EXPECT_EQ(encodePpm(nullptr, 0, 3), "P3\n0 3\n255\n\n\n\n");
    EXPECT_EQ(encodePpm(nullptr, 0, 0), "P3\n0 0\n255\n");
}

// A framebuffer of the given size filled with a pattern that differs in every pixel, so a row
// read with the wrong stride shows as skew.
class PatternTarget {
public:
    // Needs a current OpenGL context, and leaves the new framebuffer bound so that a following
    // save reads from it. Inside the body width and height are the parameters, which hold the same
    // values as the members.
    PatternTarget(int width, int height) : width(width), height(height), pixels(width * height * 3) {
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                std::uint8_t* p = &pixels[(y * width + x) * 3];
                p[0] = static_cast<std::uint8_t>(x);
                // Red holds the low eight bits of x, and green holds the bits above them beside y.
                // At x = 1000, y = 4 red is 232 and green is 3 | 64 = 67, so columns 256 apart
                // still differ.
                p[1] = static_cast<std::uint8_t>(x >> 8 | y << 4);
                p[2] = static_cast<std::uint8_t>(x * 7 + y * 13);
            }
        }
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        // The rows are packed without padding. At width 3 a row is 9 bytes, but the default
        // alignment of 4 would make OpenGL step 12 bytes per row and skew the texture itself. The
        // default is put back after the upload.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        glGenFramebuffers(1, &framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    }
    // Makes OpenGL calls, so the context must outlive the target; the tests declare the context
    // first, which destroys it last.
    ~PatternTarget() {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteFramebuffers(1, &framebuffer);
        glDeleteTextures(1, &texture);
    }
    // The array already has the bottom row first, the order encodePpm expects, so it goes in
    // without a flip.
    std::string expectedPpm() const {
        return encodePpm(pixels.data(), static_cast<std::uint32_t>(width),
                         static_cast<std::uint32_t>(height));
    }

    int width;
    int height;
    // Tightly packed RGB, three bytes per pixel, with row 0 at the bottom as in the texture. It
    // stays in memory as the reference for what the saved file must contain.
    std::vector<std::uint8_t> pixels;
    GLuint texture = 0;
    GLuint framebuffer = 0;
};

TEST(Screenshot, AnOddWidthFrameIsWrittenUprightWithoutSkew) {
    GlContext context;
    ASSERT_TRUE(context.ok());
    TempTree tree;
    // The rows are 3003 and 9 bytes long. Neither is a multiple of 4, so a read with the default
    // packing would pad them by 1 and 3 bytes and shift each following row.
    for (int width : {1001, 3}) {
        PatternTarget target(width, 5);
        ASSERT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
        std::string base = tree.path("frame");
        testing::internal::CaptureStdout();
        saveScreenshot(base, static_cast<std::uint32_t>(width), 5);
        // A frame saved under a fixed name prints nothing when it succeeds, unlike the dated
        // pictures below.
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        EXPECT_EQ(readFile(base + ".ppm"), target.expectedPpm()) << "width " << width;
    }
    GLint alignment = 0;
    glGetIntegerv(GL_PACK_ALIGNMENT, &alignment);
    EXPECT_EQ(alignment, 4); // the reader's packing is put back
}

TEST(Screenshot, EachCallReplacesTheFileOfThePreviousFrame) {
    GlContext context;
    ASSERT_TRUE(context.ok());
    TempTree tree;
    std::string base = tree.path("screenshot");
    {
        // The inner scope ends before the small target is made. Were the large one destroyed
        // later, its destructor would unbind the small framebuffer. The larger picture comes first
        // so that leftover text after the short one would show.
        PatternTarget large(40, 30);
        saveScreenshot(base, 40, 30);
    }
    PatternTarget small(2, 1);
    saveScreenshot(base, 2, 1);
    EXPECT_EQ(readFile(base + ".ppm"), small.expectedPpm());
}

TEST(Screenshot, AFileThatCannotBeCreatedIsReportedOnceWithTheReason) {
    GlContext context;
    ASSERT_TRUE(context.ok());
    TempTree tree;
    std::string base = tree.path("no_such_folder/shot");
    std::string other = tree.path("other_missing_folder/shot");
    testing::internal::CaptureStdout();
    // Every headless frame tries again; the same failure is one line, a new one another.
    for (int frame = 0; frame < 3; ++frame) {
        saveScreenshot(base, 8, 8);
    }
    // Five failing calls in all give two lines: one for the first path and, since the path has
    // changed, one for the second.
    saveScreenshot(other, 8, 8);
    saveScreenshot(other, 8, 8);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Unable to write screenshot file [" + base + ".ppm]: No such file or directory\n" +
                  "Unable to write screenshot file [" + other + ".ppm]: No such file or directory\n");
    EXPECT_FALSE(std::filesystem::exists(base + ".ppm"));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// Runs `write` in a child whose files may not grow beyond 4 KiB, as on a full disk; true when the
// write reported that disk's error.
bool failsOnAFullDisk(const std::function<int()>& write) {
    const ProcessResult result = runInChild([&] {
        // The default action of this signal ends the process. Ignored, it lets the write that
        // crosses the limit fail with EFBIG instead, which the writer can then report.
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{4096, 4096};
        // The limit and the ignored signal apply to the whole process and the hard limit is
        // lowered too, so this happens in a child and the test program keeps its own settings.
        setrlimit(RLIMIT_FSIZE, &limit);
        // Leaves at once, without running the exit handlers and static destructors the child
        // shares with the test program. The exit status is the only result that gets back.
        std::_Exit(write() == EFBIG ? 0 : 1);
    });
    return result.exited && result.exitStatus == 0;
}

// A disk that fills up mid-picture: the previous picture stays whole under the real name and no
// part file is left behind. A file size limit stands in for the full disk.
TEST(PpmFile, AWriteCutShortLeavesThePreviousPictureWhole) {
    TempTree tree;
    const std::string name = tree.path("frame.ppm");
    const std::uint8_t small[] = {1, 2, 3};
    // The writers return 0 on success and an errno value on failure.
    ASSERT_EQ(writePpmFile(name, small, 1, 1), 0);
    const std::string before = readFile(name);
    ASSERT_EQ(before, encodePpm(small, 1, 1));

    // 12288 samples of four characters each make about 48 KiB of text, far over the 4 KiB limit.
    std::vector<std::uint8_t> large(64 * 64 * 3, 200);
    EXPECT_TRUE(failsOnAFullDisk([&] { return writePpmFile(name, large.data(), 64, 64); }))
        << "the write reports the full disk's error";
    EXPECT_EQ(readFile(name), before);
    // The writer's part file has the real name with .tmp added.
    EXPECT_FALSE(std::filesystem::exists(name + ".tmp"));

    // With room again the new picture replaces the old one whole.
    EXPECT_EQ(writePpmFile(name, large.data(), 64, 64), 0);
    EXPECT_EQ(readFile(name), encodePpm(large.data(), 64, 64));
}

// libpng writes the rows in either order, and a full disk leaves the previous file as it was.
TEST(PngFile, RowsInEitherOrderComeOutUprightAndAFullDiskKeepsThePreviousFile) {
    TempTree tree;
    const std::string name = tree.path("picture.png");
    const std::uint8_t topDown[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}; // 2 x 2
    // The same picture with its two rows swapped, so both orders must read back as the topDown
    // array.
    const std::uint8_t bottomUp[] = {7, 8, 9, 10, 11, 12, 1, 2, 3, 4, 5, 6};
    for (const bool fast : {false, true}) {
        for (const auto& [pixels, order] :
             {std::pair{topDown, RowOrder::TopDown}, {bottomUp, RowOrder::BottomUp}}) {
            ASSERT_EQ(writePngFile(name, pixels, 2, 2, order, fast), 0);
            RgbImage image;
            std::string error;
            ASSERT_TRUE(readPng(name, image, error)) << error;
            EXPECT_EQ(image.width, 2);
            EXPECT_EQ(image.height, 2);
            EXPECT_EQ(image.pixels, std::vector<std::uint8_t>(std::begin(topDown), std::end(topDown)));
        }
    }
    const std::string before = readFile(name);
    // Noise, so the compressed picture does not fit in the limit.
    std::vector<std::uint8_t> noise(128 * 128 * 3);
    // Keeps bits 13 to 20 of a large product, which gives 0, 187, 119, 51 for the first four
    // bytes. A flat colour would compress to less than the limit and the write would succeed.
    for (std::size_t i = 0; i < noise.size(); ++i) {
        noise[i] = static_cast<std::uint8_t>((i * 2654435761u) >> 13);
    }
    EXPECT_TRUE(failsOnAFullDisk(
        [&] { return writePngFile(name, noise.data(), 128, 128, RowOrder::TopDown, true); }));
    EXPECT_EQ(readFile(name), before);
    EXPECT_FALSE(std::filesystem::exists(name + ".tmp"));
}

// Years count from 1900 and months from 0, so month 11 is December. The remaining fields stay
// zero.
std::tm sampleTime() {
    std::tm time{};
    time.tm_year = 2026 - 1900;
    time.tm_mon = 11;
    time.tm_mday = 14;
    time.tm_hour = 12;
    time.tm_min = 45;
    time.tm_sec = 3;
    return time;
}

TEST(ScreenshotNames, TheFirstFreeNameOfTheSecond) {
    const std::string first = "shots/pellix_2026-12-14_12-45-03.png";
    std::set<std::string> allTaken;
    for (int number = 1; number <= maxScreenshotsPerSecond; ++number) {
        allTaken.insert("shots/" + datedScreenshotName(sampleTime(), number));
    }
    struct Case {
        std::set<std::string> taken;
        std::string expected;
    };
    // Only exact matches count, so a picture from the second before changes nothing. The lowest
    // free number wins: with the first name and _3 taken, the gap at _2 is filled.
    const Case cases[] = {
        {{}, first},
        {{"shots/pellix_2026-12-14_12-45-02.png"}, first},
        {{first}, "shots/pellix_2026-12-14_12-45-03_2.png"},
        {{first, "shots/pellix_2026-12-14_12-45-03_2.png"}, "shots/pellix_2026-12-14_12-45-03_3.png"},
        {{first, "shots/pellix_2026-12-14_12-45-03_3.png"}, "shots/pellix_2026-12-14_12-45-03_2.png"},
        {allTaken, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        // The lookup in a set stands in for the file system, so no folder is needed.
        EXPECT_EQ(freeScreenshotPath("shots", sampleTime(),
                                     [&](const std::string& path) { return c.taken.count(path) > 0; }),
                  c.expected);
    }
}

// The screenshot key's picture: an upright PNG in its folder, made when missing, under the time's
// name; a second one in the same second gets the next number. One line each says where.
TEST(Screenshot, TheKeysPicturesArePngFilesNamedByTheTime) {
    GlContext context;
    ASSERT_TRUE(context.ok());
    TempTree tree;
    const std::string folder = tree.path("shots");
    PatternTarget target(37, 5);
    testing::internal::CaptureStdout();
    saveDatedScreenshot(folder, sampleTime(), 37, 5);
    saveDatedScreenshot(folder, sampleTime(), 37, 5);
    const std::string first = folder + "/pellix_2026-12-14_12-45-03.png";
    const std::string second = folder + "/pellix_2026-12-14_12-45-03_2.png";
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Screenshot saved to " + first + "\nScreenshot saved to " + second + "\n");
    std::vector<std::uint8_t> upright;
    // Row 4 is the top row in OpenGL's order, so bytes 444 to 554 go first and row 0 goes last,
    // each row being 37 * 3 = 111 bytes.
    for (int y = 4; y >= 0; --y) {
        upright.insert(upright.end(), target.pixels.begin() + y * 37 * 3,
                       target.pixels.begin() + (y + 1) * 37 * 3);
    }
    for (const std::string& path : {first, second}) {
        RgbImage image;
        std::string error;
        ASSERT_TRUE(readPng(path, image, error)) << error;
        EXPECT_EQ(image.width, 37);
        EXPECT_EQ(image.height, 5);
        EXPECT_EQ(image.pixels, upright);
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST(Screenshot, AKeysPictureThatCannotBeWrittenIsReportedOncePerCause) {
    GlContext context;
    ASSERT_TRUE(context.ok());
    TempTree tree;
    // A file where the folder should be.
    const std::string folder = tree.write("shots", "not a folder");
    PatternTarget target(8, 8);
    testing::internal::CaptureStdout();
    for (int press = 0; press < 3; ++press) {
        saveDatedScreenshot(folder, sampleTime(), 8, 8);
    }
    const std::string output = testing::internal::GetCapturedStdout();
    EXPECT_EQ(splitLines(output).size(), 1u) << output;
    // Searching backwards from position 0 can match only at the start of the output. The reason
    // after the colon is left open.
    EXPECT_EQ(
        output.rfind("Unable to write screenshot file [" + folder + "/pellix_2026-12-14_12-45-03.png]: ", 0),
        0u)
        << output;
    EXPECT_EQ(readFile(folder), "not a folder");
}

TEST(Screenshot, ZeroSizedFramesWriteOnlyWhatTheFormatAsks) {
    GlContext context;
    ASSERT_TRUE(context.ok());
    TempTree tree;
    saveScreenshot(tree.path("flat"), 4, 0);
    EXPECT_EQ(readFile(tree.path("flat.ppm")), "P3\n4 0\n255\n");
    // Two rows without columns give two bare line feeds after the header.
    saveScreenshot(tree.path("thin"), 0, 2);
    EXPECT_EQ(readFile(tree.path("thin.ppm")), "P3\n0 2\n255\n\n\n");
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

} // namespace
