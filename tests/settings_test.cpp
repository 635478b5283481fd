#include "app/key_bindings.h"
#include "app/settings.h"
#include "support/process.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>

namespace {

// Parses INI text the way the game does once the file has been found.
class SettingsText : public ::testing::Test {
protected:
    INIReader open(const std::string& content) {
        const std::string path = tree.write("settings.ini", content);
        testing::internal::CaptureStdout();
        INIReader reader = openLocatedSettingsFile(path, "settings.ini");
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << "a readable file is read silently";
        return reader;
    }
    TempTree tree;
};

struct ConversionCase {
    const char* name;
    const char* content;
    std::function<std::string(const INIReader&)> read;
    std::string expected;
};

std::string text(int value) {
    return std::to_string(value);
}
std::string text(bool value) {
    return value ? "true" : "false";
}
std::string text(float value) {
    return testing::PrintToString(value);
}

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

TEST_F(SettingsText, ConvertsValuesAsTheReaderDoes) {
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
    };
    for (const ConversionCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.read(open(c.content)), c.expected);
    }
}

TEST_F(SettingsText, EveryKeyOfEveryFile) {
    const INIReader reader = open("[window]\nwidth=640\nheight=480\nrefresh_rate=75\nfullscreen=true\n"
                                  "title=Pellix Test\nvsync=off\nmax_fps=30\nraw_mouse=no\n"
                                  "[camera]\nfov=70\nnear=0.5\nfar=250\nyaw=-90\npitch=12.5\n"
                                  "sensitivity=0.25\ninvert_y=yes\n"
                                  "[renderer]\nwireframe=true\nbackface_culling=true\nnormals=true\n"
                                  "texcoords=true\ndepthtest=false\nnormal_mapping=false\n");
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
}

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

    std::ostringstream log;
    const KeyBindings keys = readKeyBindings(reader, "controls", log);
    EXPECT_EQ(log.str(), "");
    for (const BoundAction& action : boundActions) {
        EXPECT_EQ(keys.*action.member, defaultKeyBindings().*action.member) << action.settingsKey;
    }
}

TEST(SettingsFile, TheShippedFilesSpellOutEveryKeyAtItsDefault) {
    struct File {
        const char* path;
        const char* section;
        std::vector<const char*> keys;
    };
    const File files[] = {
        {"assets/settings/window_pellix.ini",
         "window",
         {"width", "height", "refresh_rate", "fullscreen", "title", "vsync", "max_fps", "raw_mouse"}},
        {"assets/settings/camera_front.ini",
         "camera",
         {"fov", "near", "far", "yaw", "pitch", "sensitivity", "invert_y"}},
        {"assets/settings/renderer_standard.ini",
         "renderer",
         {"wireframe", "backface_culling", "normals", "texcoords", "depthtest", "normal_mapping"}},
        {"assets/settings/controls_standard.ini",
         "controls",
         {"forward", "back", "left", "right", "jump", "interact", "map", "pause", "screenshot",
          "fullscreen"}},
    };
    for (const File& file : files) {
        SCOPED_TRACE(file.path);
        testing::internal::CaptureStdout();
        const INIReader reader =
            openLocatedSettingsFile(std::string(PELLIX_SOURCE_DIR) + "/" + file.path, file.path);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        EXPECT_EQ(reader.ParseError(), 0);
        for (const char* key : file.keys) {
            EXPECT_TRUE(reader.HasValue(file.section, key)) << key;
        }
        expectDefaults(reader);
    }
}

TEST(SettingsFile, NotFoundWritesOneLineWithThePathAsGivenAndKeepsEveryDefault) {
    testing::internal::CaptureStdout();
    const INIReader reader = openLocatedSettingsFile("", "my/camera.ini");
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "ERROR: Failed to load 'my/camera.ini'. Using default values instead.\n");
    expectDefaults(reader);
}

TEST(SettingsFile, AFileThatDoesNotOpenCountsAsNotFound) {
    // Vanished between the search and the read.
    TempTree tree;
    testing::internal::CaptureStdout();
    const INIReader reader = openLocatedSettingsFile(tree.path("gone.ini"), "assets/settings/gone.ini");
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "ERROR: Failed to load 'assets/settings/gone.ini'. Using default values instead.\n");
    expectDefaults(reader);
}

