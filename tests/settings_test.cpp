/*
 * Checks how INI text and command-line arguments become typed settings, which values are refused,
 * and what message each refusal writes. Most tests walk a table of cases: the text goes into a
 * temporary file, is read back through the settings readers, and then the resulting field and the
 * exact report are compared. Later tests loop over the table of setting rows and follow a value
 * through reading, the help text, the Options screen and the player's own file. Messages arrive
 * either in a stream passed by the test or on standard output, which GoogleTest can capture only
 * once at a time, so a file is opened through the fixture before a test starts its own capture.
 */
#include "app/key_bindings.h"
#include "app/options_screen.h"
#include "app/player_settings.h"
#include "app/settings.h"
#include "app/settings_table.h"
#include "support/process.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <sstream>
#include <tuple>
#include <utility>

namespace {

// Parses INI text the way the game does once the file has been found.
class SettingsText : public ::testing::Test {
protected:
    // The located path is used for reading, while the second argument is the name a message would
    // show. The capture here starts and ends inside the call, so a test must not call this while
    // it is capturing standard output itself. The reader is returned by value and holds the parsed
    // text, so a later call that writes the same file name does not change it.
    INIReader open(const std::string& content) {
        const std::string path = tree.write("settings.ini", content);
        testing::internal::CaptureStdout();
        INIReader reader = openLocatedSettingsFile(path, "settings.ini");
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << "a readable file is read silently";
        return reader;
    }
    // GoogleTest builds a new fixture object for each test, so the cases of one test share this
    // tree and write to the same file name one after the other.
    TempTree tree;
};

// Carries the result as text, so that integers, booleans, reals and strings fit in one table. The
// read member picks the single field that the case is about.
struct ConversionCase {
    const char* name;
    const char* content;
    std::function<std::string(const INIReader&)> read;
    std::string expected;
};

// The three overloads are chosen by the exact type of the field. A double would convert equally
// well to int, bool or float and not compile, which is why expected reals are written with an f,
// as in text(75.5f).
std::string text(int value) {
    return std::to_string(value);
}
std::string text(bool value) {
    return value ? "true" : "false";
}
// Expected and actual values both pass through this printing, so the table never has to spell out
// how a float looks as text.
std::string text(float value) {
    return testing::PrintToString(value);
}

// This helper and the ones after it share one signature so that they can stand in a table row.
// Each reads its whole section and returns one field; messages are not looked at here.
std::string width(const INIReader& r) {
    return text(readWindowSettings(r).width);
}
std::string fullscreen(const INIReader& r) {
    return text(readWindowSettings(r).fullscreen);
}
std::string title(const INIReader& r) {
    return readWindowSettings(r).title;
}
std::string fov(const INIReader& r) {
    return text(readCameraSettings(r).fov);
}
std::string farPlane(const INIReader& r) {
    return text(readCameraSettings(r).farPlane);
}
std::string depthTest(const INIReader& r) {
    return text(readRendererSettings(r).depthTest);
}
// Goes through the name of the enum value, so FAST in the file is compared as fast, the spelling
// the program itself uses.
std::string quality(const INIReader& r) {
    return qualityName(readRendererSettings(r).quality);
}
std::string renderScale(const INIReader& r) {
    return text(readRendererSettings(r).renderScale);
}
std::string targetFps(const INIReader& r) {
    return text(readRendererSettings(r).targetFps);
}
std::string soundEnabled(const INIReader& r) {
    return text(readAudioSettings(r).enabled);
}
std::string masterVolume(const INIReader& r) {
    return text(readAudioSettings(r).masterVolume);
}

// Pins the conversion rules that players' existing files rely on: number prefixes, trailing text,
// letter case, repeated keys and the silent fall back to a default.
TEST_F(SettingsText, ConvertsValuesAsTheReaderDoes) {
    // Expected values that are not in the text are the defaults: width 2600, fov 60, far 100,
    // render scale 0.4. Hexadecimal 0x500 is 5 * 256 = 1280, and octal 010 is 8. Words for true
    // are tried on fullscreen, which defaults to false, and words for false on depthtest, which
    // defaults to true, so a fallback cannot pass as a conversion. A repeated key is joined with a
    // line break: a number stops converting at the break and keeps the first value, while "true",
    // break, "true" is no boolean word.
    const ConversionCase cases[] = {
        {"decimal", "[window]\nwidth = 1280\n", width, "1280"},
        {"hexadecimal", "[window]\nwidth = 0x500\n", width, "1280"},
        {"leading zero is octal", "[window]\nwidth = 010\n", width, "8"},
        {"trailing text ignored", "[window]\nwidth = 1280px\n", width, "1280"},
        {"junk gives the default", "[window]\nwidth = wide\n", width, "2600"},
        {"empty gives the default", "[window]\nwidth =\n", width, "2600"},
        {"negative", "[window]\nwidth = -5\n", width, "-5"},
        {"beyond 32 bits gives the default", "[window]\nwidth = 99999999999\n", width, "2600"},
        {"yes", "[window]\nfullscreen = Yes\n", fullscreen, "true"},
        {"on", "[window]\nfullscreen = ON\n", fullscreen, "true"},
        {"1", "[window]\nfullscreen = 1\n", fullscreen, "true"},
        {"2 gives the default", "[window]\nfullscreen = 2\n", fullscreen, "false"},
        {"no", "[renderer]\ndepthtest = no\n", depthTest, "false"},
        {"off", "[renderer]\ndepthtest = Off\n", depthTest, "false"},
        {"0", "[renderer]\ndepthtest = 0\n", depthTest, "false"},
        {"FALSE", "[renderer]\ndepthtest = FALSE\n", depthTest, "false"},
        {"real", "[camera]\nfov = 75.5\n", fov, text(75.5f)},
        {"real with exponent", "[camera]\nfov = 7.5e1\n", fov, text(75.0f)},
        {"real with trailing text", "[camera]\nfov = 90deg\n", fov, text(90.0f)},
        {"comma gives the default", "[camera]\nfov = ,5\n", fov, text(60.0f)},
        {"beyond float range gives the default", "[camera]\nfar = 1e300\n", farPlane, text(100.0f)},
        {"nan gives the default", "[camera]\nfov = nan\n", fov, text(60.0f)},
        {"infinity gives the default", "[camera]\nfar = -inf\n", farPlane, text(100.0f)},
        {"title as written", "[window]\ntitle = Cave Run\n", title, "Cave Run"},
        {"upper-case section and key", "[Window]\nWidth = 1024\n", width, "1024"},
        {"upper-case everywhere", "[CAMERA]\nFOV = 45\n", fov, text(45.0f)},
        {"key twice: integer takes the first", "[window]\nwidth = 800\nwidth = 900\n", width, "800"},
        {"key twice: real takes the first", "[camera]\nfov = 50\nfov = 70\n", fov, text(50.0f)},
        {"key twice: boolean falls back", "[window]\nfullscreen = true\nfullscreen = true\n", fullscreen,
         "false"},
        {"key twice: string holds both", "[window]\ntitle = One\ntitle = Two\n", title, "One\nTwo"},
        {"malformed line ignored", "[window]\nthis line has no equals sign\nwidth = 640\n", width, "640"},
        {"key outside its section", "width = 640\n[camera]\nwidth = 700\n", width, "2600"},
        {"comment lines", "; window\n[window]\n# size\nwidth = 777\n", width, "777"},
        {"volume as a real", "[audio]\nmaster_volume = .25\n", masterVolume, text(0.25f)},
        {"volume with trailing text", "[audio]\nmaster_volume = 0.5 loud\n", masterVolume, text(0.5f)},
        {"volume junk gives the default", "[audio]\nmaster_volume = half\n", masterVolume, text(1.0f)},
        {"sound off", "[Audio]\nEnabled = off\n", soundEnabled, "false"},
        {"quality in any case", "[renderer]\nquality = FAST\n", quality, "fast"},
        {"unknown quality gives the default", "[renderer]\nquality = best\n", quality, "auto"},
        {"render scale", "[renderer]\nrender_scale = 0.75\n", renderScale, text(0.75f)},
        {"render scale below a quarter gives the default", "[renderer]\nrender_scale = 0.1\n", renderScale,
         text(0.4f)},
        {"render scale above one gives the default", "[renderer]\nrender_scale = 2\n", renderScale,
         text(0.4f)},
        {"target frame rate", "[renderer]\ntarget_fps = 12\n", targetFps, "12"},
        {"negative frame rate gives the default", "[renderer]\ntarget_fps = -3\n", targetFps, "30"},
        {"sound 2 gives the default", "[audio]\nenabled = 2\n", soundEnabled, "true"},
    };
    // The trace adds the case's name to a failure, since every case fails on the same line.
    for (const ConversionCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The temporary reader lives until the end of the full expression, long enough for read to
        // use it by reference.
        EXPECT_EQ(c.read(open(c.content)), c.expected);
    }
}

// Values that convert but would blank the game (a degenerate projection, a NaN view, a window the
// window system cannot make): one line naming file, key and value; the default is used.
TEST_F(SettingsText, UnusableValuesAreReportedAndReplacedByTheirDefaults) {
    // One bad value, the middle part of the message it must cause, and the field that must then
    // hold the default. The loop adds the prefix and the closing " instead.", so a case with two
    // messages has to spell out the join between them itself.
    struct Case {
        const char* content;
        std::string line; // after "ERROR: <file>: "
        std::function<float(const CameraSettings&)> field;
        float expected;
    };
    // Small accessors let one loop check a different member in each case.
    const auto fov = [](const CameraSettings& c) { return c.fov; };
    const auto nearPlane = [](const CameraSettings& c) { return c.nearPlane; };
    const auto farPlane = [](const CameraSettings& c) { return c.farPlane; };
    const auto yaw = [](const CameraSettings& c) { return c.yaw; };
    const auto sensitivity = [](const CameraSettings& c) { return c.sensitivity; };
    // Shared by the four values that are finite but outside the allowed angles. 1e-40 is above 0
    // and still refused, because the lower limit is 0.001 and not 0.
    const std::string fovRule =
        " is not a field of view of at least 0.001 and below 180 degrees. Using the default 60";
    // The order of the checks decides which key is blamed. With near = 2 and far = 1, far is
    // replaced by 100 and near is kept. With near = 500 alone, far is already its default, so near
    // is the one replaced. far = 0.1 equals the default near and is therefore not beyond it. 3e38
    // still fits a float, whose largest value is about 3.4e38, so it passes the finite check and
    // is stopped by the range; 1e39 does not fit and gets the other message.
    const Case cases[] = {
        {"fov = 0", "fov = 0" + fovRule, fov, 60.0f},
        {"fov = 180", "fov = 180" + fovRule, fov, 60.0f},
        {"fov = -30", "fov = -30" + fovRule, fov, 60.0f},
        {"fov = 1e-40", "fov = 1e-40" + fovRule, fov, 60.0f},
        {"fov = nan", "fov = nan is not a finite single-precision number. Using the default 60", fov, 60.0f},
        {"near = 0", "near = 0 is not a distance above 0. Using the default 0.1", nearPlane, 0.1f},
        // Above 0 as a double, 0 as the float the camera keeps.
        {"near = 2e-99", "near = 2e-99 is not a distance above 0. Using the default 0.1", nearPlane, 0.1f},
        {"near = -1", "near = -1 is not a distance above 0. Using the default 0.1", nearPlane, 0.1f},
        {"near = 1e39", "near = 1e39 is not a finite single-precision number. Using the default 0.1",
         nearPlane, 0.1f},
        {"far = 0.1", "far = 0.1 is not beyond near (0.1) with a finite projection. Using the default 100",
         farPlane, 100.0f},
        {"near = 2\nfar = 1",
         "far = 1 is not beyond near (2) with a finite projection. Using the default 100", farPlane, 100.0f},
        // The default far then lies before near, so near goes back to its default too.
        {"near = 3e37\nfar = 3e38",
         "far = 3e38 is not beyond near (3e+37) with a finite projection. Using the default 100 instead.\n"
         "ERROR: cam.ini: near = 3e37 is not closer than far (100). Using the default 0.1",
         nearPlane, 0.1f},
        {"far = 1e300", "far = 1e300 is not a finite single-precision number. Using the default 100",
         farPlane, 100.0f},
        {"far = -inf", "far = -inf is not a finite single-precision number. Using the default 100", farPlane,
         100.0f},
        {"near = 500", "near = 500 is not closer than far (100). Using the default 0.1", nearPlane, 0.1f},
        {"yaw = inf", "yaw = inf is not a finite single-precision number. Using the default 0", yaw, 0.0f},
        {"sensitivity = 3e38",
         "sensitivity = 3e38 is not between -90 and 90 degrees per pixel. Using the default 0.1", sensitivity,
         0.1f},
        {"sensitivity = nan",
         "sensitivity = nan is not a finite single-precision number. Using the default 0.1", sensitivity,
         0.1f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.content);
        // A case may hold two lines, as the near and far pairs do, so the section header goes in
        // front once for all of them.
        const INIReader reader = open(std::string("[camera]\n") + c.content + "\n");
        std::ostringstream report;
        const CameraSettings camera = readCameraSettings(reader, "cam.ini", report);
        // Compares the whole report, so an extra message fails the case just as a missing one
        // does.
        EXPECT_EQ(report.str(), "ERROR: cam.ini: " + c.line + " instead.\n");
        // Exact comparison is right here: the default is the same float constant on both sides and
        // nothing has been computed from it.
        EXPECT_EQ(c.field(camera), c.expected);
    }

    // Values at the edges of what works are taken silently.
    std::ostringstream quiet;
    // Each value sits just inside its limit: fov is below 180, far is beyond near by only 0.001,
    // and -90 is itself an allowed sensitivity. A yaw of 1e30 is finite, and that is all that is
    // asked of it.
    const CameraSettings edges =
        readCameraSettings(open("[camera]\nfov = 179.5\nnear = 0.001\nfar = 0.002\nsensitivity = -90\n"
                                "yaw = 1e30\n"),
                           "cam.ini", quiet);
    EXPECT_EQ(quiet.str(), "");
    EXPECT_EQ(edges.fov, 179.5f);
    EXPECT_EQ(edges.farPlane, 0.002f);
    EXPECT_EQ(edges.sensitivity, -90.0f);
}

// The limit is inclusive: 16384 is taken without a message, and 32767 is refused although it is an
// ordinary integer.
TEST_F(SettingsText, WindowSidesBeyondWhatTheWindowSystemCanMakeAreReplaced) {
    // The second member is the message after the file name; an empty one means that nothing may be
    // reported.
    const std::pair<const char*, std::string> cases[] = {
        {"width = 32767", "width = 32767 is larger than 16384 pixels, the largest window side the game "
                          "asks for. Using the default 2600 instead.\n"},
        {"height = 100000", "height = 100000 is larger than 16384 pixels, the largest window side the game "
                            "asks for. Using the default 1600 instead.\n"},
        {"width = 16384", ""},
    };
    for (const auto& [content, line] : cases) {
        SCOPED_TRACE(content);
        std::ostringstream report;
        // No file name is passed, so the message must name the standard window file. The text also
        // ends without a line break, and its last line must still count.
        const WindowSettings window = readWindowSettings(open(std::string("[window]\n") + content), report);
        EXPECT_EQ(report.str(), line.empty() ? "" : "ERROR: assets/settings/window_pellix.ini: " + line);
        // Both sides are checked in every case. The one that is not given keeps its default, 2600
        // or 1600, which is within the limit too.
        EXPECT_LE(window.width, 16384);
        EXPECT_LE(window.height, 16384);
    }
}

// The title screen's idle time: a real by the usual rules; a number that cannot be a time is reported.
TEST_F(SettingsText, AttractIdleSecondsTakesZeroOrMoreSeconds) {
    // The third member is the value as the message quotes it, and empty when no message is due.
    // Text that does not convert, such as soon, gives 30 silently; a number that converts but
    // cannot be used, such as -1, gives 30 with a message. 1e1s is read as 10 because trailing
    // text is ignored.
    const std::tuple<const char*, float, std::string> cases[] = {
        {"", 30.0f, ""},
        {"attract_idle_seconds = 0", 0.0f, ""},
        {"attract_idle_seconds = 2.5", 2.5f, ""},
        {"attract_idle_seconds = 1e1s", 10.0f, ""},
        {"attract_idle_seconds = soon", 30.0f, ""},
        {"attract_idle_seconds = -1", 30.0f, "-1"},
        {"attract_idle_seconds = inf", 30.0f, "inf"},
        {"attract_idle_seconds = 1e39", 30.0f, "1e39"},
    };
    for (const auto& [content, seconds, refused] : cases) {
        SCOPED_TRACE(content);
        std::ostringstream report;
        const WindowSettings window =
            readWindowSettings(open(std::string("[window]\n") + content), report, "w.ini");
        // An exact match is safe because 0, 2.5, 10 and 30 all have exact float forms.
        EXPECT_EQ(window.attractIdleSeconds, seconds);
        // The refused text is quoted as written, so inf and 1e39 appear as the player typed them
        // and not as a converted number.
        EXPECT_EQ(report.str(), refused.empty() ? ""
                                                : "ERROR: w.ini: attract_idle_seconds = " + refused +
                                                      " is not a number of seconds of 0 or more. Using the "
                                                      "default 30 instead.\n");
    }
}

// The player's text size and captions, in [ui] of the window file.
TEST_F(SettingsText, TextScaleTakesThreeQuartersToTwice) {
    // Both ends of the range, 0.75 and 2, are accepted, and 2.01 is the nearest miss. The word big
    // does not convert and is silent, while nan does convert and is reported.
    const std::tuple<const char*, float, std::string> cases[] = {
        {"", 1.0f, ""},
        {"text_scale = 0.75", 0.75f, ""},
        {"text_scale = 2", 2.0f, ""},
        {"text_scale = 1.25", 1.25f, ""},
        {"text_scale = big", 1.0f, ""},
        {"text_scale = 0.5", 1.0f, "0.5"},
        {"text_scale = 2.01", 1.0f, "2.01"},
        {"text_scale = nan", 1.0f, "nan"},
        {"text_scale = -1", 1.0f, "-1"},
    };
    for (const auto& [content, scale, refused] : cases) {
        SCOPED_TRACE(content);
        std::ostringstream report;
        const WindowSettings window =
            readWindowSettings(open(std::string("[ui]\n") + content), report, "w.ini");
        EXPECT_EQ(window.textScale, scale);
        // captions shares the section with text_scale, so this shows that a refused size leaves
        // the neighbouring key at its default of true.
        EXPECT_TRUE(window.captions);
        EXPECT_EQ(report.str(), refused.empty()
                                    ? ""
                                    : "ERROR: w.ini: text_scale = " + refused +
                                          " is not a text size from 0.75 to 2. Using the default 1 "
                                          "instead.\n");
    }
    // A separate stream, because the ones in the loop end with each case.
    std::ostringstream report;
    EXPECT_FALSE(readWindowSettings(open("[ui]\ncaptions = off\n"), report).captions);
}

// Reads four sections from a single reader, so each read function has to find its own section
// among the others. All values but ambience_volume = 1 differ from the defaults listed in
// expectDefaults, so a key that was not read would show as a failed check.
TEST_F(SettingsText, EveryKeyOfEveryFile) {
    const INIReader reader = open("[window]\nwidth=640\nheight=480\nrefresh_rate=75\nfullscreen=true\n"
                                  "title=Pellix Test\nvsync=off\nmax_fps=30\nraw_mouse=no\n"
                                  "[camera]\nfov=70\nnear=0.5\nfar=250\nyaw=-90\npitch=12.5\n"
                                  "sensitivity=0.25\ninvert_y=yes\n"
                                  "[renderer]\nwireframe=true\nbackface_culling=true\nnormals=true\n"
                                  "texcoords=true\ndepthtest=false\nnormal_mapping=false\nquality=full\n"
                                  "render_scale=1\ntarget_fps=20\n"
                                  "[audio]\nenabled=false\nmaster_volume=0.8\neffects_volume=0\n"
                                  "ambience_volume=1\n");
    // Reading does not use up the reader, so the same object serves the calls that follow.
    const WindowSettings window = readWindowSettings(reader);
    EXPECT_EQ(window.width, 640);
    EXPECT_EQ(window.height, 480);
    EXPECT_EQ(window.refreshRate, 75);
    EXPECT_TRUE(window.fullscreen);
    EXPECT_EQ(window.title, "Pellix Test");
    EXPECT_FALSE(window.vsync);
    EXPECT_EQ(window.maxFps, 30);
    EXPECT_FALSE(window.rawMouse);

    const CameraSettings camera = readCameraSettings(reader);
    EXPECT_FLOAT_EQ(camera.fov, 70.0f);
    EXPECT_FLOAT_EQ(camera.nearPlane, 0.5f);
    EXPECT_FLOAT_EQ(camera.farPlane, 250.0f);
    EXPECT_FLOAT_EQ(camera.yaw, -90.0f);
    EXPECT_FLOAT_EQ(camera.pitch, 12.5f);
    EXPECT_FLOAT_EQ(camera.sensitivity, 0.25f);
    EXPECT_TRUE(camera.invertY);

    const RendererSettings renderer = readRendererSettings(reader);
    EXPECT_TRUE(renderer.wireframe);
    EXPECT_TRUE(renderer.backfaceCulling);
    EXPECT_TRUE(renderer.drawNormals);
    EXPECT_TRUE(renderer.drawTexcoords);
    EXPECT_FALSE(renderer.depthTest);
    EXPECT_FALSE(renderer.normalMapping);
    EXPECT_EQ(renderer.quality, Quality::Full);
    EXPECT_EQ(renderer.renderScale, 1.0f);
    EXPECT_EQ(renderer.targetFps, 20);

    const AudioSettings audio = readAudioSettings(reader);
    EXPECT_FALSE(audio.enabled);
    EXPECT_FLOAT_EQ(audio.masterVolume, 0.8f);
    EXPECT_FLOAT_EQ(audio.effectsVolume, 0.0f);
    EXPECT_FLOAT_EQ(audio.ambienceVolume, 1.0f);
}

// Shared by the tests on shipped files and on files that could not be loaded. It reads every group
// from whatever reader it gets, so a reader that holds one section also shows that absent sections
// give defaults. The literals are written out here on purpose: comparing with a default-built
// struct would pass even when a default was changed by mistake.
void expectDefaults(const INIReader& reader) {
    const WindowSettings window = readWindowSettings(reader);
    EXPECT_EQ(window.width, 2600);
    EXPECT_EQ(window.height, 1600);
    EXPECT_EQ(window.refreshRate, 60);
    EXPECT_FALSE(window.fullscreen);
    EXPECT_EQ(window.title, "Tobolt Pellix");
    EXPECT_TRUE(window.vsync);
    EXPECT_EQ(window.maxFps, 0);
    EXPECT_TRUE(window.rawMouse);

    const CameraSettings camera = readCameraSettings(reader);
    EXPECT_FLOAT_EQ(camera.fov, 60.0f);
    EXPECT_FLOAT_EQ(camera.nearPlane, 0.1f);
    EXPECT_FLOAT_EQ(camera.farPlane, 100.0f);
    EXPECT_FLOAT_EQ(camera.yaw, 0.0f);
    EXPECT_FLOAT_EQ(camera.pitch, 0.0f);
    EXPECT_FLOAT_EQ(camera.sensitivity, 0.1f);
    EXPECT_FALSE(camera.invertY);

    const RendererSettings renderer = readRendererSettings(reader);
    EXPECT_FALSE(renderer.wireframe);
    EXPECT_FALSE(renderer.backfaceCulling);
    EXPECT_FALSE(renderer.drawNormals);
    EXPECT_FALSE(renderer.drawTexcoords);
    EXPECT_TRUE(renderer.depthTest);
    EXPECT_TRUE(renderer.normalMapping);
    EXPECT_EQ(renderer.quality, Quality::Auto);
    EXPECT_EQ(renderer.renderScale, 0.4f);
    EXPECT_EQ(renderer.targetFps, 30);

    const AudioSettings audio = readAudioSettings(reader);
    EXPECT_TRUE(audio.enabled);
    EXPECT_FLOAT_EQ(audio.masterVolume, 1.0f);
    EXPECT_FLOAT_EQ(audio.effectsVolume, 1.0f);
    EXPECT_FLOAT_EQ(audio.ambienceVolume, 1.0f);

    // Missing bindings must be silent as well, so the log is checked before the keys.
    std::ostringstream log;
    const KeyBindings keys = readKeyBindings(reader, "controls", log);
    EXPECT_EQ(log.str(), "");
    // Each entry holds a pointer to a member of the bindings, which lets one loop compare all of
    // them; the settings key in the message tells which one differs.
    for (const BoundAction& action : boundActions) {
        EXPECT_EQ(keys.*action.member, defaultKeyBindings().*action.member) << action.settingsKey;
    }
}

// Covers the split between a number outside 0 to 1, which gets one line, and text that is no
// number, which gets none.
TEST_F(SettingsText, AVolumeOutsideZeroToOneIsRefusedWithOneLine) {
    struct Case {
        const char* content;
        const char* line;
    };
    // The message quotes the value as written, including the trailing word in "2e0 please",
    // although only the 2 counted as the number. Unlike the camera, the volumes have no separate
    // message for inf, nan or 1e39: the range message covers them.
    const Case cases[] = {
        {"[audio]\nmaster_volume = 1.5\n", "ERROR: assets/settings/audio_standard.ini: master_volume = 1.5 "
                                           "is not a volume from 0 to 1. Using the default 1 instead.\n"},
        {"[audio]\neffects_volume = -0.1\n",
         "ERROR: assets/settings/audio_standard.ini: effects_volume = -0.1 is not a volume from 0 to 1. "
         "Using the default 1 instead.\n"},
        {"[audio]\nambience_volume = 2e0 please\n",
         "ERROR: assets/settings/audio_standard.ini: ambience_volume = 2e0 please is not a volume from 0 to "
         "1. Using the default 1 instead.\n"},
        // No finite number is no volume either.
        {"[audio]\nmaster_volume = inf\n", "ERROR: assets/settings/audio_standard.ini: master_volume = inf "
                                           "is not a volume from 0 to 1. Using the default 1 instead.\n"},
        {"[audio]\neffects_volume = nan\n", "ERROR: assets/settings/audio_standard.ini: effects_volume = nan "
                                            "is not a volume from 0 to 1. Using the default 1 instead.\n"},
        {"[audio]\nambience_volume = 1e39\n",
         "ERROR: assets/settings/audio_standard.ini: ambience_volume = 1e39 is not a volume from 0 to 1. "
         "Using the default 1 instead.\n"},
        // Bytes that would drive the terminal are shown, not sent.
        {"[audio]\nmaster_volume = 7\x1b[2J\x07\n",
         "ERROR: assets/settings/audio_standard.ini: master_volume = 7\\x1B[2J\\x07 is not a volume from 0 "
         "to 1. Using the default 1 instead.\n"},
        // The ends of the range are fine, and a value that does not convert keeps its default silently.
        {"[audio]\nmaster_volume = 0\neffects_volume = 1\nambience_volume = loud\n", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.content);
        const INIReader reader = open(c.content);
        // Started only after open has returned, because open runs a capture of its own and
        // GoogleTest allows one at a time.
        testing::internal::CaptureStdout();
        const AudioSettings audio = readAudioSettings(reader);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.line);
        EXPECT_GE(audio.masterVolume, 0.0f);
        EXPECT_LE(audio.effectsVolume, 1.0f);
        // Holds in every case: ambience_volume is either absent, refused or not a number, and each
        // of these leads to 1.
        EXPECT_FLOAT_EQ(audio.ambienceVolume, 1.0f);
    }
}

