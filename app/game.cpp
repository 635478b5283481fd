#include "app/game.h"

#include "app/app_state.h"
#include "app/audio_feed.h"
#include "app/benchmark.h"
#include "app/demo_input.h"
#include "app/frame_clock.h"
#include "app/input.h"
#include "app/window_mode.h"
#include "audio/audio_system.h"
#include "framework/asset_locator.h"
#include "framework/fatal.h"
#include "framework/font_error.h"
#include "framework/framework.h"
#include "render/menu_screens.h"
#include "render/renderer.h"
#include "world/frame_steps.h"
#include "world/world.h"

#include <GLFW/glfw3.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <array>
#include <cstdio>
#include <iostream>
#include <memory>

namespace {

// How far below the start point the level's floor may lie.
constexpr float levelFloorSearchDepth = 50.0f;
// In a benchmark run every tenth playing frame times its passes one by one.
constexpr std::int64_t passSampleInterval = 10;

const char* const standardFontPath = "../../../assets/fonts/calibril.ttf";
const char* const titleFontPath = "../../../assets/fonts/edo.ttf";
const char* const caveMeshPath = "../../../assets/meshes/cave_system_with_door.dae";
const char* const characterMeshPath = "../../../assets/meshes/tobolt.dae";
const char* const entranceMeshPath = "../../../assets/meshes/entrance_1.dae";

// The two font faces the texts are cut from.
struct Fonts {
    Fonts() = default;
    Fonts(const Fonts&) = delete;
    Fonts& operator=(const Fonts&) = delete;
    ~Fonts() { release(); }

    void release() {
        if (standardFace) {
            FT_Done_Face(standardFace);
            standardFace = nullptr;
        }
        if (library) {
            // Also frees the title face.
            FT_Done_FreeType(library);
            library = nullptr;
        }
        titleFace = nullptr;
    }

    FT_Library library = nullptr;
    FT_Face standardFace = nullptr;
    FT_Face titleFace = nullptr;
};

// Everything the game owns, declared in the order it is created.
struct Game {
    ~Game() {
        // Only reached with objects left after a fatal stop, while the context still exists.
        releaseObjects();
    }

    // The GL objects in the reverse order of creation, then the world.
    void releaseObjects() {
        if (renderer && window) {
            glfwSetWindowUserPointer(window, nullptr);
        }
        renderer.reset();
        world.reset();
    }

    Fonts fonts;
    // The renderer's texts are made before the world, its other GL objects after the framework.
    std::unique_ptr<Renderer> renderer;
    std::unique_ptr<World> world;
    bool frameworkReady = false;
    // Opened once the first frame is up, so the sound costs start-up nothing.
    AudioSystem audio;
    AudioSettings audioSettings;
    bool muted = false;
    bool logSound = false;
    bool audioOpened = false;
    double lastScreenTime = 0.0;
    // When the last playing frame began, for the dynamic resolution.
    std::chrono::steady_clock::time_point lastPlayingFrame;
    bool lastPlayingFrameValid = false;

    // How this run goes.
    GLFWwindow* window = nullptr;
    CameraSettings cameraSettings;
    PlayingView view;
    bool assembled = false;
    FrameClock clock{glfwGetTime};
    FrameTiming timing;
    DemoInput demo;
    bool scriptEndHandled = false;
    int screenshotCount = 0;
    WindowPlace windowedPlace;

    // The states the run went through, for the summary of a script: the first ones and the latest.
    std::array<GameState, 16> statePath{};
    std::size_t statePathLength = 0;
    bool statePathCut = false;