TEST(SettingsFile, EmptyAndBinaryFilesGiveDefaultsWithoutAMessage) {
    TempTree tree;
    const std::string contents[] = {"", std::string("\0\xff\xfe[window\n=\n\x01", 12), "[window\nwidth=5\n"};
    for (const std::string& content : contents) {
        const std::string path = tree.write("odd.ini", content);
        testing::internal::CaptureStdout();
        const INIReader reader = openLocatedSettingsFile(path, "odd.ini");
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        EXPECT_EQ(readWindowSettings(reader).title, "Tobolt Pellix");
    }
}

TEST(SettingsFile, TheChosenPathFollowsTheCommandLine) {
    CommandLineOptions options;
    EXPECT_EQ(cameraSettingsPath(options), "assets/settings/camera_front.ini");
    EXPECT_EQ(rendererSettingsPath(options), "assets/settings/renderer_standard.ini");
    EXPECT_STREQ(windowSettingsPath, "assets/settings/window_pellix.ini");

    options.initCameraGiven = true;
    options.initCamera = "other/cam.ini";
    options.initRendererGiven = true;
    options.initRenderer = "other/ren.ini";
    EXPECT_EQ(cameraSettingsPath(options), "other/cam.ini");
    EXPECT_EQ(rendererSettingsPath(options), "other/ren.ini");
}

CommandLineOptions parse(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), "pellix");
    std::vector<char*> argv;
    for (std::string& argument : arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    return parseCommandLine(static_cast<int>(arguments.size()), argv.data());
}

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
    EXPECT_FALSE(options.help);
}

TEST(CommandLine, EveryOptionWithItsValue) {
    const CommandLineOptions options =
        parse({"--run_headless", "--filename", "shot", "--init_camera", "c.ini", "--init_renderer", "r.ini",
               "--input_script", "demo.txt", "--record_input", "rec.txt", "--fixed_dt", "0.02", "--benchmark",
               "--help"});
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
    EXPECT_TRUE(options.help);
}

TEST(CommandLine, TheValueIsAlsoReadAsAnOption) {
    const CommandLineOptions options = parse({"--filename", "--run_headless"});
    EXPECT_TRUE(options.filenameGiven);
    EXPECT_EQ(options.filename, "--run_headless");
    EXPECT_TRUE(options.runHeadless);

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
    const char* const lastOnes[] = {"--filename",     "--init_camera",  "--init_renderer",
                                    "--input_script", "--record_input", "--fixed_dt"};
    for (const char* last : lastOnes) {
        SCOPED_TRACE(last);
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
    const char* const bad[] = {"abc", "0", "-0.1", "0.02s", "", "nan", "inf", "1e999"};
    for (const char* value : bad) {
        SCOPED_TRACE(value);
        testing::internal::CaptureStdout();
        const CommandLineOptions options = parse({"--fixed_dt", value});
        EXPECT_EQ(testing::internal::GetCapturedStdout(), std::string("ERROR: Ignoring --fixed_dt '") +
                                                              value +
                                                              "': it needs a positive number of seconds.\n");
        EXPECT_FALSE(options.fixedDtGiven);
    }
}

TEST(CommandLine, HelpNamesEveryOptionAndEveryKeyWithItsDefault) {
    const std::string help = helpText();
    const char* const expected[] = {"--run_headless",
                                    "--filename NAME",
                                    "--init_camera PATH",
                                    "--init_renderer PATH",
                                    "--input_script FILE",
                                    "--record_input FILE",
                                    "--fixed_dt SECONDS",
                                    "--benchmark",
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
        EXPECT_NE(help.find(item), std::string::npos) << item;
    }
}

// Within each block (the options, each settings file) every description starts in the same column.
TEST(CommandLine, HelpDescriptionsStartInOneColumnPerBlock) {
    std::istringstream help(helpText());
    std::string line;
    std::size_t column = 0;
    int rows = 0;
    while (std::getline(help, line)) {
        const std::size_t gap = line.find("  ", line.find_first_not_of(' '));
        const bool isRow = line.rfind("  ", 0) == 0 && gap != std::string::npos;
        if (!isRow) {
            column = 0; // a heading or a blank line starts a new block
            continue;
        }
        const std::size_t description = line.find_first_not_of(' ', gap);
        if (column == 0) {
            column = description;
        }
        EXPECT_EQ(description, column) << line;
        ++rows;
    }
    EXPECT_GT(rows, 35);
}

} // namespace