TEST(SettingsFile, TheShippedFilesSpellOutEveryKeyAtItsDefault) {
    // Pairs one section of a file with the keys that must be written out in it. A file with two
    // sections takes two entries, as the window file does for window and ui.
    struct File {
        const char* path;
        const char* section;
        std::vector<const char*> keys;
    };
    // These lists are kept by hand. A key added to a shipped file's section belongs here too if
    // its presence is to be checked by this test.
    const File files[] = {
        {"assets/settings/window_pellix.ini",
         "window",
         {"width", "height", "refresh_rate", "fullscreen", "title", "vsync", "max_fps", "raw_mouse",
          "attract_idle_seconds"}},
        {"assets/settings/window_pellix.ini", "ui", {"text_scale", "captions"}},
        {"assets/settings/camera_front.ini",
         "camera",
         {"fov", "near", "far", "yaw", "pitch", "sensitivity", "invert_y"}},
        {"assets/settings/renderer_standard.ini",
         "renderer",
         {"wireframe", "backface_culling", "normals", "texcoords", "depthtest", "normal_mapping", "quality",
          "render_scale", "target_fps"}},
        {"assets/settings/audio_standard.ini",
         "audio",
         {"enabled", "master_volume", "effects_volume", "ambience_volume"}},
        {"assets/settings/controls_standard.ini",
         "controls",
         {"forward", "back", "left", "right", "jump", "interact", "map", "pause", "screenshot",
          "fullscreen"}},
    };
    for (const File& file : files) {
        SCOPED_TRACE(file.path);
        testing::internal::CaptureStdout();
        // The full path is needed to find the file from any working directory, while the short one
        // is the name that messages use.
        const INIReader reader =
            openLocatedSettingsFile(std::string(PELLIX_SOURCE_DIR) + "/" + file.path, file.path);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        // Zero means that the parser met no malformed line; otherwise this would be the number of
        // the first bad one.
        EXPECT_EQ(reader.ParseError(), 0);
        for (const char* key : file.keys) {
            // The values alone could not show this, because a key that is missing reads as its
            // default and looks the same as one spelled out.
            EXPECT_TRUE(reader.HasValue(file.section, key)) << key;
        }
        // Run once per entry, over all groups, so it also catches a shipped file that sets
        // something belonging to another group.
        expectDefaults(reader);
    }
}

