#include "app/game.h"

#include "app/app_state.h"
#include "app/benchmark.h"
#include "app/demo_input.h"
#include "app/frame_clock.h"
#include "app/input.h"
#include "app/session.h"
#include "framework/asset_locator.h"
#include "framework/fatal.h"
#include "framework/font_error.h"
#include "framework/framework.h"
#include "framework/material.h"
#include "framework/screenshot.h"
#include "framework/shader.h"
#include "framework/texture.h"
#include "render/bloom.h"
#include "render/camera.h"
#include "render/geometry.h"
#include "render/hud.h"
#include "render/menu_screens.h"
#include "render/text.h"
#include "world/model.h"
#include "world/particles.h"
#include "world/physics_environment.h"
#include "world/player_body.h"

#include <GL/glew.h>
#include <GLFW/glfw3.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <glm/gtc/quaternion.hpp>

#include <array>
#include <cstdio>
#include <iostream>
#include <memory>

namespace {

constexpr float playerRadius = 0.3f;
constexpr float playerHalfHeight = 1.4f;
const glm::vec3 playerSpawn{0.0f, 2.0f, 0.0f};
// A quarter turn about +z stands the capsule's own axis (its x axis) upright.
constexpr float playerUpright = 1.5707964f;
constexpr float composeExposure = 0.8f;
// In a benchmark run every tenth playing frame times its passes one by one.
constexpr std::int64_t passSampleInterval = 10;

const char* const standardFontPath = "../../../assets/fonts/calibril.ttf";
const char* const titleFontPath = "../../../assets/fonts/edo.ttf";
const char* const caveMeshPath = "../../../assets/meshes/cave_system_with_door.dae";
const char* const characterMeshPath = "../../../assets/meshes/tobolt.dae";
const char* const entranceMeshPath = "../../../assets/meshes/entrance_1.dae";

const char* const textureFiles[10] = {
    "assets/textures/wood_texture.dds",
    "assets/textures/box.dds",
    "assets/textures/key_1.dds",
    "assets/textures/key_2.dds",
    "assets/textures/lamp.dds",
    "assets/textures/tiles_diffuse.dds",
    "assets/textures/tobolt_basecolor.dds",
    "assets/textures/brick.dds",
    "assets/textures/brick_n.dds",
    "assets/textures/cave_map_flipped.dds",
};

const glm::vec3 white(1.0f, 1.0f, 1.0f);

// Times the GPU passes of a benchmark sample frame: each pass is finished before and after it,
// so its time is its own. Does nothing on ordinary frames.
class PassTimer {
public:
    explicit PassTimer(bool active) : active(active) {}

    void begin() {
        if (active) {
            glFinish();
            started = std::chrono::steady_clock::now();
        }
    }
    void end(FramePass pass) {
        if (active) {
            glFinish();
            times[static_cast<std::size_t>(pass)] +=
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
        }
    }
    const FramePassTimes& result() const { return times; }

private:
    bool active;
    std::chrono::steady_clock::time_point started;
    FramePassTimes times{};
};

// Everything the game owns, declared in the order it is created.
struct Game {
    ~Game() {
        // Only reached with objects left after a fatal stop, while the context still exists.
        releaseObjects();
        releaseFonts();
    }

    void releaseFonts() {
        if (standardFace) {
            FT_Done_Face(standardFace);
            standardFace = nullptr;
        }
        if (fontLibrary) {
            // Also frees the title face.
            FT_Done_FreeType(fontLibrary);
            fontLibrary = nullptr;
        }
        titleFace = nullptr;
    }

    // In the reverse order of creation.
    void releaseObjects() {
        bloom.reset();
        if (screens && window) {
            glfwSetWindowUserPointer(window, nullptr);
        }
        screens.reset();
        camera.reset();
        entrance.reset();
        character.reset();
        cave.reset();
        minimap.reset();
        minimapMaterial.reset();
        entranceMaterial.reset();
        caveMaterial.reset();
        for (auto texture = textures.rbegin(); texture != textures.rend(); ++texture) {
            texture->reset();
        }
        for (auto program = programs.rbegin(); program != programs.rend(); ++program) {
            program->reset();
        }
        playerBody = PlayerBody();
        physics.reset();
        for (auto text = texts.rbegin(); text != texts.rend(); ++text) {
            text->reset();
        }
    }

