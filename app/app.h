#pragma once

#include "app/attract_mode.h"
#include "app/benchmark.h"
#include "app/button_clicks.h"
#include "app/best_escapes.h"
#include "app/cave_source.h"
#include "app/cave_switch.h"
#include "app/demo_input.h"
#include "app/demo_progress.h"
#include "app/frame_clock.h"
#include "app/gamepad.h"
#include "app/input.h"
#include "app/key_bindings.h"
#include "app/menu_focus.h"
#include "app/options_screen.h"
#include "app/player_settings.h"
#include "app/pointer.h"
#include "app/screen_idle.h"
#include "app/settings.h"
#include "app/settings_table.h"
#include "app/video_recording.h"
#include "app/window_mode.h"
#include "audio/audio_system.h"
#include "render/camera.h"
#include "render/renderer.h"
#include "world/child_import.h"
#include "world/frame_timing.h"
#include "world/input_state.h"
#include "world/session.h"
#include "world/world.h"

#include <GLFW/glfw3.h>

#include <array>
#include <chrono>
#include <future>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

typedef struct FT_LibraryRec_* FT_Library;
typedef struct FT_FaceRec_* FT_Face;

// The window system from glfwInit to glfwTerminate, which also destroys the game's window.
class WindowSystem {
public:
    WindowSystem() = default;
    WindowSystem(const WindowSystem&) = delete;
    WindowSystem& operator=(const WindowSystem&) = delete;
    ~WindowSystem();

    bool start();

private:
    bool running = false;
};

// The general layer's start-up, undone when it goes (while the context still exists).
class FrameworkScope {
public:
    FrameworkScope() = default;
    FrameworkScope(const FrameworkScope&) = delete;
    FrameworkScope& operator=(const FrameworkScope&) = delete;
    ~FrameworkScope();
};

// The two font faces the texts are cut from.
class Fonts {
public:
    Fonts() = default;
    Fonts(const Fonts&) = delete;
    Fonts& operator=(const Fonts&) = delete;
    ~Fonts();

    FT_Library library = nullptr;
    FT_Face standardFace = nullptr;
    FT_Face titleFace = nullptr;
};

// Code that drives or watches the game without being part of it: input scripts and demos, the
// title's preview, stills, the benchmark and the video.
struct Harness {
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
    // --demo: the run the game started itself, its progress, and whether (and how) it escaped.
    bool demoRun = false;
    std::int64_t demoFrameTotal = 0; // 0: no fixed step, no progress to show
    ProgressPacer demoProgress{false};
    std::chrono::steady_clock::time_point demoStarted;
    DemoOutcome demoOutcome;
    DemoEnding demoEnding;
    // --stills: the four pictures of a run, named at start-up; the one asked for by this frame.
    std::array<std::string, 4> stillNames;
    int pendingStill = -1;
    // --record_video, where it writes (decided before the window opens); finished before the
    // framework goes, while the context still exists.
    std::string videoPath;
    VideoRecording video;
    // The states the run went through, for the summary of a script: the first ones and the latest.
    std::array<GameState, 16> statePath{};
    std::size_t statePathLength = 0;
    bool statePathCut = false;
    // --benchmark
    std::unique_ptr<FrameBenchmark> benchmark;
    std::chrono::steady_clock::time_point frameStarted;
    bool lastFrameMeasured = false;
    double lastSimulationMs = 0.0;
    double lastUniformMs = 0.0;
    double lastSoundMs = 0.0;
};

// The player's escapes and what the screens say of them.
struct Records {
    // Won runs of the player, and where the last one placed among its cave's (0: none yet, or not
    // kept). The shipped cave's in the file every version of the game reads, generated caves' beside it.
    BestEscapes bestEscapes;
    BestEscapes caveEscapes;
    std::size_t lastEscapePlace = 0;
    // The cave in play: whose runs the title lists and the won screen compares with, and the time its
    // proof walked it in (0 for the shipped cave).
    std::uint32_t caveSeed = 0;
    double routeSeconds = 0.0;
    // --records named a file: a script's won run may be kept there (tests), never in the player's own.
    bool scriptRecordsNamed = false;
    // The title's lines of the best three escapes.
    std::array<std::string, 4> bestLines;
    // The won screen's word on the run's place: "New best!" or the time to beat; "" for runs not kept.
    std::string wonLine;
};