TEST(SettingsFile, NotFoundWritesOneLineWithThePathAsGivenAndKeepsEveryDefault) {
    testing::internal::CaptureStdout();
    // An empty located path stands for a search that found nothing. The message then has to use
    // the second argument, the path as the player gave it.
    const INIReader reader = openLocatedSettingsFile("", "my/camera.ini");
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "ERROR: Failed to load 'my/camera.ini'. Using default values instead.\n");
    expectDefaults(reader);
}

TEST(SettingsFile, AFileThatDoesNotOpenCountsAsNotFound) {
    // Vanished between the search and the read.
    TempTree tree;
    testing::internal::CaptureStdout();
    // The path points into the tree, but nothing was written there. The message names the settings
    // path and not the temporary one, just as for a file that was never found.
    const INIReader reader = openLocatedSettingsFile(tree.path("gone.ini"), "assets/settings/gone.ini");
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "ERROR: Failed to load 'assets/settings/gone.ini'. Using default values instead.\n");
    expectDefaults(reader);
}

TEST(SettingsFile, EmptyAndBinaryFilesGiveDefaultsWithoutAMessage) {
    TempTree tree;
    // The binary text is built with an explicit length because it starts with a NUL, where a plain
    // literal would count as empty. The last entry has a section header without its closing
    // bracket.
    const std::string contents[] = {"", std::string("\0\xff\xfe[window\n=\n\x01", 12), "[window\nwidth=5\n"};
    for (const std::string& content : contents) {
        const std::string path = tree.write("odd.ini", content);
        testing::internal::CaptureStdout();
        const INIReader reader = openLocatedSettingsFile(path, "odd.ini");
        // Lines that cannot be parsed are passed over without a word; an empty file is no failure
        // to load.
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        EXPECT_EQ(readWindowSettings(reader).title, "Tobolt Pellix");
    }
}