    std::shared_ptr<Shader>& program(int number) { return programs[static_cast<std::size_t>(number - 1)]; }
    std::shared_ptr<Text>& text(int number) { return texts[static_cast<std::size_t>(number - 1)]; }

    FT_Library fontLibrary = nullptr;
    FT_Face standardFace = nullptr;
    FT_Face titleFace = nullptr;
    // T1 time, T2 frame rate, T3 screen titles, T4 key count, T5 start, T6 menu, T7 quit, T8 prompts.
    std::array<std::shared_ptr<Text>, 8> texts;
    std::unique_ptr<PhysicsEnvironment> physics;
    bool frameworkReady = false;
    // S1 texture_alt, S2 color, S3 text, S4 procedural, S5 normal, S6 particles, S7 hudMap,
    // S8 bloom, S9 blur, S10 bloom_final.
    std::array<std::shared_ptr<Shader>, 10> programs;
    std::array<std::shared_ptr<Texture>, 10> textures; // X1 .. X10
    std::shared_ptr<Material> caveMaterial;            // M1
    std::shared_ptr<TextureMaterial> entranceMaterial; // M2
    std::shared_ptr<TextureMaterial> minimapMaterial;  // M3
    PlayerBody playerBody;                             // belongs to the physics world
    std::unique_ptr<Geometry> minimap;
    std::unique_ptr<Model> cave;
    std::unique_ptr<Model> character;
    std::unique_ptr<Model> entrance;
    std::unique_ptr<Camera> camera;
    std::unique_ptr<MenuScreens> screens;
    std::unique_ptr<Bloom> bloom; // refers to S9 and S10, which outlive it

    // How this run goes.
    GLFWwindow* window = nullptr;
    CameraSettings cameraSettings;
    bool headless = false;
    std::string screenshotName = "screenshot";
    bool assembled = false;
    FrameClock clock{glfwGetTime};
    FrameTiming timing;
    DemoInput demo;
    bool scriptEndHandled = false;

