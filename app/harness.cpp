#include "app/harness.h"

#include "app/app.h"
#include "app/game.h"
#include "app/pointer.h"
#include "framework/asset_locator.h"
#include "framework/user_folders.h"
#include "framework/user_media_folders.h"
#include "world/frame_steps.h"

#include <GLFW/glfw3.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <iostream>

namespace {

// The screenshot key's pictures go here, under the working directory; an installed game puts them
// in the player's pictures folder instead.
const char* const screenshotFolder = "screenshots";
const char* const installedScreenshotFolder = "Tobolt Pellix";

// The source tree keeps its pictures beside the game; an installed game writes into the player's
// own folders, and a video named without a folder goes to their videos.
void placeRecordings(App& app, const CommandLineOptions& options) {
    app.screenshotFolder = screenshotFolder;
    app.harness.videoPath = options.recordVideo;
    if (!isInstalledGame()) {
        return;
    }
    if (const std::string pictures = picturesFolder(); !pictures.empty()) {
        app.screenshotFolder = pictures + "/" + installedScreenshotFolder;
    }
    if (options.recordVideoGiven) {
        const std::string videos = videosFolder();
        app.harness.videoPath = placeBareName(options.recordVideo, videos);
        if (app.harness.videoPath != options.recordVideo) {
            std::error_code ignored; // ffmpeg says so if the folder still cannot be written
            std::filesystem::create_directories(videos, ignored);
        }
    }
}

// A demo's run begins: the default look, so that it turns as it was written whatever the camera
// settings say, and the pointer in the middle of the window, where capturing it puts it, so that
// the capture does not show as a turn of hundreds of pixels.
void beginDemoRun(App& app) {
    int width = 0, height = 0;
    glfwGetWindowSize(app.window, &width, &height);
    placePointer(app.window, width / 2, height / 2);
    glfwSetInputMode(app.window, GLFW_CURSOR, GLFW_CURSOR_DISABLED);
    applyLook(app.world->player, LookSettings{});
    stepBeginEscape(*app.world, app.sessionState, LookSettings{});
    app.pointerTravel.release();
}

void startAttractDemo(App& app) {
    setPointerScripted(app.pointer, true);
    beginDemoRun(app);
    app.harness.previewCursorKnown = false;
    app.view.demoBanner = true;
}

// Back to the title as if nothing happened: the player's look again, no key left held by the demo.
void stopAttractDemo(App& app) {
    // Its clock, keys and door are no player's: the title shows as before it.
    app.sessionState = SessionState{};
    applyLook(app.world->player, app.settings.camera.look());
    const bool showMap = app.inputState.showMap;
    app.inputState = InputState{};
    app.inputState.showMap = showMap;
    glfwSetInputMode(app.window, GLFW_CURSOR, GLFW_CURSOR_NORMAL);
    setPointerScripted(app.pointer, app.harness.demo.hasScript());
    app.view.demoBanner = false;
}

void noteState(Harness& h, GameState state) {
    if (h.statePathLength > 0 && h.statePath[h.statePathLength - 1] == state) {
        return;
    }
    if (h.statePathLength == h.statePath.size()) {
        // Keep the beginning, let the end follow the run.
        h.statePathCut = true;
        h.statePath[h.statePathLength - 1] = state;
        return;
    }
    h.statePath[h.statePathLength++] = state;
}

std::string statePathText(const Harness& h) {
    std::string text;
    for (std::size_t i = 0; i < h.statePathLength; ++i) {
        if (i > 0) {
            text += h.statePathCut && i + 1 == h.statePathLength ? " > ... > " : " > ";
        }
        text += gameStateName(static_cast<int>(h.statePath[i]));
    }
    return text;
}

void showDemoProgress(App& app) {
    Harness& h = app.harness;
    if (h.demoFrameTotal <= 0) {
        return;
    }
    const double wallSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - h.demoStarted).count();
    const std::int64_t done = std::min(app.clock.frames(), h.demoFrameTotal);
    if (!h.demoProgress.due(done, h.demoFrameTotal, wallSeconds)) {
        return;
    }
    const ProgressText line =
        progressLine(done, h.demoFrameTotal, estimateSecondsLeft(done, h.demoFrameTotal, wallSeconds));
    if (h.demoProgress.onTerminal()) {
        std::cout << '\r' << line.data() << std::flush;
    } else {
        std::cout << line.data() << std::endl;
    }
}

} // namespace