// The reader takes lines of up to 199 bytes and read a longer one in pieces: the tail of a long
// comment became a setting. Such a line is named and ignored whole; the lines around it still count.
TEST(SettingsFile, ALineTooLongForTheReaderIsNamedAndIgnoredWhole) {
    // Holds the file's content together with both settings that could be affected and the full
    // output, so a case proves what was kept as well as what was dropped.
    struct Case {
        const char* name;
        std::string content;
        int width;
        std::string title;
        std::string output;
    };
    // One text serves every case that has an overlong line, because that line is always the
    // second.
    const std::string tooLong =
        "ERROR: my.ini: line 2 is longer than 199 bytes; the whole line is ignored.\n";
    // "title = " takes 8 bytes, so 191 more make exactly 199 and fit, while 192 make 200 and the
    // line is dropped. A CR before the line break is not counted. In the last-line case a leftover
    // tail would set width to 400, so 2600 shows that the line was dropped to the end of the file.
    // The NUL is appended as a single char so that the string goes on after it.
    const Case cases[] = {
        {"a comment with a setting in its tail",
         "[window]\n# " + std::string(250, '-') + " width = 400\nwidth = 640\n", 640, "Tobolt Pellix",
         tooLong},
        {"a value", "[window]\ntitle = " + std::string(192, 'x') + "\nwidth = 640\n", 640, "Tobolt Pellix",
         tooLong},
        {"199 bytes fit", "[window]\ntitle = " + std::string(191, 'x') + "\n", 2600, std::string(191, 'x'),
         ""},
        {"so do 199 and a CR", "[window]\r\ntitle = " + std::string(191, 'x') + "\r\n", 2600,
         std::string(191, 'x'), ""},
        {"the last line, with no line break", "[window]\n;" + std::string(300, ';') + "width=400", 2600,
         "Tobolt Pellix", tooLong},
        // Read from the file, a NUL cut only its own line short.
        {"a NUL", std::string("[window]\ntitle = a") + '\0' + "b\nwidth = 640\n", 640, "a", ""},
    };
    TempTree tree;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = tree.write("my.ini", c.content);
        testing::internal::CaptureStdout();
        // Only the opening and reading happen inside the capture; the file is written before it
        // starts.
        const WindowSettings window = readWindowSettings(openLocatedSettingsFile(path, "my.ini"));
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.output);
        EXPECT_EQ(window.width, c.width);
        EXPECT_EQ(window.title, c.title);
    }
}

