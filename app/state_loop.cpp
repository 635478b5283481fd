#include "app/state_loop.h"

#include "app/app.h"
#include "app/audio_feed.h"
#include "app/cave_switch.h"
#include "app/harness.h"
#include "app/level_loading.h"
#include "app/menus.h"
#include "app/options_flow.h"
#include "app/pointer.h"
#include "app/records.h"
#include "app/window_events.h"
#include "world/frame_steps.h"

#include <GLFW/glfw3.h>

#include <algorithm>
#include <ctime>
#include <iostream>

namespace {

// In a benchmark run every tenth playing frame times its passes one by one.
constexpr std::int64_t passSampleInterval = 10;

void noteRunMoments(App& app, const WorldEvents& events) {
    if (events.doorOpened &&
        keepsEscape(app.records, demoOrPreviewPlays(app), app.harness.demo.hasScript())) {
        recordEscape(app.records, app.sessionState.elapsedTime, qualityName(app.renderer->getQuality()));
    }
    noteHarnessMoments(app, events);
}

void playingFrame(App& app) {
    GLFWwindow* window = app.window;
    Harness& h = app.harness;
    const auto started = std::chrono::steady_clock::now();
    if (h.benchmark) {
        h.benchmark->notePlayingFrameStart(processorMilliseconds(), app.sessionState.elapsedTime);
    }
    if (app.lastPlayingFrameValid) {
        app.renderer->noteFrameTime(
            std::chrono::duration<double, std::milli>(started - app.lastPlayingFrame).count());
    }
    app.lastPlayingFrame = started;
    app.lastPlayingFrameValid = true;
    const bool sampleFrame = h.benchmark && (app.timing.frameCount + 1) % passSampleInterval == 0;
    PassTimer passes(sampleFrame);

    glfwSetInputMode(window, GLFW_CURSOR, GLFW_CURSOR_DISABLED);
    double cursorX = 0.0, cursorY = 0.0;
    readPointer(window, cursorX, cursorY);
    const CursorTravel travel = app.pointerTravel.travelTo(cursorX, cursorY);
    app.inputState.cursorTravelX += travel.x;
    app.inputState.cursorTravelY += travel.y;
    if (h.attract.playing()) {
        // The preview's motion is no player's: it stays out of a recording.
        h.demo.breakCursorChain();
        h.previewCursorKnown = true;
        h.previewCursorX = cursorX;
        h.previewCursorY = cursorY;
    } else {
        h.demo.notePlayingCursor(app.clock.now(), cursorX, cursorY);
    }

    Stopwatch simulationWatch;
    const PlayingStep step =
        stepPlaying(*app.world, app.sessionState, app.inputState, app.timing, app.clock.now(), std::cout);
    Stopwatch soundWatch;
    app.audio.update(
        audioFrame(app.sessionState.gameState, *app.world, app.sessionState, step.events, step.dt, false));
    const double soundMs = soundWatch.milliseconds();
    const double simulationMs = simulationWatch.milliseconds();
    noteRunMoments(app, step.events);

    app.view.width = app.windowWidth;
    app.view.height = app.windowHeight;
    app.view.showMap = app.inputState.showMap;
    app.view.fullMap = app.inputState.fullMapHeld;
    app.view.largeMap = app.world->cues.minimapSize == MinimapSize::Large;
    const double uniformMs = app.renderer->drawPlaying(*app.world, app.sessionState, step, app.timing, app.view,
                                                       app.settings.renderer, passes);

    if (h.benchmark) {
        h.benchmark->recordProcessorTime(processorMilliseconds());
        const std::array<std::size_t, 3> level = app.renderer->levelDrawCounts();
        h.benchmark->recordLevelDraw(level[0], level[1], level[2]);
        if (sampleFrame) {
            h.benchmark->recordPasses(passes.result());
        }
        // A sample frame's own length is skewed by its waits; it is not counted.
        h.lastFrameMeasured = !sampleFrame;
        h.lastSimulationMs = simulationMs;
        h.lastUniformMs = uniformMs;
        h.lastSoundMs = soundMs;
    }
}

// The screens' time for the sound: the game clock, with the same clamp as a playing frame.
float screenFrameTime(App& app) {
    const double now = app.clock.now();
    const double elapsed = now - app.lastScreenTime;
    app.lastScreenTime = now;
    return clampedFrameTime(elapsed);
}

void hearScreen(App& app) {
    const InputState& input = app.inputState;
    const bool clicked = input.startClicked || input.quitClicked || input.backClicked;
    app.audio.update(audioFrame(app.sessionState.gameState, *app.world, app.sessionState, WorldEvents{},
                                screenFrameTime(app), clicked, app.levelReady));
}

void drawScreen(App& app) {
    const glm::dvec2 cursor = litButtonPoint(app);
    app.renderer->drawScreen(app.sessionState.gameState, app.windowWidth, app.windowHeight, cursor.x,
                             cursor.y);
}

void titleFrame(App& app, bool draw) {
    GLFWwindow* window = app.window;
    app.harness.demo.breakCursorChain();
    app.pointerTravel.release();
    double x = 0.0, y = 0.0;
    readPointer(window, x, y);
    if (x != app.titleCursorX || y != app.titleCursorY) {
        app.harness.attract.noteActivity();
        app.titleCursorX = x;
        app.titleCursorY = y;
    }
    app.lastPlayingFrameValid = false;
    // A window change waits real seconds for its Keep, whatever the game's clock does; a still
    // screen still runs a frame every tenth of a second to count them.
    if (app.options.tick(glfwGetTime())) {
        app.idle.wake();
    }
    applyOptionChanges(app);
    followMenuPointer(app, app.window);
    if (app.options.isOpen()) {
        // The title waits under the Options screen: no click reaches it.
        app.inputState.startClicked = app.inputState.quitClicked = false;
    }
    holdStartForCave(app);
    if (app.inputState.startClicked && !waitForLevel(app)) {
        app.inputState.startClicked = false;
    }
    stepTitle(*app.world, app.sessionState, app.inputState, app.settings.camera.look());
    hearScreen(app);
    if (app.options.isOpen()) {
        if (draw) {
            drawOptionsScreen(app, true);
        }
        return;
    }
    if (draw) {
        drawScreen(app);
        drawTitleExtras(app);
        drawCaveButton(app);
    }
}

void endScreenFrame(App& app, bool draw) {
    app.harness.demo.breakCursorChain();
    app.pointerTravel.release();
    glfwSetInputMode(app.window, GLFW_CURSOR, GLFW_CURSOR_NORMAL);
    stepEndScreen(*app.world, app.sessionState, app.inputState, app.settings.camera.look());
    hearScreen(app);
    followMenuPointer(app, app.window);
    if (draw) {
        const glm::dvec2 cursor = litButtonPoint(app);
        app.renderer->drawEndScreen(*app.world, app.settings.renderer, app.sessionState.gameState, app.windowWidth,
                                    app.windowHeight, cursor.x, cursor.y);
        drawWonLine(app);
        drawCaveLine(app);
    }
    if (app.sessionState.gameState != GameState::Won) {
        app.records.wonLine.clear();
    }
}

// The dimmed picture is the last playing frame composed again, so it too is drawn only when due.
void pausedFrame(App& app, bool draw) {
    app.harness.demo.breakCursorChain();
    app.pointerTravel.release();
    glfwSetInputMode(app.window, GLFW_CURSOR, GLFW_CURSOR_NORMAL);
    if (app.options.tick(glfwGetTime())) {
        app.idle.wake();
    }
    applyOptionChanges(app);
    followMenuPointer(app, app.window);
    hearScreen(app);
    if (draw) {
        const glm::dvec2 cursor = litButtonPoint(app);
        const bool optionsOpen = app.options.isOpen();
        app.renderer->drawPaused(*app.world, app.settings.renderer, app.windowWidth, app.windowHeight, cursor.x,
                                 cursor.y, !optionsOpen);
        if (optionsOpen) {
            drawOptionsPanel(app);
            drawOptionsScreen(app, false);
        } else {
            drawOptionsButton(app);
            drawCaveLine(app);
        }
    }
}

// What the keys asked of the window once the frame is drawn: a picture of it, or the other mode.
void serveWindowRequests(App& app) {
    WindowRequests& requests = app.windowRequests;
    if (requests.screenshot) {
        requests.screenshot = false;
        // The date names the file: the wall clock, not the game's.
        const std::time_t now = std::time(nullptr);
        std::tm local{};
        localtime_r(&now, &local);
        app.renderer->saveWindowPicture(app.screenshotFolder, local, app.windowWidth, app.windowHeight);
    }
    if (requests.toggleFullscreen) {
        requests.toggleFullscreen = false;
        toggleFullscreen(app.window, app.windowedPlace);
    }
}

// Opened once the first frame is up, so the sound costs start-up nothing.
void openSound(App& app) {
    const Stopwatch opening;
    app.audio.open(app.settings.audio, app.muted);
    app.audio.setVolumes(app.settings.audio, app.settings.audio.mute);
    if (app.logSound) {
        app.audio.logCues(&std::cout);
    }
    if (app.levelReady) {
        app.audio.setTorches(torchPositions(*app.world));
    }
    if (app.harness.benchmark) {
        app.harness.benchmark->recordSoundOpen(opening.milliseconds(), app.audio.isOpen());
    }
}

} // namespace