    // Prompts are drawn last, over the finished picture; the proximity tests note them here.
    std::array<PromptLines, 3> prompts{};
    std::size_t promptCount = 0;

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
};

Game game;

// --- Frames ------------------------------------------------------------------------------------

void drawNotedPrompts() {
    if (game.promptCount == 0) {
        return;
    }
    // The finished picture has written the depth of a full-window quad; text must not test against it.
    const bool depthTestWasOn = glIsEnabled(GL_DEPTH_TEST) == GL_TRUE;
    glDisable(GL_DEPTH_TEST);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    for (std::size_t i = 0; i < game.promptCount; ++i) {
        const PromptLines& lines = game.prompts[i];
        for (std::size_t line = 0; line < lines.count; ++line) {
            game.text(8)->renderText(game.program(3), lines.texts[line], lines.x, lines.y, lines.scale, white,
                                     windowHeight, windowWidth);
        }
    }
    if (depthTestWasOn) {
        glEnable(GL_DEPTH_TEST);
    }
}

bool isNearTarget(ProximityTarget target) {
    switch (target) {
    case ProximityTarget::Door:
        return game.cave->isNearDoor(*game.camera);
    case ProximityTarget::Key1:
        return game.cave->isNearKey1(*game.camera);
    case ProximityTarget::Key2:
        return game.cave->isNearKey2(*game.camera);
    }
    return false;
}

void playingFrame(GLFWwindow* window) {
    Game& g = game;
    Camera& camera = *g.camera;
    const bool sampleFrame = g.benchmark && (g.timing.frameCount + 1) % passSampleInterval == 0;
    PassTimer passes(sampleFrame);

    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glfwSetInputMode(window, GLFW_CURSOR, GLFW_CURSOR_DISABLED);

    // Update: nothing here draws.
    Stopwatch simulationWatch;
    const float dt = g.timing.beginPlayingFrame(g.clock.now());
    advanceSessionClock(sessionState, dt, camera);
    glfwGetCursorPos(window, &inputState.cursorX, &inputState.cursorY);
    g.demo.notePlayingCursor(g.clock.now(), inputState.cursorX, inputState.cursorY);
    // Jumps start only from the ground.
    const bool onGround = g.physics->isGrounded(g.playerBody, playerHalfHeight, playerRadius);
    camera.updatePlayer(dt, inputState, g.playerBody, onGround);
    const glm::vec3 walk = g.playerBody.getLinearVelocity();
    applyInteractionRules(sessionState, inputState);
    const glm::vec3 eye = g.playerBody.getPosition() + glm::vec3(0.0f, playerHalfHeight, 0.0f);
    // The captured cursor is unbounded; cut towards zero and kept within the int range.
    camera.update(dt, truncateTowardZero(inputState.cursorX), truncateTowardZero(inputState.cursorY), eye);
    updateEmitters(dt);
    double simulationMs = simulationWatch.milliseconds();

    Stopwatch uniformWatch;
    setCameraUniforms(*g.program(4), camera, false);
    setCameraUniforms(*g.program(6), camera, false);
    setCameraUniforms(*g.program(5), camera, false);
    setCameraUniforms(*g.program(7), camera, true);
    const double uniformMs = uniformWatch.milliseconds();

    g.promptCount = 0;
    storeProximity(sessionState, isNearTarget, [&g] {
        if (g.promptCount < g.prompts.size()) {
            g.prompts[g.promptCount++] = promptLines(sessionState, windowWidth, windowHeight);
        }
    });
    hideCollectedKeys(sessionState, *g.cave);

    // Draw the scene and the in-play HUD into the bloom target.
    passes.begin();
    g.bloom->bindSceneTarget();
    g.cave->draw(camera);
    g.entrance->draw(camera);
    g.character->draw(camera);
    passes.end(FramePass::Scene);

    passes.begin();
    drawTimeLeft(g.program(3), g.text(1));
    drawKeyCounter(g.program(3), g.text(4));
    passes.end(FramePass::Text);

    Stopwatch physicsWatch;
    // The walk the controller chose holds for every step of the frame. Set only before the first,
    // friction would eat into it step by step, and a slow frame of many steps walks the player short.
    g.timing.runPhysicsSteps([&g, &walk](float step) {
        const glm::vec3 velocity = g.playerBody.getLinearVelocity();
        g.playerBody.setLinearVelocity(glm::vec3(walk.x, velocity.y, walk.z));
        g.physics->step(step);
    });
    g.timing.countFrame(dt);
    simulationMs += physicsWatch.milliseconds();

    passes.begin();
    drawFrameRate(g.program(3), g.text(2), g.timing.framesPerSecond);
    passes.end(FramePass::Text);
    if (inputState.showMap) {
        passes.begin();
        // Blended, so the map's transparent parts show the cave behind it.
        drawMinimapBlended([&g] { g.minimap->draw(); });
        passes.end(FramePass::Minimap);
    }

    if (g.headless) {
        drawNotedPrompts();
        saveScreenshot(g.screenshotName, static_cast<std::uint32_t>(windowWidth),
                       static_cast<std::uint32_t>(windowHeight));
    } else {
        passes.begin();
        g.bloom->bindWindowTarget();
        g.bloom->blur();
        passes.end(FramePass::Blur);
        passes.begin();
        g.bloom->compose(composeExposure);
        passes.end(FramePass::Compose);
        passes.begin();
        drawNotedPrompts();
        passes.end(FramePass::Text);
    }

    if (g.benchmark) {
        if (sampleFrame) {
            g.benchmark->recordPasses(passes.result());
        }
        // A sample frame's own length is skewed by its waits; it is not counted.
        g.lastFrameMeasured = !sampleFrame;
        g.lastSimulationMs = simulationMs;
        g.lastUniformMs = uniformMs;
    }
}

// The screens draw straight into the window.
void beginScreenFrame() {
    game.bloom->bindWindowTarget();
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    game.demo.breakCursorChain();
}

void titleFrame() {
    beginScreenFrame();
    game.screens->drawTitleScreen(game.program(3), static_cast<float>(windowWidth),
                                  static_cast<float>(windowHeight));
    const WorldReset reset = applyTitleRules(sessionState, inputState, game.cameraSettings);
    resetWorld(reset, *game.cave, game.playerBody, *game.camera);
}

void endScreenFrame(GLFWwindow* window, bool won) {
    beginScreenFrame();
    glfwSetInputMode(window, GLFW_CURSOR, GLFW_CURSOR_NORMAL);
    const float width = static_cast<float>(windowWidth);
    const float height = static_cast<float>(windowHeight);
    if (won) {
        game.screens->drawWonScreen(game.program(3), width, height);
    } else {
        game.screens->drawLostScreen(game.program(3), width, height);
    }
    applyEndScreenRules(sessionState, inputState);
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
            game.lastUniformMs);
    }
    game.frameStarted = now;
    game.lastFrameMeasured = false;
}

