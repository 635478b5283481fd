#include "app/game.h"

#include "app/app_state.h"
#include "app/attract_mode.h"
#include "app/audio_feed.h"
#include "app/benchmark.h"
#include "app/best_escapes.h"
#include "app/demo_input.h"
#include "app/demo_progress.h"
#include "app/frame_clock.h"
#include "app/gamepad.h"
#include "app/input.h"
#include "app/menu_focus.h"
#include "app/options_screen.h"
#include "app/player_settings.h"
#include "app/pointer.h"
#include "app/screen_idle.h"
#include "app/video_recording.h"
#include "app/window_mode.h"
#include "audio/audio_system.h"
#include "framework/asset_locator.h"
#include "framework/fatal.h"
#include "framework/font_error.h"
#include "framework/framework.h"
#include "framework/user_folders.h"
#include "framework/user_media_folders.h"
#include "render/menu_screens.h"
#include "render/options_view.h"
#include "render/renderer.h"
#include "world/child_import.h"
#include "world/findable.h"
#include "world/frame_steps.h"
#include "world/printable_text.h"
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
#include <fstream>
#include <iostream>
#include <limits>
#include <memory>
#include <sstream>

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
    // Still screens wait for events instead of drawing the same picture again.
    ScreenIdle idle;
    // What the window's mouse button reaches once it has woken the screen.
    DemoInput::MouseButtonHandler mouseButtonTarget = nullptr;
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
    DemoEnding demoEnding;
    // --stills: the four pictures of a run, named at start-up; the one asked for by this frame.
    std::array<std::string, 4> stillNames;
    // Where the screenshot key and --record_video write, decided once before the window opens.
    std::string screenshotFolder;
    std::string videoPath;
    int pendingStill = -1;
    GameState lastFrameState = GameState::Title; // the state the previous frame drew
    // The first gamepad the window system maps, read once a frame.
    GamepadReader gamepad;
    double lastPadTime = 0.0;
    bool padLostInRun = false; // the pad went away in a run: the next frame pauses it
    // The menus' focused button, for the arrows, Enter and the pad.
    MenuFocus menuFocus;
    // The Options screen over the title or the pause screen, and what its rows apply to.
    OptionsScreen options;
    KeyBindings keys = defaultKeyBindings();
    DemoKeyHandler boundKeyHandler = nullptr;
    int targetFps = 0;
    // The title's own lines: its Options button and the best three escapes.
    std::string optionsLabel = "Options";
    std::array<std::string, 4> bestLines;
    // The won screen's word on the run's place: "New best!" or the time to beat; "" for runs not kept.
    std::string wonLine;
    // Won runs of the player, and where the last one placed (0: none yet, or not kept).
    BestEscapes bestEscapes;
    std::size_t lastEscapePlace = 0;
    // --records named a file: a script's won run may be kept there (tests), never in the player's own.
    bool scriptRecordsNamed = false;
    // --record_video; finished before the framework goes, while the context still exists.
    VideoRecording video;
    WindowPlace windowedPlace;
    // The window's settings as the Options screen last left them; max_fps paces the shown frames.
    WindowSettings windowSettings;
    FramePacer pacer;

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
void refreshBestLines();

// A won run of the player's own hands is kept; a demo's or the preview's never, and a script's only
// in a records file named on the command line, so tests can see a run kept without touching the player's.
void recordEscape() {
    Game& g = game;
    if (g.demoRun || g.attract.playing() || (g.demo.hasScript() && !g.scriptRecordsNamed)) {
        return;
    }
    EscapeRecord run;
    run.seconds = sessionState.elapsedTime;
    run.date = escapeDateText(std::time(nullptr));
    run.quality = qualityName(g.renderer->getQuality());
    g.lastEscapePlace = g.bestEscapes.record(run, std::cout);
    refreshBestLines();
    if (g.lastEscapePlace == 1) {
        g.wonLine = "New best! " + escapeTimeText(run.seconds);
    } else {
        g.wonLine = "Your escape: " + escapeTimeText(run.seconds) + " - the best to beat is " +
                    escapeTimeText(g.bestEscapes.runs().front().seconds);
    }
    std::cout << g.wonLine << "." << std::endl;
}

void playerKeyCallback(GLFWwindow* window, int key, int scancode, int action, int modifiers);