TEST(SettingsFile, AFileOfOverAMebibyteOrAFolderIsNotRead) {
    TempTree tree;
    // The first file is 21 bytes of valid settings followed by 1048576 line breaks, so it is just
    // over the limit of 1 << 20 bytes. Its width of 640 stands at the very top, and the expected
    // 2600 therefore proves that not even the beginning was used. Each write returns the path to
    // open.
    const std::pair<std::string, std::string> cases[] = {
        {tree.write("huge.ini", "[window]\nwidth = 640\n" + std::string(1 << 20, '\n')),
         "ERROR: Failed to load 'my.ini': it is larger than 1 MiB. Using default values instead.\n"},
        {tree.makeDirectory("folder.ini"), "ERROR: Failed to load 'my.ini'. Using default values instead.\n"},
    };
    for (const auto& [path, line] : cases) {
        testing::internal::CaptureStdout();
        const WindowSettings window = readWindowSettings(openLocatedSettingsFile(path, "my.ini"));
        EXPECT_EQ(testing::internal::GetCapturedStdout(), line);
        EXPECT_EQ(window.width, 2600);
    }
}

// A path option takes effect through two fields, the flag that it was given and its value, so the
// test sets both.
TEST(SettingsFile, TheChosenPathFollowsTheCommandLine) {
    CommandLineOptions options;
    EXPECT_EQ(cameraSettingsPath(options), "assets/settings/camera_front.ini");
    EXPECT_EQ(rendererSettingsPath(options), "assets/settings/renderer_standard.ini");
    // Compared as C strings, since comparing the two pointers would only tell whether they are the
    // same object.
    EXPECT_STREQ(windowSettingsPath, "assets/settings/window_pellix.ini");
    EXPECT_STREQ(audioSettingsPath, "assets/settings/audio_standard.ini");

    options.initCameraGiven = true;
    options.initCamera = "other/cam.ini";
    options.initRendererGiven = true;
    options.initRenderer = "other/ren.ini";
    // Asked while the camera and renderer options are already set, to show that they do not affect
    // the window's path.
    EXPECT_EQ(windowSettingsFile(options), "assets/settings/window_pellix.ini");
    options.initWindowGiven = true;
    options.initWindow = "other/win.ini";
    EXPECT_EQ(cameraSettingsPath(options), "other/cam.ini");
    EXPECT_EQ(rendererSettingsPath(options), "other/ren.ini");
    EXPECT_EQ(windowSettingsFile(options), "other/win.ini");
}