    // --benchmark
    std::unique_ptr<FrameBenchmark> benchmark;
    bool firstFrameDrawn = false;
    std::chrono::steady_clock::time_point frameStarted;
    bool lastFrameMeasured = false;
    double lastSimulationMs = 0.0;
    double lastUniformMs = 0.0;
    double lastSoundMs = 0.0;
};

Game game;

// --- Frames: each state steps the world, then draws it -----------------------------------------

void playingFrame(GLFWwindow* window) {
    Game& g = game;
    const auto started = std::chrono::steady_clock::now();
    if (g.lastPlayingFrameValid) {
        g.renderer->noteFrameTime(
            std::chrono::duration<double, std::milli>(started - g.lastPlayingFrame).count());
    }
    g.lastPlayingFrame = started;
    g.lastPlayingFrameValid = true;
    const bool sampleFrame = g.benchmark && (g.timing.frameCount + 1) % passSampleInterval == 0;
    PassTimer passes(sampleFrame);

    glfwSetInputMode(window, GLFW_CURSOR, GLFW_CURSOR_DISABLED);
    glfwGetCursorPos(window, &inputState.cursorX, &inputState.cursorY);
    g.demo.notePlayingCursor(g.clock.now(), inputState.cursorX, inputState.cursorY);

    Stopwatch simulationWatch;
    const PlayingStep step =
        stepPlaying(*g.world, sessionState, inputState, g.timing, g.clock.now(), std::cout);
    Stopwatch soundWatch;
    g.audio.update(audioFrame(sessionState.gameState, *g.world, sessionState, step.events, step.dt, false));
    const double soundMs = soundWatch.milliseconds();
    const double simulationMs = simulationWatch.milliseconds();

    g.view.width = windowWidth;
    g.view.height = windowHeight;
    g.view.showMap = inputState.showMap;
    const double uniformMs =
        g.renderer->drawPlaying(*g.world, sessionState, step, g.timing, g.view, rendererSettings, passes);

    if (g.benchmark) {
        if (sampleFrame) {
            g.benchmark->recordPasses(passes.result());
        }
        // A sample frame's own length is skewed by its waits; it is not counted.
        g.lastFrameMeasured = !sampleFrame;
        g.lastSimulationMs = simulationMs;
        g.lastUniformMs = uniformMs;
        g.lastSoundMs = soundMs;
    }
}

// The screens' time for the sound: the game clock, with the same clamp as a playing frame.
float screenFrameTime() {
    const double now = game.clock.now();
    const double elapsed = now - game.lastScreenTime;
    game.lastScreenTime = now;
    return clampedFrameTime(elapsed);
}

void hearScreen() {
    const bool clicked = inputState.startClicked || inputState.quitClicked || inputState.backClicked;
    game.audio.update(audioFrame(sessionState.gameState, *game.world, sessionState, WorldEvents{},
                                 screenFrameTime(), clicked));
}

void titleFrame() {
    game.demo.breakCursorChain();
    game.lastPlayingFrameValid = false;
    stepTitle(*game.world, sessionState, inputState, game.cameraSettings.look());
    hearScreen();
    game.renderer->drawScreen(sessionState.gameState, windowWidth, windowHeight);
}

void endScreenFrame(GLFWwindow* window) {
    game.demo.breakCursorChain();
    glfwSetInputMode(window, GLFW_CURSOR, GLFW_CURSOR_NORMAL);
    stepEndScreen(sessionState, inputState);
    hearScreen();
    game.renderer->drawScreen(sessionState.gameState, windowWidth, windowHeight);
}

void pausedFrame(GLFWwindow* window) {
    game.demo.breakCursorChain();
    glfwSetInputMode(window, GLFW_CURSOR, GLFW_CURSOR_NORMAL);
    hearScreen();
    game.renderer->drawPaused(windowWidth, windowHeight);
}

// What the keys asked of the window once the frame is drawn: a picture of it, or the other mode.
void serveWindowRequests(GLFWwindow* window) {
    if (windowRequests.screenshot) {
        windowRequests.screenshot = false;
        ++game.screenshotCount;
        char name[32];
        std::snprintf(name, sizeof name, "_%03d", game.screenshotCount);
        game.renderer->saveWindowPicture(game.view.screenshotName + name, windowWidth, windowHeight);
    }
    if (windowRequests.toggleFullscreen) {
        windowRequests.toggleFullscreen = false;
        toggleFullscreen(window, game.windowedPlace);
    }
}

void noteState(GameState state) {
    Game& g = game;
    if (g.statePathLength > 0 && g.statePath[g.statePathLength - 1] == state) {
        return;
    }
    if (g.statePathLength == g.statePath.size()) {
        // Keep the beginning, let the end follow the run.
        g.statePathCut = true;
        g.statePath[g.statePathLength - 1] = state;
        return;
    }
    g.statePath[g.statePathLength++] = state;
}

std::string statePathText() {
    std::string text;
    for (std::size_t i = 0; i < game.statePathLength; ++i) {
        if (i > 0) {
            text += game.statePathCut && i + 1 == game.statePathLength ? " > ... > " : " > ";
        }
        text += gameStateName(static_cast<int>(game.statePath[i]));
    }
    return text;
}

void noteFrameStart() {
    if (!game.benchmark) {
        return;
    }
    const auto now = std::chrono::steady_clock::now();
    if (game.lastFrameMeasured) {
        game.benchmark->recordPlayingFrame(
            std::chrono::duration<double, std::milli>(now - game.frameStarted).count(), game.lastSimulationMs,
            game.lastUniformMs, game.lastSoundMs);
    }
    game.frameStarted = now;
    game.lastFrameMeasured = false;
}

// --- Assembly ----------------------------------------------------------------------------------

// On failure `reason` names the file and FreeType's error.
bool openFace(const char* fixedPath, FT_Face& face, std::string& reason) {
    const std::string path = resolveFixedAssetPath(fixedPath);
    if (const FT_Error error = FT_New_Face(game.fonts.library, path.c_str(), 0, &face); error != 0) {
        face = nullptr;
        reason = fontFailureReason(path, error);
        return false;
    }
    return true;
}

// A level model on the physics: a mesh the physics cannot take ends the game with the reason.
void addCollider(const Model& model) {
    if (!game.world->physics.addStaticModel(model)) {
        fatalStop(PhysicsEnvironment::cookFailureMessage);
    }
}

// The cave is the level: without it, or without its door and keys, there is nothing to play.
void loadCave(Model& cave, const std::string& path) {
    std::string error;
    if (!cave.load(path, error)) {
        fatalStop(levelLoadFailure(path, error));
    }
}

// The character (the arm) and the entrance only dress the scene: the game goes on without them.
void loadScenery(Model& model, const char* fixedPath) {
    const std::string path = resolveFixedAssetPath(fixedPath);
    std::string error;
    if (!model.load(path, error)) {
        std::cout << "Could not load '" << path << "': " << error << ". Going on without it." << std::endl;
    }
}

} // namespace

