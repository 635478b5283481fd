#include "app/startup.h"

#include "app/app.h"
#include "app/cave_source.h"
#include "app/game.h"
#include "app/harness.h"
#include "app/player_settings.h"
#include "app/run_outcome.h"
#include "app/settings.h"
#include "app/state_loop.h"
#include "app/window_mode.h"
#include "framework/user_folders.h"
#include "render/target_limits.h"
#include "world/printable_text.h"

#include <GLFW/glfw3.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <iostream>

namespace {

// The signal that asked the game to stop, 0 while none did. The handler only stores it; the
// frame loop turns it into the window's close flag, so the game ends like after the close
// button: released in order, the summary written, the recording complete.
volatile std::sig_atomic_t stopSignal = 0;

extern "C" void onStopSignal(int signal) {
    stopSignal = signal;
}

// SIGTERM, SIGINT and SIGHUP. A second one of the same kind ends the game at once (the handler
// resets itself), in case the orderly end hangs. A signal ignored when the game started stays
// ignored, so `nohup` keeps working.
void installStopSignals() {
    // A file-size limit (ulimit -f) is a write error like a full disk: EFBIG, one line, the run
    // goes on, instead of a death in the middle of a write.
    std::signal(SIGXFSZ, SIG_IGN);
    // A reader of the game's output that goes away (`| head -1`) is no reason to end the run or its
    // video: the write fails, and the game plays on without its lines.
    std::signal(SIGPIPE, SIG_IGN);
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        struct sigaction previous {};
        if (sigaction(signal, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN) {
            continue;
        }
        struct sigaction action {};
        action.sa_handler = onStopSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESETHAND;
        sigaction(signal, &action, nullptr);
    }
}

// The status of a run that got through start-up: 128 + the signal that stopped it, as shells
// report a killed program; otherwise whether everything asked for was written.
int finishedRunStatus(const App& app) {
    if (stopSignal != 0) {
        return 128 + stopSignal;
    }
    if (app.drawingFailed) {
        return 1;
    }
    if (outputWasLost()) {
        return lostOutputStatus;
    }
    return demoEscaped(app) ? 0 : demoNotEscapedStatus;
}

// The driver allocates the window's own picture when it is next drawn: one larger than it can hold
// (a window resized to 32767 x 32767) fails there and takes the game down with it. Such a window is
// asked back to the largest size that fits, with one line, and nothing is drawn until it has it.
// The size checked is the one the window has, read with the window system held, and the driver takes
// it before the hold ends: a resize arriving while a frame draws waits for the next frame's check.
// One line for each time the window is made too large, also to the same size again.
bool holdWindowWithinLimits(GLFWwindow* window, const TargetLimits& limits, DriverWindowSize& driverSize,
                            glm::ivec2& reported) {
    // The colour and the depth of the window's buffers.
    constexpr std::size_t windowBytesPerPixel = 8;
    int width = 0, height = 0;
    glm::ivec2 fitting{0, 0};
    {
        const WindowSizeHold hold(window);
        width = hold.width();
        height = hold.height();
        fitting = fitTargetSize(width, height, limits, windowBytesPerPixel);
        if (width <= 0 || height <= 0 || (fitting.x == width && fitting.y == height)) {
            driverSize.settle(window, hold);
            reported = {0, 0};
            return true;
        }
    }
    if (reported != glm::ivec2(width, height)) {
        reported = {width, height};
        std::cout << "The window is " << width << " x " << height
                  << ", more than the graphics driver can draw; "
                  << "it is made " << fitting.x << " x " << fitting.y << "." << std::endl;
        glfwSetWindowSize(window, fitting.x, fitting.y);
    }
    glfwWaitEventsTimeout(0.05);
    return false;
}

// Whether a command-line word is `name`, exactly.
auto isArgument(const char* name) {
    return [name](const char* argument) { return argument != nullptr && std::strcmp(argument, name) == 0; };
}

// Start-up failures: the line is written once the game has gone (see reportStartupFailure).
int failStartup(const std::string& message, std::string& failure) {
    failure = "ERROR: " + message;
    return 1;
}

const char* sourceName(GLenum source) {
    switch (source) {
    case GL_DEBUG_SOURCE_API:
    case GL_DEBUG_CATEGORY_API_ERROR_AMD:
        return "API";
    case GL_DEBUG_SOURCE_WINDOW_SYSTEM:
    case GL_DEBUG_CATEGORY_WINDOW_SYSTEM_AMD:
        return "Window System";
    case GL_DEBUG_SOURCE_SHADER_COMPILER:
    case GL_DEBUG_CATEGORY_SHADER_COMPILER_AMD:
        return "Shader Compiler";
    case GL_DEBUG_SOURCE_THIRD_PARTY:
        return "Third Party";
    case GL_DEBUG_SOURCE_APPLICATION:
    case GL_DEBUG_CATEGORY_APPLICATION_AMD:
        return "Application";
    case GL_DEBUG_SOURCE_OTHER:
    case GL_DEBUG_CATEGORY_OTHER_AMD:
        return "Other";
    default:
        return "Unknown";
    }
}

const char* typeName(GLenum type) {
    switch (type) {
    case GL_DEBUG_TYPE_ERROR:
        return "Error";
    case GL_DEBUG_TYPE_DEPRECATED_BEHAVIOR:
    case GL_DEBUG_CATEGORY_DEPRECATION_AMD:
        return "Deprecated Behavior";
    case GL_DEBUG_TYPE_UNDEFINED_BEHAVIOR:
    case GL_DEBUG_CATEGORY_UNDEFINED_BEHAVIOR_AMD:
        return "Undefined Behavior";
    case GL_DEBUG_TYPE_PORTABILITY:
        return "Portability";
    case GL_DEBUG_TYPE_PERFORMANCE:
    case GL_DEBUG_CATEGORY_PERFORMANCE_AMD:
        return "Performance";
    case GL_DEBUG_TYPE_OTHER:
    case GL_DEBUG_CATEGORY_OTHER_AMD:
        return "Other";
    default:
        return "Unknown";
    }
}

const char* severityName(GLenum severity) {
    switch (severity) {
    case GL_DEBUG_SEVERITY_HIGH:
        return "High";
    case GL_DEBUG_SEVERITY_MEDIUM:
        return "Medium";
    case GL_DEBUG_SEVERITY_LOW:
        return "Low";
    default:
        return "Unknown";
    }
}

void setWindowHints(const WindowSettings& settings) {
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 4);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 3);
    glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
    glfwWindowHint(GLFW_OPENGL_DEBUG_CONTEXT, GLFW_TRUE);
    glfwWindowHint(GLFW_REFRESH_RATE, settings.refreshRate);
    // Resizable: the scene, the camera, the HUD and the screens follow a new size.
    glfwWindowHint(GLFW_RESIZABLE, GLFW_TRUE);
    // Only the composition and text reach the window; a multisampled surface would cost a full
    // resolve every frame for nothing.
    glfwWindowHint(GLFW_SAMPLES, 0);
}

} // namespace

