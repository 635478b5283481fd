#include "app/game.h"

#include "app/app.h"
#include "app/harness.h"
#include "app/level_loader.h"
#include "app/level_loading.h"
#include "app/menus.h"
#include "app/player_settings.h"
#include "app/records.h"
#include "app/window_events.h"
#include "framework/asset_locator.h"
#include "framework/font_error.h"
#include "framework/framework.h"
#include "framework/user_folders.h"

#include <GLFW/glfw3.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdio>
#include <iostream>
#include <tuple>

namespace {

const char* const standardFontPath = "../../../assets/fonts/calibril.ttf";
const char* const titleFontPath = "../../../assets/fonts/edo.ttf";

// On failure `reason` names the file and FreeType's error, or `stop` holds the lines of a font
// the search found twice.
bool openFace(FT_Library library, const char* fixedPath, FT_Face& face, std::string& reason,
              std::string& stop) {
    const std::string path = resolveFixedAssetPath(fixedPath, stop);
    if (!stop.empty()) {
        face = nullptr;
        return false;
    }
    if (const FT_Error error = FT_New_Face(library, path.c_str(), 0, &face); error != 0) {
        face = nullptr;
        reason = fontFailureReason(path, error);
        return false;
    }
    return true;
}

// The controls file: the bindings, what Escape does, the pad. False when the search found it twice
// (PlayerSettings::problem() says so).
bool readControls(App& app) {
    PlayerSettings& own = app.playerSettings;
    const INIReader controls = own.open(SettingsFile::Controls, controlsSettingsPath, "", std::cout);
    if (!own.problem().empty()) {
        return false;
    }
    readSettingsFile(SettingsFile::Controls, controls, own.sourceName(SettingsFile::Controls), std::cout,
                     app.settings);
    app.gamepad.setSettings(app.settings.gamepad);
    loadGamepadMappings(app.settings.gamepad.mappings, gameConfigFolder(), std::cout, app.padMappings);
    refreshControlHints(app, false);
    return true;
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

std::string resolveFixedAssetPath(const std::string& fixedPath, std::string& problem) {
    // Installed, the game's own files come first: a path relative to wherever the player happens to
    // start it must not pick up a stranger's file.
    if (!isInstalledGame() && isReadableFile(fixedPath)) {
        return fixedPath;
    }
    std::string relative = fixedPath;
    while (relative.compare(0, 3, "../") == 0) {
        relative.erase(0, 3);
    }
    const std::string located = locateAsset(relative, problem);
    // Installed, a missing file is missing where the game keeps it, never looked for elsewhere.
    return !located.empty() ? located : isInstalledGame() ? installedAssetPath(relative) : fixedPath;
}

bool prepareGame(App& app, const CommandLineOptions& options, std::string& failure) {
    if (!prepareHarness(app, options, failure)) {
        return false;
    }
    // Before the window system starts any thread: the import forks. The cave's own thread after it.
    // A demo or script plays the cave its header names unless the command line chose one.
    const std::uint32_t seed =
        options.seedGiven ? options.seed : app.harness.demo.scriptSeed().value_or(shippedCaveSeed);
    app.levelImport = std::make_unique<ChildImport>(levelFilePaths(seed == shippedCaveSeed));
    app.cave.start(seed);
    return true;
}

AssemblyResult assembleGame(App& app, const CommandLineOptions& options, const WindowSettings& windowSettings,
                            const CameraSettings& cameraSettings, const AudioSettings& audioSettings,
                            std::string& failure) {
    RendererSettings& renderer = app.settings.renderer;
    app.settings.audio = audioSettings;
    app.muted = options.mute;
    app.logSound = options.logSound;
    app.settings.camera = cameraSettings;
    app.view.headless = options.runHeadless;
    app.view.screenshotName = options.filenameGiven ? options.filename : "screenshot";
    openRecords(app.records, options);
    startClocks(app, options);

    Fonts& fonts = app.fonts;
    if (FT_Init_FreeType(&fonts.library) != 0) {
        fonts.library = nullptr;
        std::cout << "ERROR::FREETYPE: Could not init FreeType Library" << std::endl;
        return AssemblyResult::FontFailure;
    }
    std::string fontFailure;
    for (const auto& [path, face, which] : {std::tuple{standardFontPath, &fonts.standardFace, "standard"},
                                            std::tuple{titleFontPath, &fonts.titleFace, "title"}}) {
        if (!openFace(fonts.library, path, *face, fontFailure, failure)) {
            if (!failure.empty()) {
                return AssemblyResult::Failure;
            }
            std::cout << "ERROR::FREETYPE: Failed to load " << which << " font: " << fontFailure << std::endl;
            return AssemblyResult::FontFailure;
        }
    }
    app.renderer = std::make_unique<Renderer>();
    app.renderer->createTexts(fonts.standardFace, fonts.titleFace);

    app.world = std::make_unique<World>();

    if (!initFramework()) {
        return AssemblyResult::FrameworkFailure;
    }
    app.framework.emplace();
    std::cout << "Framework was initialized." << std::endl;

    if (!readControls(app)) {
        failure = app.playerSettings.problem();
        return AssemblyResult::Failure;
    }
    installWindowCallbacks(app);
    applyRendererSettings(renderer);

    failure = app.renderer->createPrograms();
    if (failure.empty()) {
        failure = app.renderer->createTextures();
    }
    if (!failure.empty()) {
        return AssemblyResult::Failure;
    }
    app.renderer->createMaterials();

    World& world = *app.world;
    createPlayer(world);
    applyLook(world.player, cameraSettings.look());
    world.player.shakeScale = cameraSettings.shake;
    world.cues = windowSettings.cues;
    app.renderer->createViews(app.windowWidth, app.windowHeight, cameraSettings.fov, cameraSettings.nearPlane,
                              cameraSettings.farPlane, renderer);
    if (const std::string& problem = app.renderer->targetProblem(); !problem.empty()) {
        failure = "ERROR: " + problem;
        return AssemblyResult::Failure;
    }
    if (app.view.headless) {
        std::cout << "Headless pictures: " << app.renderer->qualityText() << "." << std::endl;
    }
    app.renderer->setTextOptions(windowSettings.textScale, windowSettings.captions);
    app.renderer->setCrosshair(windowSettings.crosshair);
    app.renderer->setBrightness(renderer.brightness);
    app.settings.window = windowSettings;
    app.pacer.setMaxFps(windowSettings.maxFps);
    // The title comes up while the level loads. A demo's run starts at once, so it waits here, and
    // so does a run at a fixed step: it must play the same whatever the machine's speed.
    startLevelLoading(app);
    if ((app.harness.demoRun || app.clock.isFixed()) && !waitForLevel(app)) {
        failure = app.levelFailure;
        return AssemblyResult::Failure;
    }
    if (!startHarness(app, options, windowSettings, failure)) {
        return AssemblyResult::Failure;
    }
    return AssemblyResult::Success;
}

void releaseGame(App& app) {
    // A level still loading holds the world: it finishes before anything goes.
    if (app.levelLoading.valid()) {
        app.levelLoading.wait();
    }
    releaseCaveSwitch(app);
    finishHarness(app);
    app.audio.close();
    if (app.world) {
        app.world->physics.cleanup();
    }
}