// Mappings for pads the window system does not know, in SDL's game-controller format: the file the
// controls name, else gamecontrollerdb.txt in the player's config folder when there is one.
void loadGamepadMappings(const std::string& named) {
    const std::string folder = gameConfigFolder();
    const std::string path = !named.empty()   ? named
                             : folder.empty() ? folder
                                              : folder + "/gamecontrollerdb.txt";
    if (path.empty() || (named.empty() && !isReadableFile(path))) {
        return;
    }
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    if (!in && !in.eof()) {
        std::cout << "ERROR: Could not read the gamepad mappings '" << path << "'." << std::endl;
    } else if (text.str().size() > (1u << 22) || text.str().find('\0') != std::string::npos) {
        std::cout << "ERROR: '" << path << "' holds no gamepad mappings (binary or over 4 MB)." << std::endl;
    } else if (glfwUpdateGamepadMappings(text.str().c_str()) == GLFW_TRUE) {
        std::cout << "Gamepad mappings read from '" << path << "'." << std::endl;
    } else {
        std::cout << "ERROR: '" << path << "' holds a gamepad mapping the window system refuses; "
                  << "the mappings before it count." << std::endl;
    }
}

float currentTextScale() {
    return game.renderer->menuScreens()->getTextScale();
}

// Top right: clear of the screens' own buttons at any window size, so a click meant for them never
// opens Options.
PlacedText optionsButtonPlace() {
    return optionsButton(game.renderer->standardFaceMetrics(), static_cast<float>(windowWidth),
                         static_cast<float>(windowHeight), currentTextScale(), game.optionsLabel);
}

OptionsLayout currentOptionsLayout() {
    return optionsLayout(game.renderer->standardFaceMetrics(), static_cast<float>(windowWidth),
                         static_cast<float>(windowHeight), currentTextScale(), &game.options.rowText(0),
                         OptionsScreen::rowCount, game.options.chosen(), game.options.confirmText());
}

// Full screen or not, and the size of the window when windowed.
WindowShape currentWindowShape() {
    Game& g = game;
    WindowShape shape;
    shape.fullscreen = glfwGetWindowMonitor(g.window) != nullptr;
    if (shape.fullscreen) {
        shape.width = g.windowedPlace.width > 0 ? g.windowedPlace.width : g.windowSettings.width;
        shape.height = g.windowedPlace.height > 0 ? g.windowedPlace.height : g.windowSettings.height;
    } else {
        glfwGetWindowSize(g.window, &shape.width, &shape.height);
    }
    return shape;
}

void openOptions() {
    Game& g = game;
    OptionValues values;
    values.quality = rendererSettings.quality;
    values.renderScale = rendererSettings.renderScale;
    values.sensitivity = g.cameraSettings.sensitivity;
    values.invertY = g.cameraSettings.invertY;
    values.fov = g.cameraSettings.fov;
    values.keys = g.keys;
    values.shake = g.cameraSettings.shake >= 1.0f  ? ShakeLevel::Full
                   : g.cameraSettings.shake > 0.0f ? ShakeLevel::Half
                                                   : ShakeLevel::Off;
    values.masterVolume = g.audioSettings.masterVolume;
    values.effectsVolume = g.audioSettings.effectsVolume;
    values.ambienceVolume = g.audioSettings.ambienceVolume;
    values.mute = g.audioSettings.mute;
    values.escapePauses = g.options.values().escapePauses;
    values.targetFps = g.targetFps;
    values.brightness = rendererSettings.brightness;
    values.window = currentWindowShape();
    values.vsync = g.windowSettings.vsync;
    values.maxFps = g.windowSettings.maxFps;
    values.textScale = g.renderer->menuScreens()->getTextScale();
    values.captions = g.renderer->menuScreens()->getCaptions();
    primaryWorkArea(values.screenWidth, values.screenHeight);
    g.options.open(values);
    g.attract.noteActivity();
}