const char* gameStateName(int state) {
    switch (static_cast<GameState>(state)) {
    case GameState::Title:
        return "Title";
    case GameState::Playing:
        return "Playing";
    case GameState::Won:
        return "Won";
    case GameState::Lost:
        return "Lost";
    case GameState::Quit:
        return "Quit";
    case GameState::Paused:
        return "Paused";
    }
    return "Unknown";
}

std::string scriptSummary(const ScriptOutcome& outcome) {
    char line[256];
    std::snprintf(
        line, sizeof line, "%s: state %s, play time %.1f s, keys %d/2, player at (%.1f, %.1f, %.1f), states ",
        outcome.finished ? "Script finished" : "Script stopped before its end", gameStateName(outcome.state),
        static_cast<double>(outcome.playTime), outcome.keyCount, static_cast<double>(outcome.playerX),
        static_cast<double>(outcome.playerY), static_cast<double>(outcome.playerZ));
    return line + outcome.statePath;
}

std::string resolveFixedAssetPath(const std::string& fixedPath) {
    if (isReadableFile(fixedPath)) {
        return fixedPath;
    }
    std::string relative = fixedPath;
    while (relative.compare(0, 3, "../") == 0) {
        relative.erase(0, 3);
    }
    const std::string located = locateAsset(relative);
    return located.empty() ? fixedPath : located;
}

