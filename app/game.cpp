#include "app/game.h"

#include "app/app_state.h"
#include "app/attract_mode.h"
#include "app/audio_feed.h"
#include "app/benchmark.h"
#include "app/demo_input.h"
#include "app/demo_progress.h"
#include "app/frame_clock.h"
#include "app/input.h"
#include "app/video_recording.h"
#include "app/window_mode.h"
#include "audio/audio_system.h"
#include "framework/asset_locator.h"
#include "framework/fatal.h"
#include "framework/font_error.h"
#include "framework/framework.h"
#include "framework/user_media_folders.h"
#include "render/menu_screens.h"
#include "render/renderer.h"
#include "world/child_import.h"
#include "world/frame_steps.h"
#include "world/world.h"

#include <GLFW/glfw3.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <memory>

namespace {

// How far below the start point the level's floor may lie.
constexpr float levelFloorSearchDepth = 50.0f;
// In a benchmark run every tenth playing frame times its passes one by one.
constexpr std::int64_t passSampleInterval = 10;

// The screenshot key's pictures go here, under the working directory; an installed game puts them
// in the player's pictures folder instead.
const char* const screenshotFolder = "screenshots";
const char* const installedScreenshotFolder = "Tobolt Pellix";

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
    // Imports the level's files in a child process while the window opens (see ChildImport).
    std::unique_ptr<ChildImport> levelImport;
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
    // The title screen's preview and what its demo does in a frame.
    AttractMode attract;
    std::vector<ScriptAction> attractActions;
    // Where the preview left the pointer last frame: the player's motion is put back there, so
    // only the demo turns the preview's view.
    bool previewCursorKnown = false;
    double previewCursorX = 0.0;
    double previewCursorY = 0.0;
    double titleCursorX = 0.0;
    double titleCursorY = 0.0;
    // --demo: the run the game started itself, its progress, and whether (and how) it escaped.
    bool demoRun = false;
    std::int64_t demoFrameTotal = 0; // 0: no fixed step, no progress to show
    ProgressPacer demoProgress{false};
    std::chrono::steady_clock::time_point demoStarted;
    DemoOutcome demoOutcome;
    // --stills: the four pictures of a run, named at start-up; the one asked for by this frame.
    std::array<std::string, 4> stillNames;
    // Where the screenshot key and --record_video write, decided once before the window opens.
    std::string screenshotFolder;
    std::string videoPath;
    int pendingStill = -1;
    GameState lastFrameState = GameState::Title; // the state the previous frame drew
    // --record_video; finished before the framework goes, while the context still exists.
    VideoRecording video;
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

// The moments of a run worth a still, and the escape of a demo's run.
void noteRunMoments(const WorldEvents& events) {
    Game& g = game;
    if (events.doorOpened && g.demoRun && !g.demoOutcome.escaped) {
        g.demoOutcome.escaped = true;
        g.demoOutcome.playTime = sessionState.elapsedTime;
        g.demoOutcome.keyCount = sessionState.keyCount;
    }
    if (g.stillNames[0].empty() || g.attract.playing()) {
        return;
    }
    if (events.doorOpened) {
        g.pendingStill = 3;
    } else if (events.keyTaken) {
        g.pendingStill = std::clamp(sessionState.keyCount, 1, 2);
    } else if (g.lastFrameState == GameState::Title) {
        g.pendingStill = 0;
    }
}

// The one place a still is written: the window's picture as the player sees it (after the
// composition, with the HUD), as NAME.png.
void saveStill(const std::string& name) {
    game.renderer->saveWindowPng(name + ".png", windowWidth, windowHeight);
}

// A demo's run begins: the default look, so that it turns as it was written whatever the camera
// settings say, and the pointer in the middle of the window, where capturing it puts it, so that
// the capture does not show as a turn of hundreds of pixels.
void beginDemoRun(GLFWwindow* window) {
    int width = 0, height = 0;
    glfwGetWindowSize(window, &width, &height);
    glfwSetCursorPos(window, width / 2, height / 2);
    glfwSetInputMode(window, GLFW_CURSOR, GLFW_CURSOR_DISABLED);
    applyLook(game.world->player, LookSettings{});
    stepBeginEscape(*game.world, sessionState, LookSettings{});
}

void startAttractDemo(GLFWwindow* window) {
    beginDemoRun(window);
    game.previewCursorKnown = false;
    game.view.demoBanner = true;
}

// Back to the title as if nothing happened: the player's look again, no key left held by the demo.
void stopAttractDemo(GLFWwindow* window) {
    // Its clock, keys and door are no player's: the title shows as before it.
    sessionState = SessionState{};
    applyLook(game.world->player, game.cameraSettings.look());
    const bool showMap = inputState.showMap;
    inputState = InputState{};
    inputState.showMap = showMap;
    glfwSetInputMode(window, GLFW_CURSOR, GLFW_CURSOR_NORMAL);
    game.view.demoBanner = false;
}

// Every event of the player (and of an input script, which stands in for one) passes the preview
// first: during it a key or click only ends it.
void playerKeyCallback(GLFWwindow* window, int key, int scancode, int action, int modifiers) {
    if (game.attract.passKey(key, action)) {
        keyCallback(window, key, scancode, action, modifiers);
    }
}

void playerMouseButtonCallback(GLFWwindow* window, int button, int action, int modifiers) {
    const bool press = button == GLFW_MOUSE_BUTTON_LEFT && action == GLFW_PRESS;
    if (!press || game.attract.passClick()) {
        mouseButtonCallback(window, button, action, modifiers);
    }
}

void showDemoProgress() {
    Game& g = game;
    if (g.demoFrameTotal <= 0) {
        return;
    }
    const double wallSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - g.demoStarted).count();
    const std::int64_t done = std::min(g.clock.frames(), g.demoFrameTotal);
    if (!g.demoProgress.due(done, g.demoFrameTotal, wallSeconds)) {
        return;
    }
    const ProgressText line =
        progressLine(done, g.demoFrameTotal, estimateSecondsLeft(done, g.demoFrameTotal, wallSeconds));
    if (g.demoProgress.onTerminal()) {
        std::cout << '\r' << line.data() << std::flush;
    } else {
        std::cout << line.data() << std::endl;
    }
}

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
    if (g.attract.playing()) {
        // The preview's motion is no player's: it stays out of a recording.
        g.demo.breakCursorChain();
        g.previewCursorKnown = true;
        g.previewCursorX = inputState.cursorX;
        g.previewCursorY = inputState.cursorY;
    } else {
        g.demo.notePlayingCursor(g.clock.now(), inputState.cursorX, inputState.cursorY);
    }

    Stopwatch simulationWatch;
    const PlayingStep step =
        stepPlaying(*g.world, sessionState, inputState, g.timing, g.clock.now(), std::cout);
    Stopwatch soundWatch;
    g.audio.update(audioFrame(sessionState.gameState, *g.world, sessionState, step.events, step.dt, false));
    const double soundMs = soundWatch.milliseconds();
    const double simulationMs = simulationWatch.milliseconds();
    noteRunMoments(step.events);

    g.view.width = windowWidth;
    g.view.height = windowHeight;
    g.view.showMap = inputState.showMap;
    const double uniformMs =
        g.renderer->drawPlaying(*g.world, sessionState, step, g.timing, g.view, rendererSettings, passes);

    if (g.benchmark) {
        g.benchmark->recordProcessorTime(processorMilliseconds());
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

void titleFrame(GLFWwindow* window) {
    game.demo.breakCursorChain();
    double x = 0.0, y = 0.0;
    glfwGetCursorPos(window, &x, &y);
    if (x != game.titleCursorX || y != game.titleCursorY) {
        game.attract.noteActivity();
        game.titleCursorX = x;
        game.titleCursorY = y;
    }
    game.lastPlayingFrameValid = false;
    stepTitle(*game.world, sessionState, inputState, game.cameraSettings.look());
    hearScreen();
    const glm::dvec2 cursor = screenCursor(window);
    game.renderer->drawScreen(sessionState.gameState, windowWidth, windowHeight, cursor.x, cursor.y);
}

void endScreenFrame(GLFWwindow* window) {
    game.demo.breakCursorChain();
    glfwSetInputMode(window, GLFW_CURSOR, GLFW_CURSOR_NORMAL);
    stepEndScreen(*game.world, sessionState, inputState, game.cameraSettings.look());
    hearScreen();
    const glm::dvec2 cursor = screenCursor(window);
    game.renderer->drawScreen(sessionState.gameState, windowWidth, windowHeight, cursor.x, cursor.y);
}

void pausedFrame(GLFWwindow* window) {
    game.demo.breakCursorChain();
    glfwSetInputMode(window, GLFW_CURSOR, GLFW_CURSOR_NORMAL);
    hearScreen();
    const glm::dvec2 cursor = screenCursor(window);
    game.renderer->drawPaused(windowWidth, windowHeight, cursor.x, cursor.y);
}

// What the keys asked of the window once the frame is drawn: a picture of it, or the other mode.
void serveWindowRequests(GLFWwindow* window) {
    if (game.pendingStill >= 0) {
        saveStill(game.stillNames[static_cast<std::size_t>(game.pendingStill)]);
        game.pendingStill = -1;
    }
    if (windowRequests.screenshot) {
        windowRequests.screenshot = false;
        // The date names the file: the wall clock, not the game's.
        const std::time_t now = std::time(nullptr);
        std::tm local{};
        localtime_r(&now, &local);
        game.renderer->saveWindowPicture(game.screenshotFolder, local, windowWidth, windowHeight);
    }
    if (windowRequests.toggleFullscreen) {
        windowRequests.toggleFullscreen = false;
        toggleFullscreen(window, game.windowedPlace);
    }
}

// --record_video takes the frame as drawn, before it is shown.
void captureVideoFrame() {
    if (!game.video.recording()) {
        return;
    }
    Stopwatch watch;
    game.video.captureFrame(windowWidth, windowHeight);
    if (game.benchmark) {
        game.benchmark->recordCapture(watch.milliseconds());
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

bool importModel(Model& model, const std::string& path, std::string& error) {
    return game.levelImport ? game.levelImport->load(path, model, error) : model.load(path, error);
}

// The cave is the level: without it, or without its door and keys, there is nothing to play.
void loadCave(Model& cave, const std::string& path) {
    std::string error;
    if (!importModel(cave, path, error)) {
        fatalStop(levelLoadFailure(path, error));
    }
}

// The character (the arm) and the entrance only dress the scene: the game goes on without them.
void loadScenery(Model& model, const char* fixedPath) {
    const std::string path = resolveFixedAssetPath(fixedPath);
    std::string error;
    if (!importModel(model, path, error)) {
        std::cout << "Could not load '" << path << "': " << error << ". Going on without it." << std::endl;
    }
}

// The demos, the preview and the stills, once the world is there; nothing of it is looked up later.
void prepareShowing(const CommandLineOptions& options, const WindowSettings& windowSettings) {
    Game& g = game;
    if (g.demoRun) {
        // The game starts the demo's run itself.
        beginDemoRun(g.window);
        g.demoProgress = ProgressPacer(::isatty(STDOUT_FILENO) == 1);
        g.demoStarted = std::chrono::steady_clock::now();
    } else if (windowSettings.attractIdleSeconds > 0.0f) {
        const std::string path = resolveFixedAssetPath(attractDemoPath);
        ScriptParseResult demo = loadDemo(path);
        if (demo.error.empty()) {
            g.attract = AttractMode(windowSettings.attractIdleSeconds, std::move(demo.events));
            g.attractActions.reserve(64);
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
            return;
        }
        const char* const moments[] = {"escape_1_start", "escape_2_key1", "escape_3_key2", "escape_4_door"};
        for (std::size_t i = 0; i < g.stillNames.size(); ++i) {
            g.stillNames[i] = (std::filesystem::path(options.stills) / moments[i]).string();
        }
    }
}

// The source tree keeps its pictures beside the game; an installed game writes into the player's
// own folders, and a video named without a folder goes to their videos.
void placeRecordings(const CommandLineOptions& options) {
    game.screenshotFolder = screenshotFolder;
    game.videoPath = options.recordVideo;
    if (!isInstalledGame()) {
        return;
    }
    if (const std::string pictures = picturesFolder(); !pictures.empty()) {
        game.screenshotFolder = pictures + "/" + installedScreenshotFolder;
    }
    if (options.recordVideoGiven) {
        const std::string videos = videosFolder();
        game.videoPath = placeBareName(options.recordVideo, videos);
        if (game.videoPath != options.recordVideo) {
            std::error_code ignored; // ffmpeg says so if the folder still cannot be written
            std::filesystem::create_directories(videos, ignored);
        }
    }
}

} // namespace

bool demoEscaped() {
    return !game.demoRun || game.demoOutcome.escaped;
}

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
    // Installed, the game's own files come first: a path relative to wherever the player happens to
    // start it must not pick up a stranger's file.
    const bool installed = isInstalledGame();
    if (!installed && isReadableFile(fixedPath)) {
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
    if (options.demoGiven && options.inputScriptGiven) {
        std::cout << "--demo and --input_script cannot be used together: a demo is the run's script"
                  << std::endl;
        return false;
    }
    if (options.demoGiven) {
        double seconds = 0.0;
        if (!game.demo.loadDemo(resolveFixedAssetPath(options.demo), error, seconds)) {
            std::cout << error << std::endl;
            return false;
        }
        game.demoRun = true;
        game.demoFrameTotal = options.fixedDtGiven ? demoFrames(seconds, options.fixedDt) : 0;
    }
    if (options.inputScriptGiven && !game.demo.loadScript(options.inputScript, error)) {
        std::cout << error << std::endl;
        return false;
    }
    if (options.recordInputGiven && !game.demo.openRecording(options.recordInput, error)) {
        std::cout << error << std::endl;
        return false;
    }
    placeRecordings(options);
    if (options.recordVideoGiven) {
        if (const std::string problem = videoPathProblem(game.videoPath); !problem.empty()) {
            std::cout << problem << std::endl;
            return false;
        }
    }
    // Before the window system starts any thread: the import forks.
    game.levelImport = std::make_unique<ChildImport>(std::vector<std::string>{
        resolveFixedAssetPath(caveMeshPath), resolveFixedAssetPath(characterMeshPath),
        resolveFixedAssetPath(entranceMeshPath)});
    return true;
}

AssemblyResult assembleGame(GLFWwindow* window, const CommandLineOptions& options,
                            const WindowSettings& windowSettings, const CameraSettings& cameraSettings,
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
                       g.demo.installKeyHandler(playerKeyCallback));
    }
    glfwSetKeyCallback(window, physicalKeyCallback);
    glfwSetMouseButtonCallback(window, g.demo.installMouseButtonHandler(playerMouseButtonCallback));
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
    game.levelImport.reset();
    gatherLights(world);
    g.renderer->uploadLevel(world, windowWidth, windowHeight);

    g.renderer->createViews(windowWidth, windowHeight, cameraSettings.fov, cameraSettings.nearPlane,
                            cameraSettings.farPlane, renderer);
    if (g.view.headless) {
        std::cout << "Headless pictures: " << g.renderer->qualityText() << "." << std::endl;
    }
    g.renderer->setTextOptions(windowSettings.textScale, windowSettings.captions);
    glfwSetWindowUserPointer(window, g.renderer->menuScreens());
    if (options.recordVideoGiven) {
        // A video of a fixed-step run plays at the speed of the game.
        g.video.start(g.videoPath, windowWidth, windowHeight,
                      options.fixedDtGiven ? 1.0 / options.fixedDt : defaultVideoFrameRate, std::cout);
    }
    prepareShowing(options, windowSettings);
    g.assembled = true;
    return AssemblyResult::Success;
}