// The Options screen's changes: applied at once where the game can, and kept in the player's files.
void applyOptionChanges() {
    Game& g = game;
    OptionChange change;
    bool any = false;
    WindowShape shape;
    if (g.options.takeWindowChange(shape)) {
        applyWindowShape(g.window, shape.fullscreen, shape.width, shape.height, g.windowedPlace);
        std::cout << "Window: "
                  << (shape.fullscreen ? std::string("full screen")
                                       : std::to_string(shape.width) + " x " + std::to_string(shape.height))
                  << (g.options.confirming() ? ", kept only if confirmed within 10 s." : ".") << std::endl;
    }
    while (g.options.takeChange(change)) {
        if (playerSettings().save(change.file, change.section, change.key, change.value, std::cout)) {
            std::cout << "Kept " << change.key << " = " << change.value << "." << std::endl;
        }
        any = true;
    }
    if (!any) {
        return;
    }
    const OptionValues& v = g.options.values();
    rendererSettings.quality = v.quality;
    rendererSettings.brightness = v.brightness;
    g.renderer->setBrightness(v.brightness);
    if (rendererSettings.renderScale != v.renderScale || g.targetFps != v.targetFps) {
        rendererSettings.renderScale = v.renderScale;
        rendererSettings.targetFps = g.targetFps = v.targetFps;
        if (!g.renderer->setRenderScale(v.renderScale, g.targetFps)) {
            std::cout << "The render scale " << v.renderScale << " takes effect at the next start."
                      << std::endl;
        }
    }
    g.cameraSettings.sensitivity = v.sensitivity;
    g.cameraSettings.invertY = v.invertY;
    g.cameraSettings.fov = v.fov;
    g.cameraSettings.shake = shakeScale(v.shake);
    setSensitivity(g.world->player, v.sensitivity);
    g.world->player.invertY = v.invertY;
    g.world->player.shakeScale = g.cameraSettings.shake;
    g.renderer->setFieldOfView(v.fov);
    g.keys = v.keys;
    setKeyBindings(g.keys, g.boundKeyHandler);
    g.audioSettings.masterVolume = v.masterVolume;
    g.audioSettings.effectsVolume = v.effectsVolume;
    g.audioSettings.ambienceVolume = v.ambienceVolume;
    g.audioSettings.mute = v.mute;
    g.audio.setVolumes(g.audioSettings, v.mute);
    setEscapePausesRun(v.escapePauses);
    if (g.windowSettings.vsync != v.vsync) {
        g.windowSettings.vsync = v.vsync;
        glfwSwapInterval(v.vsync ? 1 : 0);
    }
    if (g.windowSettings.maxFps != v.maxFps) {
        g.windowSettings.maxFps = v.maxFps;
        g.pacer.setMaxFps(v.maxFps);
    }
    g.windowSettings.textScale = v.textScale;
    g.windowSettings.captions = v.captions;
    g.renderer->setTextOptions(v.textScale, v.captions);
}

bool inMenu() {
    const GameState state = sessionState.gameState;
    return (state == GameState::Title || state == GameState::Paused || state == GameState::Won ||
            state == GameState::Lost) &&
           !game.attract.playing();
}

void serveMenuMove(MenuMove move) {
    if (move == MenuMove::None || !inMenu()) {
        return;
    }
    if (game.options.isOpen()) {
        game.options.move(move);
        return;
    }
    const GameState state = sessionState.gameState;
    const MenuScreens* screens = game.renderer->menuScreens();
    const bool hasOptions = state == GameState::Title || state == GameState::Paused;
    if (game.menuFocus.move(
            state,
            screens->layoutFor(state, static_cast<float>(windowWidth), static_cast<float>(windowHeight)),
            move, inputState, hasOptions ? 1 : 0) == MenuFocus::extraPressed) {
        openOptions();
    }
}

// The arrows and Enter in the menus, as the keys are, before any binding turns them into an action.
bool menuKeyCallback(int key, int action, int modifiers) {
    if (game.options.key(key, action)) {
        game.attract.noteActivity();
        game.idle.wake();
        return true;
    }
    if (action != GLFW_PRESS && action != GLFW_REPEAT) {
        return false;
    }
    if (!inMenu()) {
        return false;
    }
    MenuMove move = MenuMove::None;
    switch (key) {
    case GLFW_KEY_UP:
        move = MenuMove::Up;
        break;
    case GLFW_KEY_DOWN:
        move = MenuMove::Down;
        break;
    case GLFW_KEY_ENTER:
    case GLFW_KEY_KP_ENTER:
        if ((modifiers & GLFW_MOD_ALT) != 0 || action != GLFW_PRESS) {
            return false;
        }
        move = MenuMove::Accept;
        break;
    default:
        return false;
    }
    serveMenuMove(move);
    game.idle.wake();
    return true;
}