// Builds an argument array like the one main receives. The vector is taken by value so that the
// strings are writable and belong to this call; they are gone when it returns, so the options must
// not keep pointers into them.
CommandLineOptions parse(std::vector<std::string> arguments) {
    // Takes the place of the program name. It has to go in before the pointers are collected,
    // because inserting moves the strings and would leave earlier pointers dangling.
    arguments.insert(arguments.begin(), "pellix");
    std::vector<char*> argv;
    for (std::string& argument : arguments) {
        argv.push_back(argument.data());
    }
    // The array ends with a null pointer as in main, and the count passed on does not include it.
    argv.push_back(nullptr);
    return parseCommandLine(static_cast<int>(arguments.size()), argv.data());
}

// The baseline for the other command-line tests: a flag they find set must have come from their
// arguments.
TEST(CommandLine, NoArgumentsLeaveEveryDefault) {
    const CommandLineOptions options = parse({});
    EXPECT_FALSE(options.runHeadless);
    EXPECT_FALSE(options.filenameGiven);
    EXPECT_FALSE(options.initCameraGiven);
    EXPECT_FALSE(options.initRendererGiven);
    EXPECT_FALSE(options.inputScriptGiven);
    EXPECT_FALSE(options.recordInputGiven);
    EXPECT_FALSE(options.fixedDtGiven);
    EXPECT_FALSE(options.benchmark);
    EXPECT_FALSE(options.recordVideoGiven);
    EXPECT_FALSE(options.mute);
    EXPECT_FALSE(options.logSound);
    EXPECT_FALSE(options.help);
}

TEST(CommandLine, EveryOptionWithItsValue) {
    // All of these stand on one line, so the test also shows that they do not disturb each other.
    // Plain values such as shot match no option name when the scan reaches them.
    const CommandLineOptions options =
        parse({"--run_headless", "--filename", "shot", "--init_camera", "c.ini", "--init_renderer", "r.ini",
               "--input_script", "demo.txt", "--record_input", "rec.txt", "--fixed_dt", "0.02", "--benchmark",
               "--record_video", "escape.mp4", "--mute", "--log_sound", "--help"});
    EXPECT_TRUE(options.runHeadless);
    EXPECT_TRUE(options.filenameGiven);
    EXPECT_EQ(options.filename, "shot");
    EXPECT_TRUE(options.initCameraGiven);
    EXPECT_EQ(options.initCamera, "c.ini");
    EXPECT_TRUE(options.initRendererGiven);
    EXPECT_EQ(options.initRenderer, "r.ini");
    EXPECT_TRUE(options.inputScriptGiven);
    EXPECT_EQ(options.inputScript, "demo.txt");
    EXPECT_TRUE(options.recordInputGiven);
    EXPECT_EQ(options.recordInput, "rec.txt");
    EXPECT_TRUE(options.fixedDtGiven);
    EXPECT_FLOAT_EQ(options.fixedDt, 0.02f);
    EXPECT_TRUE(options.benchmark);
    EXPECT_TRUE(options.recordVideoGiven);
    EXPECT_EQ(options.recordVideo, "escape.mp4");
    EXPECT_TRUE(options.mute);
    EXPECT_TRUE(options.logSound);
    EXPECT_TRUE(options.help);
}

// The options whose value is a name or a path: each keeps it as written.
TEST(CommandLine, EveryPathOptionKeepsItsValue) {
    // Pointers to members let one loop check the flag and the value that belong together. An
    // option of the same kind needs only another row.
    const struct {
        const char* option;
        bool CommandLineOptions::*given;
        std::string CommandLineOptions::*value;
    } cases[] = {
        {"--init_window", &CommandLineOptions::initWindowGiven, &CommandLineOptions::initWindow},
        {"--demo", &CommandLineOptions::demoGiven, &CommandLineOptions::demo},
        {"--stills", &CommandLineOptions::stillsGiven, &CommandLineOptions::stills},
    };
    for (const auto& c : cases) {
        // The space in the value shows that an argument is taken whole and not split.
        const CommandLineOptions options = parse({c.option, "some place/x.txt"});
        EXPECT_TRUE(options.*c.given) << c.option;
        EXPECT_EQ(options.*c.value, "some place/x.txt") << c.option;
        // As the last argument the option has nothing to take, so its flag must stay false.
        EXPECT_FALSE(parse({c.option}).*c.given) << c.option << " without a value";
    }
}

// The scan does not skip an argument that was taken as a value. After --filename takes
// "--run_headless", the scan goes on with that same argument and sets the headless flag too.
TEST(CommandLine, TheValueIsAlsoReadAsAnOption) {
    const CommandLineOptions options = parse({"--filename", "--run_headless"});
    EXPECT_TRUE(options.filenameGiven);
    EXPECT_EQ(options.filename, "--run_headless");
    EXPECT_TRUE(options.runHeadless);

    // The same rule twice in a row: --init_camera takes the next option's name as its value, and
    // that option is then read in its own right and takes r.ini.
    const CommandLineOptions chained = parse({"--init_camera", "--init_renderer", "r.ini"});
    EXPECT_EQ(chained.initCamera, "--init_renderer");
    EXPECT_TRUE(chained.initRendererGiven);
    EXPECT_EQ(chained.initRenderer, "r.ini");
}

TEST(CommandLine, ARepeatedOptionKeepsTheLastValue) {
    const CommandLineOptions options = parse({"--init_camera", "first.ini", "--init_camera", "second.ini"});
    EXPECT_TRUE(options.initCameraGiven);
    EXPECT_EQ(options.initCamera, "second.ini");
}

TEST(CommandLine, AnOptionWithoutAValueIsIgnored) {
    // Each of these needs a value and is placed last, where no argument follows it.
    const char* const lastOnes[] = {"--filename",     "--init_camera",  "--init_renderer",
                                    "--input_script", "--record_input", "--fixed_dt"};
    for (const char* last : lastOnes) {
        SCOPED_TRACE(last);
        // The flag in front shows that a missing value at the end does not undo what was read
        // before.
        const CommandLineOptions options = parse({"--run_headless", last});
        EXPECT_TRUE(options.runHeadless);
        EXPECT_FALSE(options.filenameGiven);
        EXPECT_FALSE(options.initCameraGiven);
        EXPECT_FALSE(options.initRendererGiven);
        EXPECT_FALSE(options.inputScriptGiven);
        EXPECT_FALSE(options.recordInputGiven);
        EXPECT_FALSE(options.fixedDtGiven);
    }
    // An earlier value stays when the option comes back without one.
    const CommandLineOptions kept = parse({"--init_camera", "a.ini", "--init_camera"});
    EXPECT_EQ(kept.initCamera, "a.ini");
}

TEST(CommandLine, UnknownArgumentsAreIgnoredSilently) {
    testing::internal::CaptureStdout();
    const CommandLineOptions options =
        parse({"--RUN_HEADLESS", "--run_headless=1", "-h", "run_headless", "", "--filenamex", "x"});
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_FALSE(options.runHeadless);
    EXPECT_FALSE(options.filenameGiven);
    EXPECT_FALSE(options.help);
}