void windowErrorCallback(int code, const char* description) {
    std::cout << "GLFW error " << code << ": " << (description ? description : "") << std::endl;
}

std::string formatDebugMessage(GLenum source, GLenum type, GLuint id, GLenum severity, const char* message) {
    std::string line = "OpenGL Error: ";
    line += message ? message : "";
    line += " [Source = ";
    line += sourceName(source);
    line += ", Type = ";
    line += typeName(type);
    line += ", Severity = ";
    line += severityName(severity);
    line += ", ID = ";
    line += std::to_string(id);
    line += "]";
    return line;
}

void GLAPIENTRY onDebugMessage(GLenum source, GLenum type, GLuint id, GLenum severity, GLsizei /*length*/,
                               const GLchar* message, const void* /*userParam*/) {
    // Buffer placement notes and shader-recompile hints: harmless and frequent on some drivers.
    if (id == 131185 || id == 131218) {
        return;
    }
    std::cout << formatDebugMessage(source, type, id, severity, message) << std::endl;
}

int runPellix(App& app, int argc, char** argv, std::string& failure) {
    installStopSignals();
    // The version alone is one line, for scripts and packaging to read; --help still wins over it.
    const bool versionOnly = std::any_of(argv + std::min(argc, 1), argv + argc, isArgument("--version")) &&
                             std::none_of(argv + std::min(argc, 1), argv + argc, isArgument("--help"));
    if (versionOnly) {
        std::cout << "Tobolt Pellix " << PELLIX_VERSION << std::endl;
        return 0;
    }
    std::cout << "::: WELCOME TO TOBOLT PELLIX - Orrindel :::" << std::endl;

    const CommandLineOptions options = parseCommandLine(argc, argv);
    if (options.help) {
        std::cout << helpText(argc > 0 && argv[0] ? argv[0] : "pellix") << std::flush;
        return 0;
    }
    if (!options.badSeed.empty()) {
        std::cout << "ERROR: --seed '" << printableText(options.badSeed)
                  << "' is no cave: it takes a whole number from 0 to 4294967295 (0: the shipped cave)."
                  << std::endl;
        return refusedCommandLineStatus;
    }
    // A script that does not parse is refused before anything else happens.
    if (!prepareGame(app, options, failure)) {
        return failure.empty() ? refusedCommandLineStatus : 1;
    }

    // The player's own settings lie over the shipped files; a file named on the command line is whole.
    app.playerSettings = PlayerSettings(gameConfigFolder());
    PlayerSettings& own = app.playerSettings;
    const auto named = [](bool given, const std::string& path) { return given ? path : std::string(); };
    const INIReader windowReader = own.open(SettingsFile::Window, windowSettingsPath,
                                            named(options.initWindowGiven, options.initWindow), std::cout);
    if (!own.problem().empty()) {
        failure = own.problem();
        return 1;
    }
    const WindowSettings windowSettings =
        readWindowSettings(windowReader, std::cout, own.sourceName(SettingsFile::Window));
    chooseStartingCave(app, windowSettings.cave, options.seedGiven);
    int& windowWidth = app.windowWidth;
    int& windowHeight = app.windowHeight;
    windowWidth = windowSettings.width;
    windowHeight = windowSettings.height;

    const INIReader cameraReader = own.open(SettingsFile::Camera, defaultCameraSettingsPath,
                                            named(options.initCameraGiven, options.initCamera), std::cout);
    if (!own.problem().empty()) {
        failure = own.problem();
        return 1;
    }
    const CameraSettings cameraSettings =
        readCameraSettings(cameraReader, own.sourceName(SettingsFile::Camera));

    const INIReader rendererReader =
        own.open(SettingsFile::Renderer, defaultRendererSettingsPath,
                 named(options.initRendererGiven, options.initRenderer), std::cout);
    if (!own.problem().empty()) {
        failure = own.problem();
        return 1;
    }
    app.settings.renderer =
        readRendererSettings(rendererReader, own.sourceName(SettingsFile::Renderer), std::cout);

    if (options.writeDemoGiven) {
        std::string line;
        const bool written = writeProvenDemo(options.seed, options.writeDemo, cameraSettings.yaw, line);
        std::cout << line << std::endl;
        return written ? 0 : 1;
    }

    const INIReader audioReader = own.open(SettingsFile::Audio, audioSettingsPath, "", std::cout);
    if (!own.problem().empty()) {
        failure = own.problem();
        return 1;
    }
    const AudioSettings audioSettings =
        readAudioSettings(audioReader, own.sourceName(SettingsFile::Audio), std::cout);

    glfwSetErrorCallback(windowErrorCallback);
    if (!app.windowSystem.start()) {
        return failStartup("Failed to init GLFW", failure);
    }
    std::cout << "GLFW was initialized." << std::endl;

    setWindowHints(windowSettings);
    if (windowWidth < 0 || windowHeight < 0) {
        // Debian's window system stops on an assertion for a negative size instead of reporting
        // it; report it the way it reports a zero size.
        const std::string description =
            "Invalid window size " + std::to_string(windowWidth) + "x" + std::to_string(windowHeight);
        windowErrorCallback(GLFW_INVALID_VALUE, description.c_str());
        return failStartup("Failed to create window", failure);
    }
    GLFWmonitor* monitor = windowSettings.fullscreen ? glfwGetPrimaryMonitor() : nullptr;
    if (monitor == nullptr) {
        fitToPrimaryMonitor(windowWidth, windowHeight, std::cout);
    }
    GLFWwindow* window =
        glfwCreateWindow(windowWidth, windowHeight, windowSettings.title.c_str(), monitor, nullptr);
    app.window = window;
    if (window == nullptr) {
        return failStartup("Failed to create window", failure);
    }
    // A full-screen window takes the monitor's mode, and a window manager may not grant the
    // size asked for: the rest of start-up works with the size the window really has, in
    // framebuffer pixels (they differ from window units on HiDPI screens).
    glfwGetFramebufferSize(window, &windowWidth, &windowHeight);
    // Every callback finds the game here.
    glfwSetWindowUserPointer(window, &app);
    glfwMakeContextCurrent(window);
    applyWindowComforts(window, windowSettings);

    glewExperimental = GL_TRUE;
    const GLenum glewStatus = glewInit();
    if (glewStatus != GLEW_OK) {
        return failStartup(std::string("Failed to init GLEW: ") +
                               reinterpret_cast<const char*>(glewGetErrorString(glewStatus)),
                           failure);
    }
    std::cout << "GLEW was initialized." << std::endl;

    if (glDebugMessageCallback != nullptr) {
        glDebugMessageCallback(onDebugMessage, nullptr);
        glEnable(GL_DEBUG_OUTPUT_SYNCHRONOUS);
    }

    std::string assemblyFailure;
    switch (assembleGame(app, options, windowSettings, cameraSettings, audioSettings, assemblyFailure)) {
    case AssemblyResult::Success:
        break;
    case AssemblyResult::FontFailure:
        // The assembly has written its line; no wait for input on this path.
        releaseGame(app);
        return -1;
    case AssemblyResult::FrameworkFailure:
        releaseGame(app);
        return failStartup("Failed to init framework", failure);
    case AssemblyResult::Failure:
        // The line as it is, and the same wait as any start-up failure.
        releaseGame(app);
        failure = assemblyFailure;
        return 1;
    }

    const TargetLimits windowLimits = queryTargetLimits();
    glm::ivec2 reportedOversize{0, 0};
    DriverWindowSize driverSize;
    while (!glfwWindowShouldClose(window)) {
        // A still screen sleeps here until something happens: it has nothing new to draw.
        if (const double wait = idleWaitSeconds(app); wait > 0.0) {
            glfwWaitEventsTimeout(wait);
        } else {
            glfwPollEvents();
        }
        if (stopSignal != 0) {
            // This frame still runs; the loop ends after it, as after the close button.
            glfwSetWindowShouldClose(window, GLFW_TRUE);
        }
        glfwGetFramebufferSize(window, &windowWidth, &windowHeight);
        if (!holdWindowWithinLimits(window, windowLimits, driverSize, reportedOversize)) {
            continue;
        }
        afterEventPolling(app);
        if (runStateFrame(app)) {
            glfwSwapBuffers(window);
            driverSize.swapped();
            paceFrame(app);
        }
    }

    releaseGame(app);
    if (!app.levelFailure.empty()) {
        // Nothing to play: the same line and wait as a level that failed before the window showed.
        failure = app.levelFailure;
        return 1;
    }
    return finishedRunStatus(app);
}

int reportStartupFailure(const std::string& failure, int status) {
    if (!failure.empty()) {
        std::cout << failure << std::endl;
        std::getchar();
    }
    return status;
}