bool prepareGame(const CommandLineOptions& options) {
    std::string error;
    if (options.inputScriptGiven && !game.demo.loadScript(options.inputScript, error)) {
        std::cout << error << std::endl;
        return false;
    }
    if (options.recordInputGiven && !game.demo.openRecording(options.recordInput, error)) {
        std::cout << error << std::endl;
        return false;
    }
    return true;
}

AssemblyResult assembleGame(GLFWwindow* window, const CommandLineOptions& options,
                            const WindowSettings& /*windowSettings*/, const CameraSettings& cameraSettings,
                            RendererSettings& renderer, const AudioSettings& audioSettings) {
    Game& g = game;
    g.audioSettings = audioSettings;
    g.muted = options.mute;
    g.logSound = options.logSound;
    g.window = window;
    g.cameraSettings = cameraSettings;
    g.view.headless = options.runHeadless;
    g.view.screenshotName = options.filenameGiven ? options.filename : "screenshot";
    if (options.fixedDtGiven) {
        g.clock = FrameClock::fixedStep(options.fixedDt);
    }
    if (options.benchmark) {
        g.benchmark = std::make_unique<FrameBenchmark>();
    }

    if (FT_Init_FreeType(&g.fonts.library) != 0) {
        g.fonts.library = nullptr;
        std::cout << "ERROR::FREETYPE: Could not init FreeType Library" << std::endl;
        return AssemblyResult::FontFailure;
    }
    std::string fontFailure;
    if (!openFace(standardFontPath, g.fonts.standardFace, fontFailure)) {
        std::cout << "ERROR::FREETYPE: Failed to load standard font: " << fontFailure << std::endl;
        return AssemblyResult::FontFailure;
    }
    if (!openFace(titleFontPath, g.fonts.titleFace, fontFailure)) {
        std::cout << "ERROR::FREETYPE: Failed to load title font: " << fontFailure << std::endl;
        return AssemblyResult::FontFailure;
    }
    g.renderer = std::make_unique<Renderer>();
    g.renderer->createTexts(g.fonts.standardFace, g.fonts.titleFace);

    g.world = std::make_unique<World>();

    if (!initFramework()) {
        return AssemblyResult::FrameworkFailure;
    }
    g.frameworkReady = true;
    std::cout << "Framework was initialized." << std::endl;

    {
        const std::string controlsPath = controlsSettingsPath;
        const INIReader controls = openSettingsFile(controlsPath);
        setKeyBindings(readKeyBindings(controls, controlsPath, std::cout),
                       g.demo.installKeyHandler(keyCallback));
    }
    glfwSetKeyCallback(window, physicalKeyCallback);
    glfwSetMouseButtonCallback(window, g.demo.installMouseButtonHandler(mouseButtonCallback));
    glfwSetFramebufferSizeCallback(window, framebufferSizeCallback);
    glfwSetWindowFocusCallback(window, windowFocusCallback);
    applyRendererSettings(renderer);

    g.renderer->createPrograms();
    g.renderer->createTextures();
    g.renderer->createMaterials();

    World& world = *g.world;
    createPlayer(world);
    applyLook(world.player, cameraSettings.look());
    const std::string cavePath = resolveFixedAssetPath(caveMeshPath);
    loadCave(world.cave, cavePath);
    addCollider(world.cave);
    const std::string missing = missingLevelNodes(world.cave);
    if (!missing.empty()) {
        fatalStop(levelLoadFailure(cavePath, "it has no node named " + missing));
    }
    loadScenery(world.character, characterMeshPath);
    loadScenery(world.entrance, entranceMeshPath);
    addCollider(world.entrance);
    if (!world.physics.hasFloorBelow(tuning::playerSpawn, levelFloorSearchDepth)) {
        fatalStop(levelLoadFailure(cavePath, "there is no floor under the start point"));
    }
    gatherLights(world);
    g.renderer->uploadLevel(world, windowWidth, windowHeight);

    g.renderer->createViews(windowWidth, windowHeight, cameraSettings.fov, cameraSettings.nearPlane,
                            cameraSettings.farPlane, renderer);
    if (g.view.headless) {
        std::cout << "Headless pictures: " << g.renderer->qualityText() << "." << std::endl;
    }
    glfwSetWindowUserPointer(window, g.renderer->menuScreens());
    g.assembled = true;
    return AssemblyResult::Success;
}