void afterEventPolling(App& app) {
    app.clock.beginFrame();
    feedScript(app);
    serveGamepad(app);
    feedPreview(app);
}

double idleWaitSeconds(const App& app) {
    // Both on the clock a still screen waits by: the wall clock's (see harnessAllowsIdle).
    const double dueAt = std::min(app.harness.attract.demoDueAt(), app.harness.demo.dueAt());
    return app.idle.waitSeconds(dueAt - glfwGetTime());
}

bool runStateFrame(App& app) {
    GLFWwindow* window = app.window;
    SessionState& session = app.sessionState;
    levelArrived(app);
    serveCaveSwitch(app);
    beginHarnessFrame(app);

    // A minimised window has no pixels to draw and no sensible projection: the world waits.
    const bool hasArea = app.windowWidth > 0 && app.windowHeight > 0;
    if (hasArea) {
        app.renderer->resize(app.windowWidth, app.windowHeight);
        // Targets the driver cannot draw into at this size: the game says why and ends.
        if (const std::string& problem = app.renderer->targetProblem();
            !problem.empty() && !app.drawingFailed) {
            std::cout << "ERROR: " << problem << std::endl;
            app.drawingFailed = true;
            glfwSetWindowShouldClose(window, GLFW_TRUE);
        }
    }
    // A demo is not the player's hands: the window losing focus does not pause it.
    const bool focusLost =
        (app.windowRequests.focusLost && !app.harness.demo.hasScript() && !app.harness.attract.playing()) ||
        app.padLostInRun;
    app.windowRequests.focusLost = false;
    app.padLostInRun = false;
    if (hasArea && (session.gameState == GameState::Playing || session.gameState == GameState::Paused)) {
        stepPause(*app.world, session, app.inputState, app.timing, app.clock.now(), focusLost);
    }
    const GameState drawn = session.gameState;
    if (app.menuFocus.noteScreen(drawn)) {
        // On a new screen the button under the pointer takes the focus, moved or not.
        app.menuPointer = glm::dvec2(-1.0e9);
    }
    // A minimised window shows nothing, so it waits as a still screen does.
    const bool still = drawn != GameState::Playing || !hasArea;
    const bool draw = app.idle.beginFrame(drawn, still && harnessAllowsIdle(app)) && hasArea;
    switch (drawn) {
    case GameState::Title:
        if (hasArea) {
            titleFrame(app, draw);
        }
        break;
    case GameState::Playing:
        if (hasArea) {
            playingFrame(app);
        }
        break;
    case GameState::Won:
    case GameState::Lost:
        if (hasArea) {
            endScreenFrame(app, draw);
        }
        break;
    case GameState::Paused:
        if (hasArea) {
            pausedFrame(app, draw);
        }
        break;
    case GameState::Quit:
        glfwSetWindowShouldClose(window, GLFW_TRUE);
        break;
    }

    if (draw) {
        captureHarnessFrame(app);
        serveWindowRequests(app);
        captureVideoFrame(app);
    }
    if (hasArea) {
        app.lastFrameState = drawn;
    }
    endFrameInput(app.inputState);
    endHarnessFrame(app);
    if (!app.firstFrameDrawn) {
        app.firstFrameDrawn = true;
        openSound(app);
    }
    return draw;
}

void paceFrame(App& app) {
    app.pacer.endFrame();
}