bool prepareHarness(App& app, const CommandLineOptions& options, std::string& failure) {
    Harness& h = app.harness;
    std::string error;
    if (options.demoGiven && options.inputScriptGiven) {
        std::cout << "--demo and --input_script cannot be used together: a demo is the run's script"
                  << std::endl;
        return false;
    }
    if (options.demoGiven) {
        double seconds = 0.0;
        const std::string path = resolveFixedAssetPath(options.demo, failure);
        if (!failure.empty()) {
            return false;
        }
        if (!h.demo.loadDemo(path, error, seconds)) {
            std::cout << error << std::endl;
            return false;
        }
        h.demoRun = true;
        h.demoFrameTotal = options.fixedDtGiven
                               ? demoFrameTotal(seconds, options.fixedDt, tuning::sessionTimeLimit,
                                                FrameTiming::maxFrameTime)
                               : 0;
    }
    if (options.inputScriptGiven && !h.demo.loadScript(options.inputScript, error)) {
        std::cout << error << std::endl;
        return false;
    }
    if (options.recordInputGiven && !h.demo.openRecording(options.recordInput, error)) {
        std::cout << error << std::endl;
        return false;
    }
    placeRecordings(app, options);
    if (options.recordVideoGiven) {
        if (const std::string problem = videoPathProblem(h.videoPath); !problem.empty()) {
            std::cout << problem << std::endl;
            return false;
        }
    }
    return true;
}

void startClocks(App& app, const CommandLineOptions& options) {
    if (options.fixedDtGiven) {
        app.clock = FrameClock::fixedStep(options.fixedDt, glfwGetTime);
    }
    if (app.harness.demo.hasScript()) {
        app.clock.followScript();
        setPointerScripted(app.pointer, true);
    }
    if (options.benchmark) {
        app.harness.benchmark = std::make_unique<FrameBenchmark>();
    }
}

bool startHarness(App& app, const CommandLineOptions& options, const WindowSettings& windowSettings,
                  std::string& failure) {
    Harness& h = app.harness;
    if (options.recordVideoGiven) {
        // A video of a fixed-step run plays at the speed of the game.
        h.video.start(h.videoPath, app.windowWidth, app.windowHeight,
                      options.fixedDtGiven ? 1.0 / options.fixedDt : defaultVideoFrameRate, std::cout);
    }
    if (h.demoRun) {
        // The game starts the demo's run itself.
        beginDemoRun(app);
        h.demoProgress = ProgressPacer(::isatty(STDOUT_FILENO) == 1);
        h.demoStarted = std::chrono::steady_clock::now();
    } else if (windowSettings.attractIdleSeconds > 0.0f) {
        const std::string path = resolveFixedAssetPath(attractDemoPath, failure);
        if (!failure.empty()) {
            return false;
        }
        ScriptParseResult demo = loadDemo(path);
        if (demo.error.empty()) {
            h.attract = AttractMode(windowSettings.attractIdleSeconds, std::move(demo.events));
            h.attractActions.reserve(64);
        } else {
            std::cout << "The title screen's demo is off: " << demo.error << std::endl;
        }
    }
    if (options.stillsGiven) {
        std::error_code error;
        std::filesystem::create_directories(options.stills, error);
        if (error) {
            std::cout << "No stills: cannot make the folder '" << options.stills << "': " << error.message()
                      << std::endl;
            return true;
        }
        const char* const moments[] = {"escape_1_start", "escape_2_key1", "escape_3_key2", "escape_4_door"};
        for (std::size_t i = 0; i < h.stillNames.size(); ++i) {
            h.stillNames[i] = (std::filesystem::path(options.stills) / moments[i]).string();
        }
    }
    return true;
}

void feedScript(App& app) {
    Harness& h = app.harness;
    GLFWwindow* window = app.window;
    if (h.demo.feed(window, app.clock.now())) {
        app.idle.wake();
    }
}

void feedPreview(App& app) {
    Harness& h = app.harness;
    GLFWwindow* window = app.window;
    if (h.attract.playing()) {
        if (h.previewCursorKnown) {
            placePointer(window, h.previewCursorX, h.previewCursorY);
        }
        // The preview's events go straight to the game, past the check that ends it.
        h.attract.advanceDemo(app.clock.now(), h.attractActions);
        feedScriptActions(window, h.attractActions, actOn, nullptr, nullptr);
    }
    // A demo ends with its run too: after a look at the end screen, whatever it still waits for.
    const GameState state = app.sessionState.gameState;
    const bool demoOver = h.demoRun && h.demoEnding.update(app.clock.now(), state == GameState::Playing ||
                                                                                state == GameState::Paused);
    if ((h.demo.scriptFinished() || demoOver) && !h.scriptEndHandled) {
        // This frame still runs with the script's last events; the loop ends after it.
        h.scriptEndHandled = true;
        glfwSetWindowShouldClose(window, GLFW_TRUE);
    }
}