GamepadState readGamepad() {
    GamepadState state;
    for (int pad = GLFW_JOYSTICK_1; pad <= GLFW_JOYSTICK_LAST; ++pad) {
        GLFWgamepadstate glfwState;
        if (glfwJoystickIsGamepad(pad) && glfwGetGamepadState(pad, &glfwState)) {
            state.present = true;
            state.name = glfwGetGamepadName(pad);
            std::copy(std::begin(glfwState.axes), std::end(glfwState.axes), state.axes.begin());
            std::copy(std::begin(glfwState.buttons), std::end(glfwState.buttons), state.buttons.begin());
            break;
        }
    }
    return state;
}

// The pad stands in for the keys and the mouse: its buttons reach the same key handler as the
// player's keys, its sticks the walk and the look. A pad lost during a run pauses it. A script
// with pad events drives a pad of its own instead of the devices.
void serveGamepad(GLFWwindow* window) {
    Game& g = game;
    const double now = g.clock.now();
    const float dt = clampedFrameTime(now - g.lastPadTime);
    g.lastPadTime = now;
    const GamepadState* scripted = g.demo.scriptedPad();
    const GamepadState state = scripted ? *scripted : readGamepad();
    g.demo.notePad(now, state);
    g.idle.setPadConnected(state.present);
    const GamepadFrame frame = g.gamepad.update(state, dt);
    if (frame.connected) {
        std::cout << "Gamepad connected: " << (state.name ? state.name : "a gamepad") << "." << std::endl;
    }
    if (frame.disconnected) {
        const bool running = sessionState.gameState == GameState::Playing && !g.attract.playing();
        std::cout << "Gamepad disconnected" << (running ? "; the run is paused." : ".") << std::endl;
        // Also in a script's run, which a lost window focus does not pause: the script stands in
        // for the pad's player.
        g.padLostInRun = running;
    }
    for (std::size_t i = 0; i < frame.keyCount; ++i) {
        playerKeyCallback(window, frame.keys[i].key, 0, frame.keys[i].press ? GLFW_PRESS : GLFW_RELEASE, 0);
    }
    const bool playing = sessionState.gameState == GameState::Playing && !g.attract.playing();
    inputState.walkStickX = playing ? frame.walkX : 0.0f;
    inputState.walkStickY = playing ? frame.walkY : 0.0f;
    if (playing) {
        inputState.lookRightDegrees += frame.lookRight;
        inputState.lookUpDegrees += frame.lookUp;
    }
    serveMenuMove(frame.menu);
    // A still screen redraws only when the pad did something it shows. A stick or the d-pad ends
    // the title's preview as its buttons do (they arrive as keys).
    const bool shown =
        frame.menu != MenuMove::None || frame.keyCount > 0 || frame.connected || frame.disconnected;
    const bool moved = frame.menu != MenuMove::None || frame.walkX != 0.0f || frame.walkY != 0.0f ||
                       frame.lookRight != 0.0f || frame.lookUp != 0.0f;
    if (shown) {
        g.idle.wake();
    }
    if (moved) {
        g.attract.passStick();
    } else if (shown) {
        g.attract.noteActivity();
    }
}

void noteRunMoments(const WorldEvents& events) {
    Game& g = game;
    if (events.doorOpened) {
        recordEscape();
    }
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
    placePointer(window, width / 2, height / 2);
    glfwSetInputMode(window, GLFW_CURSOR, GLFW_CURSOR_DISABLED);
    applyLook(game.world->player, LookSettings{});
    stepBeginEscape(*game.world, sessionState, LookSettings{});
}

void startAttractDemo(GLFWwindow* window) {
    setPointerScripted(true);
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
    setPointerScripted(game.demo.hasScript());
    game.view.demoBanner = false;
}

// Every event of the player (and of an input script, which stands in for one) passes the preview
// first: during it a key or click only ends it.
void playerKeyCallback(GLFWwindow* window, int key, int scancode, int action, int modifiers) {
    game.idle.wake();
    if (game.attract.passKey(key, action)) {
        keyCallback(window, key, scancode, action, modifiers);
    }
}