void afterEventPolling(GLFWwindow* window) {
    if (!game.assembled) {
        return;
    }
    game.clock.beginFrame();
    game.demo.feed(window, game.clock.now());
    if (game.attract.playing()) {
        if (game.previewCursorKnown) {
            glfwSetCursorPos(window, game.previewCursorX, game.previewCursorY);
        }
        // The preview's events go straight to the game, past the check that ends it.
        game.attract.advanceDemo(game.clock.now(), game.attractActions);
        feedScriptActions(window, game.attractActions, keyCallback, nullptr);
    }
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
    switch (game.attract.update(game.clock.now(), sessionState.gameState)) {
    case AttractMode::Command::None:
        break;
    case AttractMode::Command::StartDemo:
        startAttractDemo(window);
        break;
    case AttractMode::Command::StopDemo:
        stopAttractDemo(window);
        break;
    }
    noteState(sessionState.gameState);

    // A minimised window has no pixels to draw and no sensible projection: the world waits.
    const bool hasArea = windowWidth > 0 && windowHeight > 0;
    if (hasArea) {
        game.renderer->resize(windowWidth, windowHeight);
    }
    // A demo is not the player's hands: the window losing focus does not pause it.
    const bool focusLost = windowRequests.focusLost && !game.demo.hasScript() && !game.attract.playing();
    windowRequests.focusLost = false;
    if (hasArea &&
        (sessionState.gameState == GameState::Playing || sessionState.gameState == GameState::Paused)) {
        stepPause(*game.world, sessionState, inputState, game.timing, game.clock.now(), focusLost);
    }
    const GameState drawn = sessionState.gameState;
    switch (drawn) {
    case GameState::Title:
        if (hasArea) {
            titleFrame(window);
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
        captureVideoFrame();
        game.lastFrameState = drawn;
    }
    endFrameInput(inputState);
    noteState(sessionState.gameState);
    showDemoProgress();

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
    // The video is finished first, so the summary can point to it.
    const bool videoWritten = g.video.finish(std::cout);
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
            if (g.demoRun && g.demoProgress.onTerminal() && g.demoFrameTotal > 0) {
                std::cout << '\n';
            }
            std::cout << scriptSummary(outcome) << std::endl;
        }
        if (g.demoRun) {
            if (!g.demoOutcome.escaped) {
                g.demoOutcome.playTime = sessionState.elapsedTime;
                g.demoOutcome.keyCount = sessionState.keyCount;
            }
            g.demoOutcome.state = gameStateName(static_cast<int>(sessionState.gameState));
            std::cout << demoSummary(g.demoOutcome, videoWritten ? g.video.file() : std::string())
                      << std::endl;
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