TEST(CommandLine, AFixedStepMustBeAPositiveNumberOfSeconds) {
    // Below a microsecond the step is lost to the float clock (1e-50 is 0 as a float, 1e-45 a
    // denormal): the game clock would stand still and a script's "wait" never end.
    const char* const bad[] = {"abc", "0",     "-0.1",  "0.02s", "",          "nan",
                               "inf", "1e999", "1e-50", "1e-45", "0.0000009", "-1e-50"};
    // Stricter than the settings files: 0.02s is refused for its trailing letter, where a real in
    // a file would be read up to it. The empty argument is present but holds no number, so it is
    // reported too.
    for (const char* value : bad) {
        SCOPED_TRACE(value);
        testing::internal::CaptureStdout();
        const CommandLineOptions options = parse({"--fixed_dt", value});
        // The value is repeated between quotes exactly as given, which keeps even the empty one
        // visible in the message.
        EXPECT_EQ(testing::internal::GetCapturedStdout(),
                  std::string("ERROR: Ignoring --fixed_dt '") + value +
                      "': it needs a positive number of seconds, at least 0.000001.\n");
        EXPECT_FALSE(options.fixedDtGiven);
    }
    // Control bytes in the value are shown escaped, never sent to the terminal as they are.
    testing::internal::CaptureStdout();
    // Only the message matters here, so the returned options are dropped.
    parse({"--fixed_dt", "\x1b[2J\x07\r0.1"});
    const std::string line = testing::internal::GetCapturedStdout();
    // Searches for any one of the three control characters. The line break that ends the message
    // is not among them.
    EXPECT_EQ(line.find_first_of("\x1b\x07\r"), std::string::npos) << line;
    // Searching backwards from position 0 can match only at the start, so this asks whether the
    // line begins with the text.
    EXPECT_EQ(line.rfind("ERROR: Ignoring --fixed_dt '", 0), 0u) << line;
    // The lower limit itself is allowed, in both spellings, and must come out as the same float as
    // the literal.
    const std::pair<const char*, float> good[] = {{"0.000001", 1e-6f}, {"1e-6", 1e-6f}, {"0.25", 0.25f}};
    for (const auto& [value, seconds] : good) {
        SCOPED_TRACE(value);
        testing::internal::CaptureStdout();
        const CommandLineOptions options = parse({"--fixed_dt", value});
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        EXPECT_TRUE(options.fixedDtGiven);
        EXPECT_EQ(options.fixedDt, seconds);
    }
}

TEST(CommandLine, HelpNamesEveryOptionAndEveryKeyWithItsDefault) {
    const std::string help = helpText();
    // Each entry is looked up as a plain substring anywhere in the help, so neither order nor
    // description is checked. fullscreen appears twice because two sections use that key, once as
    // a window flag and once as a key binding.
    const char* const expected[] = {"--run_headless",
                                    "--filename NAME",
                                    "--init_camera PATH",
                                    "--init_renderer PATH",
                                    "--init_window PATH",
                                    "--demo FILE",
                                    "--stills FOLDER",
                                    "attract_idle_seconds = 30",
                                    "text_scale = 1",
                                    "captions = true",
                                    "--input_script FILE",
                                    "--record_input FILE",
                                    "--fixed_dt SECONDS",
                                    "--benchmark",
                                    "--record_video FILE",
                                    "--mute",
                                    "--log_sound",
                                    "--help",
                                    "assets/settings/window_pellix.ini",
                                    "assets/settings/camera_front.ini",
                                    "assets/settings/renderer_standard.ini",
                                    "width = 2600",
                                    "height = 1600",
                                    "refresh_rate = 60",
                                    "fullscreen = false",
                                    "title = Tobolt Pellix",
                                    "fov = 60",
                                    "near = 0.1",
                                    "far = 100",
                                    "yaw = 0",
                                    "pitch = 0",
                                    "sensitivity = 0.1",
                                    "invert_y = false",
                                    "wireframe = false",
                                    "backface_culling = false",
                                    "normals = false",
                                    "texcoords = false",
                                    "depthtest = true",
                                    "normal_mapping = true",
                                    "quality = auto",
                                    "render_scale = 0.4",
                                    "target_fps = 30",
                                    "assets/settings/audio_standard.ini",
                                    "enabled = true",
                                    "master_volume = 1",
                                    "effects_volume = 1",
                                    "ambience_volume = 1",
                                    "vsync = true",
                                    "max_fps = 0",
                                    "raw_mouse = true",
                                    "assets/settings/controls_standard.ini",
                                    "forward = W",
                                    "jump = SPACE",
                                    "pause = P",
                                    "screenshot = F12",
                                    "fullscreen = ENTER"};
    for (const char* item : expected) {
        // Carries on after a miss, so one run lists everything that the help lacks.
        EXPECT_NE(help.find(item), std::string::npos) << item;
    }
}

// The usage line names the program as the player started it: installed, it is not the build's "pellix".
TEST(CommandLine, HelpUsageLineNamesTheProgramAsStarted) {
    // Only the part after the last slash is shown. An empty name falls back to pellix, and a
    // control byte in the name is written as an escape, like those in the other messages.
    const struct {
        const char* argv0;
        const char* usage;
    } cases[] = {
        {"/usr/games/tobolt-pellix", "Usage: tobolt-pellix [options]\n"},
        {"./build/bin/pellix", "Usage: pellix [options]\n"},
        {"", "Usage: pellix [options]\n"},
        {"odd\x1bname", "Usage: odd\\x1Bname [options]\n"},
    };
    for (const auto& c : cases) {
        // Checks only the start of the text, since the rest of the help follows the usage line.
        EXPECT_EQ(helpText(c.argv0).rfind(c.usage, 0), 0u) << c.argv0;
    }
}

// Within each block (the options, each settings file) every description starts in the same column.
TEST(CommandLine, HelpDescriptionsStartInOneColumnPerBlock) {
    std::istringstream help(helpText());
    std::string line;
    // Zero means that no row of the current block has been seen. A real description can never
    // start there, because a row begins with two spaces.
    std::size_t column = 0;
    int rows = 0;
    while (std::getline(help, line)) {
        // Looks for the first double space after the indentation. In "  ab    cd" the text starts
        // at 2, the gap at 4 and the description at 8. On a blank line the first search finds
        // nothing, so the second finds nothing either and the line is no row.
        const std::size_t gap = line.find("  ", line.find_first_not_of(' '));
        const bool isRow = line.rfind("  ", 0) == 0 && gap != std::string::npos;
        if (!isRow) {
            column = 0; // a heading or a blank line starts a new block
            continue;
        }
        const std::size_t description = line.find_first_not_of(' ', gap);
        if (column == 0) {
            // The first row of a block sets the column that the following rows are held to.
            column = description;
        }
        EXPECT_EQ(description, column) << line;
        ++rows;
    }
    // Without this the test would pass on a help text in which no line was recognised as a row.
    EXPECT_GT(rows, 35);
}

} // namespace