// A click on the Options screen, or on the Options button of the title or the pause screen.
bool optionsClick(GLFWwindow* window) {
    const GameState state = sessionState.gameState;
    if ((state != GameState::Title && state != GameState::Paused) || game.attract.playing()) {
        return false;
    }
    double x = 0.0, y = 0.0;
    readPointer(window, x, y);
    const glm::dvec2 toPixels = framebufferPerWindowUnit(window);
    x *= toPixels.x;
    y = windowHeight - y * toPixels.y;
    if (game.options.isOpen()) {
        const OptionsLayout layout = currentOptionsLayout();
        if (game.options.confirming()) {
            for (const PlacedText* button : {&layout.keep, &layout.revert}) {
                const TextBox& box = button->box;
                if (insideButton(x, y, box.x, box.y, box.width, box.height)) {
                    game.options.answer(button == &layout.keep);
                }
            }
            return true;
        }
        game.options.click(
            textRowAt(layout.rows, OptionsScreen::rowCount, x, y, static_cast<float>(windowWidth)));
        return true;
    }
    const TextBox box = optionsButtonPlace().box;
    if (insideButton(x, y, box.x, box.y, box.width, box.height)) {
        openOptions();
        return true;
    }
    return false;
}

void playerMouseButtonCallback(GLFWwindow* window, int button, int action, int modifiers) {
    game.idle.wake();
    const bool press = button == GLFW_MOUSE_BUTTON_LEFT && action == GLFW_PRESS;
    if (press && !game.attract.playing() && optionsClick(window)) {
        game.idle.wake();
        return;
    }
    if (!press || game.attract.passClick()) {
        mouseButtonCallback(window, button, action, modifiers);
    }
}

// What else changes a still screen's picture: the pointer (a button under it), the window's size,
// its contents lost under another window, focus.
void wakingMouseButtonCallback(GLFWwindow* window, int button, int action, int modifiers) {
    game.idle.wake();
    if (game.mouseButtonTarget) {
        game.mouseButtonTarget(window, button, action, modifiers);
    }
}

void wakingCursorCallback(GLFWwindow* /*window*/, double /*x*/, double /*y*/) {
    game.idle.wake();
}

void wakingRefreshCallback(GLFWwindow* /*window*/) {
    game.idle.wake();
}

void wakingFramebufferSizeCallback(GLFWwindow* window, int width, int height) {
    game.idle.wake();
    framebufferSizeCallback(window, width, height);
}

void wakingFocusCallback(GLFWwindow* window, int focused) {
    game.idle.wake();
    windowFocusCallback(window, focused);
}