void beginHarnessFrame(App& app) {
    Harness& h = app.harness;
    if (h.benchmark) {
        const auto now = std::chrono::steady_clock::now();
        if (h.lastFrameMeasured) {
            h.benchmark->recordPlayingFrame(
                std::chrono::duration<double, std::milli>(now - h.frameStarted).count(), h.lastSimulationMs,
                h.lastUniformMs, h.lastSoundMs);
        }
        h.frameStarted = now;
        h.lastFrameMeasured = false;
    }
    // The preview is the shipped cave's escape: it plays only once that cave is there (a generated cave
    // has another way through).
    const bool previewsCave = app.levelReady && app.caveSwitch.currentSeed == shippedCaveSeed;
    switch (previewsCave ? h.attract.update(app.clock.playerNow(), app.sessionState.gameState)
                         : AttractMode::Command::None) {
    case AttractMode::Command::None:
        break;
    case AttractMode::Command::StartDemo:
        startAttractDemo(app);
        break;
    case AttractMode::Command::StopDemo:
        stopAttractDemo(app);
        break;
    }
    noteState(h, app.sessionState.gameState);
}

void noteHarnessMoments(App& app, const WorldEvents& events) {
    Harness& h = app.harness;
    if (events.doorOpened && h.demoRun && !h.demoOutcome.escaped) {
        h.demoOutcome.escaped = true;
        h.demoOutcome.playTime = app.sessionState.elapsedTime;
        h.demoOutcome.keyCount = app.sessionState.keyCount;
    }
    if (h.stillNames[0].empty() || h.attract.playing()) {
        return;
    }
    if (events.doorOpened) {
        h.pendingStill = 3;
    } else if (events.keyTaken) {
        h.pendingStill = std::clamp(app.sessionState.keyCount, 1, 2);
    } else if (app.lastFrameState == GameState::Title) {
        h.pendingStill = 0;
    }
}

void captureHarnessFrame(App& app) {
    Harness& h = app.harness;
    if (h.pendingStill >= 0) {
        // The one place a still is written: the window's picture as the player sees it (after the
        // composition, with the HUD), as NAME.png.
        app.renderer->saveWindowPng(h.stillNames[static_cast<std::size_t>(h.pendingStill)] + ".png",
                                    app.windowWidth, app.windowHeight);
        h.pendingStill = -1;
    }
}

void captureVideoFrame(App& app) {
    Harness& h = app.harness;
    // --record_video takes the frame as drawn, before it is shown.
    if (!h.video.recording()) {
        return;
    }
    Stopwatch watch;
    h.video.captureFrame(app.windowWidth, app.windowHeight);
    if (h.benchmark) {
        h.benchmark->recordCapture(watch.milliseconds());
    }
}

void endHarnessFrame(App& app) {
    noteState(app.harness, app.sessionState.gameState);
    showDemoProgress(app);
    if (app.harness.benchmark && !app.firstFrameDrawn) {
        app.harness.benchmark->recordStartup(millisecondsSinceProgramStart());
    }
}

bool harnessAllowsIdle(const App& app) {
    const Harness& h = app.harness;
    return !(h.demo.hasScript() && app.clock.isFixed()) && !h.demoRun && !h.attract.playing() &&
           !h.video.recording();
}

bool demoOrPreviewPlays(const App& app) {
    return app.harness.demoRun || app.harness.attract.playing();
}

void finishHarness(App& app) {
    Harness& h = app.harness;
    // The video is finished first, so the summary can point to it.
    const bool videoWritten = h.video.finish(std::cout);
    if (!app.firstFrameDrawn) {
        return;
    }
    const SessionState& session = app.sessionState;
    if (h.demo.hasScript()) {
        ScriptOutcome outcome;
        outcome.finished = h.demo.scriptFinished();
        outcome.state = static_cast<int>(session.gameState);
        outcome.playTime = session.elapsedTime;
        outcome.keyCount = session.keyCount;
        if (app.world && app.world->playerBody.valid()) {
            const glm::vec3 position = app.world->playerBody.getPosition();
            outcome.playerX = position.x;
            outcome.playerY = position.y;
            outcome.playerZ = position.z;
        }
        outcome.statePath = statePathText(h);
        if (h.demoRun && h.demoProgress.onTerminal() && h.demoFrameTotal > 0) {
            std::cout << '\n';
        }
        std::cout << scriptSummary(outcome) << std::endl;
    }
    if (h.demoRun) {
        if (!h.demoOutcome.escaped) {
            h.demoOutcome.playTime = session.elapsedTime;
            h.demoOutcome.keyCount = session.keyCount;
        }
        h.demoOutcome.state = gameStateName(static_cast<int>(session.gameState));
        std::cout << demoSummary(h.demoOutcome, videoWritten ? h.video.file() : std::string()) << std::endl;
    }
    if (h.benchmark) {
        std::cout << "Benchmark: " << app.renderer->qualityText() << std::endl;
        std::cout << h.benchmark->report() << std::endl;
    }
}

bool demoEscaped(const App& app) {
    return !app.harness.demoRun || app.harness.demoOutcome.escaped;
}