namespace {

// A value of the row other than its default that its file can hold and its kept form writes
// exactly, as the file would write it.
std::string sampleText(const SettingRow& row) {
    // Starts at the defaults and serves as scratch space: candidates are stored in it to see what
    // the field makes of them.
    GameSettings settings;
    // Rows without a numeric getter fall back to 0, so a getter must not be called before this
    // check.
    const double standard = row.get != nullptr ? row.get(settings) : 0.0;
    switch (row.type) {
    case SettingType::Flag:
        return standard != 0.0 ? "false" : "true";
    case SettingType::Words:
        return "Cave Run";
    case SettingType::Choice:
        // Takes the first choice whose value is not the default, and returns its name, because the
        // name is what a file holds.
        for (std::size_t i = 0; i < row.count; ++i) {
            if (row.values[i] != standard) {
                return row.names[i];
            }
        }
        return "";
    case SettingType::Key:
        return "F13";
    case SettingType::PadButton:
        return "Y";
    case SettingType::Whole:
    case SettingType::Real:
        break;
    }
    // Candidates are tried in order until one fits. With a default of 1 and a range of 0.75 to 2,
    // 0.5 is too low and 2 comes next. With a default of 0, halving gives the default again, so 1
    // is tried. The closing 0.5 and 2 have exact binary forms, unlike a decimal such as 0.05,
    // which helps fields kept as float.
    for (const double candidate : {standard * 0.5, standard + 1.0, standard - 1.0, 0.5, 2.0}) {
        // A row without a range takes any number. When the low end is open, the lowest value
        // itself does not belong to the range.
        const bool inRange =
            row.range == nullptr || (candidate >= row.range->low && candidate <= row.range->high &&
                                     !(row.range->lowOpen && candidate == row.range->low));
        if (candidate == standard || !inRange) {
            continue;
        }
        row.set(settings, candidate);
        const std::string text = settingText(row, settings);
        // Compares with what the field now holds and not with the candidate, since storing may
        // round. Only a text that reads back as exactly the stored number can survive being kept
        // in a file.
        if (std::strtod(text.c_str(), nullptr) == row.get(settings)) {
            return text;
        }
    }
    // Nothing fitted. The caller treats an empty text as a failure, so a new row with a narrow
    // range shows up there instead of being skipped.
    return "";
}

// One row read from a file that holds only it.
GameSettings readRowFile(const SettingRow& row, const std::string& text, std::ostream& report) {
    const std::string content =
        "[" + std::string(row.section) + "]\n" + settingKey(row) + " = " + text + "\n";
    // Parses straight from memory, without a file and so without the checks made when one is
    // opened.
    const INIReader reader(content.data(), content.size());
    GameSettings settings;
    // The settings start at their defaults, so every row other than the one in the text stays as
    // it was. The file name serves only for messages.
    readSettingsFile(row.file, reader, "row.ini", report, settings);
    return settings;
}

std::string valueOf(const SettingRow& row, const GameSettings& settings) {
    // Values are compared in the form a file holds them, which works alike for flags, words, keys
    // and numbers.
    return settingText(row, settings);
}

// Every setting is one row: read from its file, shown in --help at its default, on the Options
// screen where it has a label, and kept in the player's file and read back to the same value.
TEST(SettingsTable, EveryRowIsReadShownInHelpAndOptionsAndKeptAndReadBack) {
    const std::string help = helpText();
    // Never changed in the loop; it gives the text that the help must show and the value that a
    // sample must differ from.
    const GameSettings defaults;
    TempTree tree;
    for (const SettingRow& row : settingRows()) {
        const std::string key = settingKey(row);
        SCOPED_TRACE(std::string(row.section) + "." + key);
        EXPECT_NE(help.find(key + " = " + settingDefaultText(row, defaults)), std::string::npos);
        // Rows for keys count as shown even when their own label is empty.
        if (*row.label != '\0' || row.kind == OptionKind::Key) {
            EXPECT_LT(optionRowOf(row.section, key.c_str()), BackRow) << "shown in Options";
        }
        // The row count is the answer for a setting that is not on the screen, so this must be the
        // case for hidden rows and for no others.
        EXPECT_EQ(row.kind == OptionKind::Hidden, optionRowOf(row.section, key.c_str()) == optionRowCount());

        const std::string sample = sampleText(row);
        // Ends the whole test and not just this row, because every step after it needs a sample.
        ASSERT_FALSE(sample.empty());
        std::ostringstream report;
        const GameSettings read = readRowFile(row, sample, report);
        EXPECT_EQ(report.str(), "");
        EXPECT_EQ(valueOf(row, read), sample) << "read";
        // Guards the rest of the loop: if the sample were equal to the default, a value lost on
        // the way would still look right at the end.
        EXPECT_NE(valueOf(row, read), valueOf(row, defaults));

        // The value is saved through this object and read through a second one on the same folder,
        // so it has to come from the disk and cannot come from memory.
        PlayerSettings own(tree.path("config"));
        std::ostringstream log;
        own.open(row.file, settingsFilePath(row.file), "", log);
        ASSERT_TRUE(own.save(row.file, row.section, key, valueOf(row, read), log)) << log.str();
        PlayerSettings again(tree.path("config"));
        const INIReader reader = again.open(row.file, settingsFilePath(row.file), "", log);
        GameSettings back;
        // Uses the report from the first reading, and the final check prints it together with the
        // log, so a refusal on the way back explains the failure.
        readSettingsFile(row.file, reader, "back.ini", report, back);
        EXPECT_EQ(valueOf(row, back), sample) << "kept and read back: " << log.str() << report.str();
        // The next row must start without a kept file, or values saved for earlier rows would be
        // read along with its own.
        std::filesystem::remove_all(tree.path("config"));
    }
}

// The shipped files spell out every row at its default, so a player reading one sees every key.
TEST(SettingsTable, TheShippedFilesHoldEveryRowAtItsDefault) {
    const GameSettings defaults;
    // Goes by the setting table and not by a written list, so a new row that is missing from its
    // shipped file fails here at once.
    for (const SettingRow& row : settingRows()) {
        const std::string path = settingsFilePath(row.file);
        SCOPED_TRACE(path + ": " + settingKey(row));
        testing::internal::CaptureStdout();
        const INIReader reader = openLocatedSettingsFile(std::string(PELLIX_SOURCE_DIR) + "/" + path, path);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        // Must come before the comparison, because a missing key would read as its default and
        // pass.
        ASSERT_TRUE(reader.HasValue(row.section, settingKey(row)));
        GameSettings read;
        std::ostringstream report;
        // Reads the whole file for each row, so the empty report expected below covers all of its
        // keys and not only this one.
        readSettingsFile(row.file, reader, path, report, read);
        EXPECT_EQ(settingText(row, read), settingText(row, defaults));
        EXPECT_EQ(report.str(), "");
    }
}

// The renderer's file says what it does not use, in the line every file uses.
TEST_F(SettingsText, TheRenderersUnusableValuesGetTheLineOfEveryFile) {
    // quality takes a word, and its message lists the words allowed. nan gets the same range
    // message as 3 does, where the camera has a separate one for numbers that are not finite.
    const std::pair<const char*, const char*> cases[] = {
        {"render_scale = 0.1", "render_scale = 0.1 is not a share of the window from 0.25 to 1. Using the "
                               "default 0.4 instead."},
        {"target_fps = -3",
         "target_fps = -3 is not a frame rate from 0 to 1000. Using the default 30 instead."},
        {"brightness = 3", "brightness = 3 is not a factor from 0.5 to 2. Using the default 1 instead."},
        {"quality = best", "quality = best is not auto, full or fast. Using the default auto instead."},
        {"brightness = nan", "brightness = nan is not a factor from 0.5 to 2. Using the default 1 instead."},
    };
    for (const auto& [content, line] : cases) {
        SCOPED_TRACE(content);
        std::ostringstream report;
        const RendererSettings renderer =
            readRendererSettings(open(std::string("[renderer]\n") + content + "\n"), "r.ini", report);
        // One exact line, with the name passed by the test, so a second message would fail the
        // case.
        EXPECT_EQ(report.str(), std::string("ERROR: r.ini: ") + line + "\n");
        // Both fields are checked in every case: each is either the refused key or not given at
        // all, and the default is expected both times.
        EXPECT_EQ(renderer.brightness, 1.0f);
        EXPECT_EQ(renderer.renderScale, 0.4f);
    }
}

} // namespace