void afterEventPolling(GLFWwindow* window) {
    if (!game.assembled) {
        return;
    }
    game.clock.beginFrame();
    game.demo.feed(window, game.clock.now());
    if (game.demo.scriptFinished() && !game.scriptEndHandled) {
        // This frame still runs with the script's last events; the loop ends after it.
        game.scriptEndHandled = true;
        glfwSetWindowShouldClose(window, GLFW_TRUE);
    }
}

void runStateFrame(GLFWwindow* window) {
    if (!game.assembled) {
        return;
    }
    noteFrameStart();
    noteState(sessionState.gameState);

    // A minimised window has no pixels to draw and no sensible projection: the world waits.
    const bool hasArea = windowWidth > 0 && windowHeight > 0;
    if (hasArea) {
        game.renderer->resize(windowWidth, windowHeight);
    }
    // A demo is not the player's hands: the window losing focus does not pause it.
    const bool focusLost = windowRequests.focusLost && !game.demo.hasScript();
    windowRequests.focusLost = false;
    if (hasArea &&
        (sessionState.gameState == GameState::Playing || sessionState.gameState == GameState::Paused)) {
        stepPause(*game.world, sessionState, inputState, game.timing, game.clock.now(), focusLost);
    }
    switch (sessionState.gameState) {
    case GameState::Title:
        if (hasArea) {
            titleFrame();
        }
        break;
    case GameState::Playing:
        if (hasArea) {
            playingFrame(window);
        }
        break;
    case GameState::Won:
    case GameState::Lost:
        if (hasArea) {
            endScreenFrame(window);
        }
        break;
    case GameState::Paused:
        if (hasArea) {
            pausedFrame(window);
        }
        break;
    case GameState::Quit:
        glfwSetWindowShouldClose(window, GLFW_TRUE);
        break;
    }

    if (hasArea) {
        serveWindowRequests(window);
    }
    endFrameInput(inputState);
    noteState(sessionState.gameState);

    if (game.benchmark && !game.firstFrameDrawn) {
        game.benchmark->recordStartup(millisecondsSinceProgramStart());
    }
    game.firstFrameDrawn = true;
    if (!game.audioOpened) {
        game.audioOpened = true;
        const Stopwatch opening;
        game.audio.open(game.audioSettings, game.muted);
        if (game.logSound) {
            game.audio.logCues(&std::cout);
        }
        game.audio.setTorches(torchPositions(*game.world));
        if (game.benchmark) {
            game.benchmark->recordSoundOpen(opening.milliseconds(), game.audio.isOpen());
        }
    }
}

void releaseGame() {
    Game& g = game;
    if (g.firstFrameDrawn) {
        if (g.demo.hasScript()) {
            ScriptOutcome outcome;
            outcome.finished = g.demo.scriptFinished();
            outcome.state = static_cast<int>(sessionState.gameState);
            outcome.playTime = sessionState.elapsedTime;
            outcome.keyCount = sessionState.keyCount;
            if (g.world && g.world->playerBody.valid()) {
                const glm::vec3 position = g.world->playerBody.getPosition();
                outcome.playerX = position.x;
                outcome.playerY = position.y;
                outcome.playerZ = position.z;
            }
            outcome.statePath = statePathText();
            std::cout << scriptSummary(outcome) << std::endl;
        }
        if (g.benchmark) {
            std::cout << "Benchmark: " << g.renderer->qualityText() << std::endl;
            std::cout << g.benchmark->report() << std::endl;
        }
    }

    g.audio.close();
    if (g.world) {
        g.world->physics.cleanup();
    }
    g.fonts.release();
    if (g.frameworkReady) {
        releaseFramework();
        g.frameworkReady = false;
    }
    g.releaseObjects();
    g.assembled = false;
    g.window = nullptr;
}