// The whole game, owned by main. Members are declared so that they go in the order they must:
// the window system last, after every GL object; the world after the renderer that draws it; the
// framework after the fonts, and the sound first.
struct App {
    App() = default;
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    WindowSystem windowSystem;
    // Made once the settings are read; its user pointer is this App.
    GLFWwindow* window = nullptr;

    // What the window, the input and the frames share. Only the main thread touches them
    // (callbacks run inside glfwPollEvents).
    int windowWidth = defaultWindowWidth;
    int windowHeight = defaultWindowHeight;
    InputState inputState;
    SessionState sessionState;
    // Every setting as the game uses it now: read at start-up, changed by the Options screen; and
    // the player's own files they are kept in.
    GameSettings settings;
    PlayerSettings playerSettings;
    WindowRequests windowRequests;
    // The pointer a script places (see readPointer).
    ScriptedPointer pointer;
    // The captured pointer's travel, the mouse's look; released whenever the pointer is free.
    PointerTravel pointerTravel;

    // The handlers the bound keys' actions and the mouse buttons reach (the recording's wrappers while
    // one records).
    DemoInput::ActionHandler boundActionHandler = nullptr;
    // Whether a press and its release meet on one button (the Options screen's included).
    ButtonClicks buttonClicks{static_cast<int>(ScreenAction::Back), static_cast<int>(ScreenAction::Quit),
                              static_cast<int>(GameState::Title)};
    // The hints name the pad's buttons once the pad was used last, the keys again after a key.
    bool hintsFromPad = false;
    // Where the pointer was on a menu last frame: a row or answer it comes onto takes the focus.
    glm::dvec2 menuPointer{-1.0, -1.0};
    DemoInput::MouseButtonHandler mouseButtonTarget = nullptr;

    // How this run goes.
    bool muted = false;
    bool logSound = false;
    PlayingView view;
    FrameClock clock{glfwGetTime};
    FrameTiming timing;
    FramePacer pacer;
    WindowPlace windowedPlace;
    // Where the screenshot key writes, decided once before the window opens.
    std::string screenshotFolder;
    // Still screens wait for events instead of drawing the same picture again.
    ScreenIdle idle;
    // The first gamepad the window system maps, read once a frame.
    GamepadReader gamepad;
    // The mappings file's lines, for the pads that connect later.
    GamepadMappings padMappings;
    double lastPadTime = 0.0;
    bool padLostInRun = false; // the pad went away in a run: the next frame pauses it
    // The menus' focused button, for the arrows, Enter and the pad.
    MenuFocus menuFocus;
    // The Options screen over the title or the pause screen, and what its rows apply to.
    OptionsScreen options;
    // The title's Options button.
    std::string optionsLabel = "Options";
    double titleCursorX = 0.0;
    double titleCursorY = 0.0;
    double lastScreenTime = 0.0;
    // When the last playing frame began, for the dynamic resolution.
    std::chrono::steady_clock::time_point lastPlayingFrame;
    bool lastPlayingFrameValid = false;
    GameState lastFrameState = GameState::Title; // the state the previous frame drew
    bool firstFrameDrawn = false;
    // The scene's targets could not be made at the window's size: the run ends with status 1.
    bool drawingFailed = false;

    Harness harness;
    Records records;

    // Imports the level's files in a child process while the window opens (see ChildImport).
    std::unique_ptr<ChildImport> levelImport;
    // A generated cave is built on a thread of its own meanwhile.
    CaveSource cave;
    // The level loads on a thread of its own while the title shows (see level_loading.h); until it
    // has arrived only that thread touches the world's level and physics.
    std::future<std::string> levelLoading;
    bool levelReady = false;
    std::string levelFailure; // the line to stop on when there was nothing to play
    std::unique_ptr<World> world;
    // The cave the title chose and the next one being made ready (see cave_switch.h).
    CaveSwitch caveSwitch;
    // The renderer's texts are made before the world, its other GL objects after the framework.
    std::unique_ptr<Renderer> renderer;
    std::optional<FrameworkScope> framework;
    Fonts fonts;
    // Opened once the first frame is up, so the sound costs start-up nothing.
    AudioSystem audio;
};

// The game behind a window's callbacks.
App& appOf(GLFWwindow* window);