// Whether a still screen may wait for events. Not while a script plays at a fixed step (its
// frames are its clock, and waiting would only slow it), nor for a demo, the preview or a video,
// which want every frame.
bool mayIdle() {
    const Game& g = game;
    return !(g.demo.hasScript() && g.clock.isFixed()) && !g.demoRun && !g.attract.playing() &&
           !g.video.recording();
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
    readPointer(window, inputState.cursorX, inputState.cursorY);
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
    g.view.fullMap = inputState.fullMapHeld;
    g.view.largeMap = g.world->cues.minimapSize == MinimapSize::Large;
    const double uniformMs =
        g.renderer->drawPlaying(*g.world, sessionState, step, g.timing, g.view, rendererSettings, passes);

    if (g.benchmark) {
        g.benchmark->recordProcessorTime(processorMilliseconds());
        const std::array<std::size_t, 3> level = g.renderer->levelDrawCounts();
        g.benchmark->recordLevelDraw(level[0], level[1], level[2]);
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

void drawOptionsButton() {
    drawTextLine(*game.renderer->texts.menu, game.renderer->getPrograms().text, game.optionsLabel,
                 optionsButtonPlace(), game.menuFocus.onExtra(), static_cast<float>(windowWidth),
                 static_cast<float>(windowHeight));
}

// The title's Options button and the best three escapes under it in the top right corner.
void drawTitleExtras() {
    drawOptionsButton();
    const float width = static_cast<float>(windowWidth);
    const float height = static_cast<float>(windowHeight);
    std::size_t count = 0;
    while (count < game.bestLines.size() && !game.bestLines[count].empty()) {
        ++count;
    }
    const ScreenLayout title = game.renderer->menuScreens()->titleScreenLayout(width, height);
    std::array<TextBox, 6> avoid{};
    for (std::size_t i = 0; i < title.count; ++i) {
        avoid[i] = title.lines[i].box;
    }
    const TextRows rows =
        bestEscapeRows(game.renderer->standardFaceMetrics(), width, height, currentTextScale(),
                       game.bestLines.data(), count, optionsButtonPlace().box, avoid.data(), title.count);
    drawTextRows(*game.renderer->texts.menu, game.renderer->getPrograms().text, rows, game.bestLines.data(),
                 game.bestLines.size(), width, height);
}

void drawOptionsScreen(bool clear) {
    const float width = static_cast<float>(windowWidth);
    const float height = static_cast<float>(windowHeight);
    if (clear) {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, windowWidth, windowHeight);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    Text& text = *game.renderer->texts.menu;
    const auto& shader = game.renderer->getPrograms().text;
    const OptionsLayout layout = currentOptionsLayout();
    drawTextLine(text, shader, optionsHeading, layout.heading, true, width, height);
    if (game.options.confirming()) {
        const bool keep = game.options.keepFocused();
        drawTextLine(text, shader, game.options.confirmText(), layout.question, true, width, height);
        drawTextLine(text, shader, keepLabel, layout.keep, keep, width, height);
        drawTextLine(text, shader, revertLabel, layout.revert, !keep, width, height);
        return;
    }
    drawTextRows(text, shader, layout.rows, &game.options.rowText(0), game.options.chosen(), width, height);
    if (!game.options.message().empty()) {
        PlacedText line = layout.heading;
        line.x = layout.rows.x;
        line.y = layout.messageY;
        line.scale = layout.rows.scale;
        drawTextLine(text, shader, game.options.message(), line, true, width, height);
    }
}

// The title's lines of the best escapes, made when they change, not every frame.
void refreshBestLines() {
    Game& g = game;
    const auto& runs = g.bestEscapes.runs();
    for (std::size_t i = 0; i < g.bestLines.size(); ++i) {
        g.bestLines[i].clear();
    }
    if (runs.empty()) {
        return;
    }
    g.bestLines[0] = "Best escapes";
    for (std::size_t i = 0; i < 3 && i < runs.size(); ++i) {
        g.bestLines[i + 1] = std::to_string(i + 1) + ".  " + escapeTimeText(runs[i].seconds) + "   " +
                             runs[i].date.substr(0, 10) + "  " + runs[i].quality;
    }
}

void titleFrame(GLFWwindow* window, bool draw) {
    game.demo.breakCursorChain();
    double x = 0.0, y = 0.0;
    readPointer(window, x, y);
    if (x != game.titleCursorX || y != game.titleCursorY) {
        game.attract.noteActivity();
        game.titleCursorX = x;
        game.titleCursorY = y;
    }
    game.lastPlayingFrameValid = false;
    // A window change waits real seconds for its Keep, whatever the game's clock does; a still
    // screen still runs a frame every tenth of a second to count them.
    if (game.options.tick(glfwGetTime())) {
        game.idle.wake();
    }
    applyOptionChanges();
    if (game.options.isOpen()) {
        // The title waits under the Options screen: no click reaches it.
        inputState.startClicked = inputState.quitClicked = false;
    }
    stepTitle(*game.world, sessionState, inputState, game.cameraSettings.look());
    hearScreen();
    if (game.options.isOpen()) {
        if (draw) {
            drawOptionsScreen(true);
        }
        return;
    }
    if (draw) {
        const glm::dvec2 cursor = screenCursor(window);
        game.renderer->drawScreen(sessionState.gameState, windowWidth, windowHeight, cursor.x, cursor.y);
        drawTitleExtras();
    }
}

void endScreenFrame(GLFWwindow* window, bool draw) {
    game.demo.breakCursorChain();
    glfwSetInputMode(window, GLFW_CURSOR, GLFW_CURSOR_NORMAL);
    stepEndScreen(*game.world, sessionState, inputState, game.cameraSettings.look());
    hearScreen();
    if (draw) {
        const glm::dvec2 cursor = screenCursor(window);
        game.renderer->drawScreen(sessionState.gameState, windowWidth, windowHeight, cursor.x, cursor.y);
        if (sessionState.gameState == GameState::Won && !game.wonLine.empty()) {
            const float width = static_cast<float>(windowWidth);
            const float height = static_cast<float>(windowHeight);
            const UiSize ui = readableUiSize(width, height, currentTextScale());
            const PlacedText line = cornerText(game.renderer->standardFaceMetrics(), game.wonLine,
                                               optionsTextScale, ui, false, width * 0.03f, height * 0.04f);
            drawTextLine(*game.renderer->texts.menu, game.renderer->getPrograms().text, game.wonLine, line,
                         true, width, height);
        }
    }
    if (sessionState.gameState != GameState::Won) {
        game.wonLine.clear();
    }
}

// The dimmed picture is the last playing frame composed again, so it too is drawn only when due.
void pausedFrame(GLFWwindow* window, bool draw) {
    game.demo.breakCursorChain();
    glfwSetInputMode(window, GLFW_CURSOR, GLFW_CURSOR_NORMAL);
    if (game.options.tick(glfwGetTime())) {
        game.idle.wake();
    }
    applyOptionChanges();
    hearScreen();
    if (draw) {
        const glm::dvec2 cursor = screenCursor(window);
        game.renderer->drawPaused(*game.world, rendererSettings, windowWidth, windowHeight, cursor.x,
                                  cursor.y);
        if (game.options.isOpen()) {
            drawOptionsScreen(false);
        } else {
            drawOptionsButton();
        }
    }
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
        std::cout << "Could not load '" << path << "': " << printableText(error) << ". Going on without it."
                  << std::endl;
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
    if (!isInstalledGame() && isReadableFile(fixedPath)) {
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
        game.demoFrameTotal = options.fixedDtGiven
                                  ? demoFrameTotal(seconds, options.fixedDt, tuning::sessionTimeLimit,
                                                   FrameTiming::maxFrameTime)
                                  : 0;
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
    g.bestEscapes.open(options.recordsGiven ? options.records : defaultEscapeRecordsPath(), std::cout);
    g.scriptRecordsNamed = options.recordsGiven;
    refreshBestLines();
    if (options.fixedDtGiven) {
        g.clock = FrameClock::fixedStep(options.fixedDt, glfwGetTime);
    }
    if (g.demo.hasScript()) {
        g.clock.followScript();
        setPointerScripted(true);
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
        PlayerSettings& own = playerSettings();
        const INIReader controls = own.open(SettingsFile::Controls, controlsSettingsPath, "", std::cout);
        g.keys = readKeyBindings(controls, own.sourceName(SettingsFile::Controls), std::cout);
        g.boundKeyHandler = g.demo.installKeyHandler(playerKeyCallback);
        setKeyBindings(g.keys, g.boundKeyHandler);
        const std::string escape = controls.Get("controls", "escape", "quit");
        if (escape != "quit" && escape != "pause") {
            std::cout << "ERROR: '" << own.sourceName(SettingsFile::Controls)
                      << "': [controls] escape = " << escape.substr(0, escape.find('\n'))
                      << " is not quit or pause; keeping quit." << std::endl;
        }
        OptionValues escapeValue;
        escapeValue.escapePauses = escape == "pause";
        g.options.open(escapeValue);
        g.options.close();
        setEscapePausesRun(escapeValue.escapePauses);
        const GamepadSettings pad =
            readGamepadSettings(controls, own.sourceName(SettingsFile::Controls), std::cout);
        g.gamepad.setSettings(pad);
        loadGamepadMappings(pad.mappings);
    }
    setMenuKeyHandler(menuKeyCallback);
    glfwSetKeyCallback(window, physicalKeyCallback);
    g.mouseButtonTarget = g.demo.installMouseButtonHandler(playerMouseButtonCallback);
    glfwSetMouseButtonCallback(window, wakingMouseButtonCallback);
    glfwSetFramebufferSizeCallback(window, wakingFramebufferSizeCallback);
    glfwSetWindowFocusCallback(window, wakingFocusCallback);
    glfwSetCursorPosCallback(window, wakingCursorCallback);
    glfwSetWindowRefreshCallback(window, wakingRefreshCallback);
    applyRendererSettings(renderer);

    g.renderer->createPrograms();
    g.renderer->createTextures();
    g.renderer->createMaterials();

    World& world = *g.world;
    createPlayer(world);
    applyLook(world.player, cameraSettings.look());
    world.player.shakeScale = cameraSettings.shake;
    g.targetFps = renderer.targetFps;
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
    addKeyGlints(world);
    world.cues = windowSettings.cues;
    g.renderer->uploadLevel(world, windowWidth, windowHeight);

    g.renderer->createViews(windowWidth, windowHeight, cameraSettings.fov, cameraSettings.nearPlane,
                            cameraSettings.farPlane, renderer);
    if (g.view.headless) {
        std::cout << "Headless pictures: " << g.renderer->qualityText() << "." << std::endl;
    }
    g.renderer->setTextOptions(windowSettings.textScale, windowSettings.captions);
    g.renderer->setBrightness(renderer.brightness);
    g.windowSettings = windowSettings;
    g.pacer.setMaxFps(windowSettings.maxFps);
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
    if (game.demo.feed(window, game.clock.now())) {
        game.idle.wake();
    }
    serveGamepad(window);
    if (game.attract.playing()) {
        if (game.previewCursorKnown) {
            placePointer(window, game.previewCursorX, game.previewCursorY);
        }
        // The preview's events go straight to the game, past the check that ends it.
        game.attract.advanceDemo(game.clock.now(), game.attractActions);
        feedScriptActions(window, game.attractActions, keyCallback, nullptr, nullptr);
    }
    // A demo ends with its run too: after a look at the end screen, whatever it still waits for.
    const GameState state = sessionState.gameState;
    const bool demoOver =
        game.demoRun &&
        game.demoEnding.update(game.clock.now(), state == GameState::Playing || state == GameState::Paused);
    if ((game.demo.scriptFinished() || demoOver) && !game.scriptEndHandled) {
        // This frame still runs with the script's last events; the loop ends after it.
        game.scriptEndHandled = true;
        glfwSetWindowShouldClose(window, GLFW_TRUE);
    }
}

double idleWaitSeconds() {
    if (!game.assembled) {
        return 0.0;
    }
    // Both on the clock a still screen waits by: the wall clock's (see mayIdle).
    const double dueAt = std::min(game.attract.demoDueAt(), game.demo.dueAt());
    return game.idle.waitSeconds(dueAt - glfwGetTime());
}

bool runStateFrame(GLFWwindow* window) {
    if (!game.assembled) {
        return false;
    }
    noteFrameStart();
    switch (game.attract.update(game.clock.playerNow(), sessionState.gameState)) {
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
    const bool focusLost =
        (windowRequests.focusLost && !game.demo.hasScript() && !game.attract.playing()) || game.padLostInRun;
    windowRequests.focusLost = false;
    game.padLostInRun = false;
    if (hasArea &&
        (sessionState.gameState == GameState::Playing || sessionState.gameState == GameState::Paused)) {
        stepPause(*game.world, sessionState, inputState, game.timing, game.clock.now(), focusLost);
    }
    const GameState drawn = sessionState.gameState;
    // A minimised window shows nothing, so it waits as a still screen does.
    const bool still = drawn != GameState::Playing || !hasArea;
    const bool draw = game.idle.beginFrame(drawn, still && mayIdle()) && hasArea;
    switch (drawn) {
    case GameState::Title:
        if (hasArea) {
            titleFrame(window, draw);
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
            endScreenFrame(window, draw);
        }
        break;
    case GameState::Paused:
        if (hasArea) {
            pausedFrame(window, draw);
        }
        break;
    case GameState::Quit:
        glfwSetWindowShouldClose(window, GLFW_TRUE);
        break;
    }

    if (draw) {
        serveWindowRequests(window);
        captureVideoFrame();
    }
    if (hasArea) {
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
        game.audio.setVolumes(game.audioSettings, game.audioSettings.mute);
        if (game.logSound) {
            game.audio.logCues(&std::cout);
        }
        game.audio.setTorches(torchPositions(*game.world));
        if (game.benchmark) {
            game.benchmark->recordSoundOpen(opening.milliseconds(), game.audio.isOpen());
        }
    }
    return draw;
}

void paceFrame() {
    game.pacer.endFrame();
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