// --- Assembly ----------------------------------------------------------------------------------

// On failure `reason` names the file and FreeType's error.
bool openFace(const char* fixedPath, FT_Face& face, std::string& reason) {
    const std::string path = resolveFixedAssetPath(fixedPath);
    if (const FT_Error error = FT_New_Face(game.fontLibrary, path.c_str(), 0, &face); error != 0) {
        face = nullptr;
        reason = fontFailureReason(path, error);
        return false;
    }
    return true;
}

// A level model on the physics: a mesh the physics cannot take ends the game with the reason.
void addCollider(const Model& model) {
    if (!game.physics->addStaticModel(model)) {
        fatalStop(PhysicsEnvironment::cookFailureMessage);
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
                            RendererSettings& renderer) {
    Game& g = game;
    g.window = window;
    g.cameraSettings = cameraSettings;
    g.headless = options.runHeadless;
    g.screenshotName = options.filenameGiven ? options.filename : "screenshot";
    if (options.fixedDtGiven) {
        g.clock = FrameClock::fixedStep(options.fixedDt);
    }
    if (options.benchmark) {
        g.benchmark = std::make_unique<FrameBenchmark>();
    }

    if (FT_Init_FreeType(&g.fontLibrary) != 0) {
        g.fontLibrary = nullptr;
        std::cout << "ERROR::FREETYPE: Could not init FreeType Library" << std::endl;
        return AssemblyResult::FontFailure;
    }
    std::string fontFailure;
    if (!openFace(standardFontPath, g.standardFace, fontFailure)) {
        std::cout << "ERROR::FREETYPE: Failed to load standard font: " << fontFailure << std::endl;
        return AssemblyResult::FontFailure;
    }
    if (!openFace(titleFontPath, g.titleFace, fontFailure)) {
        std::cout << "ERROR::FREETYPE: Failed to load title font: " << fontFailure << std::endl;
        return AssemblyResult::FontFailure;
    }
    FT_Set_Pixel_Sizes(g.standardFace, 0, 48);
    FT_Set_Pixel_Sizes(g.titleFace, 0, 64);
    const FT_Face faces[8] = {g.standardFace, g.standardFace, g.titleFace,    g.standardFace,
                              g.standardFace, g.standardFace, g.standardFace, g.standardFace};
    for (std::size_t i = 0; i < g.texts.size(); ++i) {
        g.texts[i] = Text::create(faces[i]);
    }

    g.physics = std::make_unique<PhysicsEnvironment>();

    if (!initFramework()) {
        return AssemblyResult::FrameworkFailure;
    }
    g.frameworkReady = true;
    std::cout << "Framework was initialized." << std::endl;

    glfwSetKeyCallback(window, g.demo.installKeyHandler(keyCallback));
    glfwSetMouseButtonCallback(window, g.demo.installMouseButtonHandler(mouseButtonCallback));
    glfwSetFramebufferSizeCallback(window, framebufferSizeCallback);

    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    if (renderer.depthTest) {
        glEnable(GL_DEPTH_TEST);
    } else {
        glDisable(GL_DEPTH_TEST);
    }
    if (renderer.backfaceCulling) {
        glEnable(GL_CULL_FACE);
    }
    if (renderer.wireframe) {
        glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    }

    // Every program must build, also the three that draw nothing.
    const char* const programFiles[10] = {"texture_alt", "color",  "text",  "procedural", "normal",
                                          "particles",   "hudMap", "bloom", "blur",       "bloom_final"};
    for (std::size_t i = 0; i < g.programs.size(); ++i) {
        const std::string base = std::string("assets/shaders/") + programFiles[i];
        g.programs[i] = Shader::create((base + ".vert").c_str(), (base + ".frag").c_str());
    }

    for (std::size_t i = 0; i < g.textures.size(); ++i) {
        g.textures[i] = Texture::create(textureFiles[i]);
    }

    g.caveMaterial = Material::create(g.program(4), glm::vec3(0.1f, 0.9f, 0.1f), 1.0f);
    g.entranceMaterial = TextureMaterial::create(g.program(5), glm::vec3(0.1f, 0.7f, 0.3f), 8.0f,
                                                 g.textures[7], g.textures[8]);
    g.minimapMaterial =
        TextureMaterial::create(g.program(7), glm::vec3(0.1f, 0.7f, 0.3f), 8.0f, g.textures[9]);

    g.playerBody =
        g.physics->createPlayer(playerSpawn, glm::angleAxis(playerUpright, glm::vec3(0.0f, 0.0f, 1.0f)),
                                playerRadius, playerHalfHeight);

    // Placed once, 20 pixels from the top-right corner of the window as it is now.
    g.minimap =
        std::make_unique<Geometry>(minimapModelMatrix(windowWidth, windowHeight),
                                   createRectangleShape(minimapWidth, minimapHeight), g.minimapMaterial);

    g.cave = std::make_unique<Model>(resolveFixedAssetPath(caveMeshPath), g.caveMaterial, g.program(6));
    addCollider(*g.cave);
    g.character =
        std::make_unique<Model>(resolveFixedAssetPath(characterMeshPath), g.caveMaterial, g.program(6));
    g.entrance =
        std::make_unique<Model>(resolveFixedAssetPath(entranceMeshPath), g.entranceMaterial, g.program(6));
    addCollider(*g.entrance);

    g.camera = std::make_unique<Camera>(cameraSettings.fov,
                                        static_cast<float>(windowWidth) / static_cast<float>(windowHeight),
                                        cameraSettings.nearPlane, cameraSettings.farPlane);
    g.camera->applyLookSettings(cameraSettings);

    g.screens = std::make_unique<MenuScreens>(g.text(3), g.text(5), g.text(6), g.text(7));
    glfwSetWindowUserPointer(window, g.screens.get());

    g.bloom = std::make_unique<Bloom>(windowWidth, windowHeight, *g.program(9), *g.program(10));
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
            endScreenFrame(window, sessionState.gameState == GameState::Won);
        }
        break;
    case GameState::Quit:
        glfwSetWindowShouldClose(window, GLFW_TRUE);
        break;
    }

    // A click is seen by exactly the frame whose events reported it.
    inputState.startClicked = false;
    inputState.quitClicked = false;
    inputState.backClicked = false;
    inputState.interactHeldBefore = inputState.interactHeld;
    noteState(sessionState.gameState);

    if (game.benchmark && !game.firstFrameDrawn) {
        game.benchmark->recordStartup(millisecondsSinceProgramStart());
    }
    game.firstFrameDrawn = true;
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
            if (g.playerBody.valid()) {
                const glm::vec3 position = g.playerBody.getPosition();
                outcome.playerX = position.x;
                outcome.playerY = position.y;
                outcome.playerZ = position.z;
            }
            outcome.statePath = statePathText();
            std::cout << scriptSummary(outcome) << std::endl;
        }
        if (g.benchmark) {
            std::cout << g.benchmark->report() << std::endl;
        }
    }

    if (g.physics) {
        g.physics->cleanup();
    }
    g.releaseFonts();
    if (g.frameworkReady) {
        releaseFramework();
        g.frameworkReady = false;
    }
    g.releaseObjects();
    // The flames hold GL buffers: they go while the context still exists.
    sceneEmitters.clear();
    sceneLights.clear();
    g.assembled = false;
    g.window = nullptr;
}
