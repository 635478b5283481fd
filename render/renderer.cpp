#include "render/renderer.h"

#include "framework/material.h"
#include "framework/screenshot.h"
#include "framework/shader.h"
#include "framework/texture.h"
#include "render/bloom.h"
#include "render/camera.h"
#include "render/geometry.h"
#include "render/hud.h"
#include "render/menu_screens.h"
#include "render/minimap.h"
#include "render/options_view.h"
#include "render/overlay_state.h"
#include "render/scene.h"
#include "render/text.h"
#include "world/frame_steps.h"
#include "world/player.h"
#include "world/tuning.h"
#include "world/world.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <iostream>

namespace {

std::shared_ptr<Shader> program(const char* name, const std::string& defines = std::string()) {
    const std::string base = std::string("assets/shaders/") + name;
    return Shader::create((base + ".vert").c_str(), (base + ".frag").c_str(), defines.c_str());
}

std::string driverRendererName() {
    const auto* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    // glGetString gives null when it fails, for example without a current context, and a
    // std::string must not be built from null.
    return name ? name : "an unknown renderer";
}

} // namespace

// Constructor and destructor are defined here, where the types behind the unique_ptr members are
// complete, as deleting them requires.
Renderer::Renderer() = default;
Renderer::~Renderer() = default;

// The pixel size is state of the FT_Face, so it is set before the metrics are measured and the
// Text objects made; that way both belong to the same size. Width 0 tells FreeType to use the
// height for both.
void Renderer::createTexts(FT_Face standardFace, FT_Face titleFace) {
    FT_Set_Pixel_Sizes(standardFace, 0, standardFacePixels);
    FT_Set_Pixel_Sizes(titleFace, 0, titleFacePixels);
    standardMetrics = measureFace(standardFace);
    titleMetrics = measureFace(titleFace);
    texts.time = Text::create(standardFace);
    texts.frameRate = Text::create(standardFace);
    texts.screenTitles = Text::create(titleFace);
    texts.keyCount = Text::create(standardFace);
    texts.start = Text::create(standardFace);
    texts.menu = Text::create(standardFace);
    texts.quit = Text::create(standardFace);
    texts.prompts = Text::create(standardFace);
}

std::string Renderer::createPrograms() {
    struct Made {
        std::shared_ptr<Shader>& program;
        const char* vertex;
        const char* fragment;
    };
    const Made made[] = {
        {programs.textureAlt, "texture_alt", "texture_alt"},
        {programs.color, "color", "color"},
        {programs.text, "text", "text"},
        {programs.procedural, "procedural", "procedural"},
        {programs.normal, "normal", "normal"},
        {programs.particles, "particles", "particles"},
        {programs.hudMap, "hudMap", "hudMap"},
        {programs.bloom, "bloom", "bloom"},
        {programs.blur, "blur", "blur"},
        {programs.blurMask, "blur", "blur_mask"},
        {programs.blurWide, "blur", "blur_wide"},
        {programs.bloomFinal, "bloom_final", "bloom_final"},
        {programs.upscale, "blur", "upscale"},
        {programs.occlusionBox, "occlusion_box", "occlusion_box"},
    };
    const std::string base = "assets/shaders/";
    for (const Made& m : made) {
        m.program =
            Shader::create((base + m.vertex + ".vert").c_str(), (base + m.fragment + ".frag").c_str());
        if (!m.program->problem().empty()) {
            return m.program->problem();
        }
    }
    return {};
}

std::string Renderer::createTextures() {
    struct Made {
        std::shared_ptr<Texture>& texture;
        const char* path;
    };
    const Made made[] = {
        {textures.wood, "assets/textures/wood_texture.dds"},
        {textures.box, "assets/textures/box.dds"},
        {textures.key1, "assets/textures/key_1.dds"},
        {textures.key2, "assets/textures/key_2.dds"},
        {textures.lamp, "assets/textures/lamp.dds"},
        {textures.tiles, "assets/textures/tiles_diffuse.dds"},
        {textures.tobolt, "assets/textures/tobolt_basecolor.dds"},
        {textures.brick, "assets/textures/brick.dds"},
        {textures.brickNormals, "assets/textures/brick_n.dds"},
        {textures.caveMap, "assets/textures/cave_map_flipped.dds"},
    };
    for (const Made& m : made) {
        m.texture = Texture::create(m.path);
        if (!m.texture->problem().empty()) {
            return m.texture->problem();
        }
    }
    textures.shippedCaveMap = textures.caveMap;
    return {};
}

// Hands over the program and texture pointers as they are now, so createPrograms and
// createTextures must have run before.
void Renderer::createMaterials() {
    materials.rock = Material::create(programs.procedural, look::rockCoefficients, look::rockSpecularAlpha);
    materials.entrance =
        TextureMaterial::create(programs.normal, look::brickCoefficients, look::brickSpecularAlpha,
                                textures.brick, textures.brickNormals);
    materials.minimap = TextureMaterial::create(programs.hudMap, look::brickCoefficients,
                                                look::brickSpecularAlpha, textures.caveMap);
}

void Renderer::uploadLevel(const World& world, int windowWidth, int windowHeight) {
    // Placed once, 20 pixels from the top-right corner of the window as it is now.
    minimap =
        std::make_unique<Geometry>(minimapModelMatrix(windowWidth, windowHeight),
                                   createRectangleShape(minimapWidth, minimapHeight), materials.minimap);
    exploredFloor = std::make_unique<ExploredFloorTexture>();
    scene = std::make_unique<SceneRenderer>(world, materials.rock, materials.entrance, *programs.particles,
                                            [this](unsigned surfaces) { return rockMaterialFor(surfaces); });
    // The title shows before the level is there: the views may already be made.
    if (bloom) {
        configureScene();
    }
}

void Renderer::configureScene() {
    if (!scene) {
        return;
    }
    // The full picture stays the same to the last bit; the fast one sets up fewer triangles.
    const bool fast = quality == Quality::Fast;
    scene->setLevelBackFaceCulling(fast);
    scene->setLighterChunksBeyond(fast ? fastHalfBeyond : INFINITY, fast ? fastQuarterBeyond : INFINITY);
    // Skipping rock hidden behind rock and flames out of view leaves every bit of either picture.
    scene->setOcclusionTesting(programs.occlusionBox.get());
    scene->setFlameCulling(true);
}

void Renderer::useMinimapPicture(int width, int height, const unsigned char* rgba) {
    textures.caveMap = std::make_shared<Texture>(width, height, rgba);
    materials.minimap = TextureMaterial::create(programs.hudMap, look::brickCoefficients,
                                                look::brickSpecularAlpha, textures.caveMap);
}

void Renderer::useShippedMinimap() {
    textures.caveMap = textures.shippedCaveMap;
    materials.minimap = TextureMaterial::create(programs.hudMap, look::brickCoefficients,
                                                look::brickSpecularAlpha, textures.caveMap);
}

std::shared_ptr<Material> Renderer::rockMaterialFor(unsigned surfaces) {
    if ((surfaces & everySurface) == everySurface) {
        return materials.rock;
    }
    std::shared_ptr<Material>& material = materials.rockBySurfaces[surfaces];
    if (!material) {
        const std::string defines = "#define SURFACES " + std::to_string(surfaces) + "\n";
        std::shared_ptr<Shader>& shader = programs.proceduralBySurfaces[surfaces];
        shader = program("procedural", defines);
        if (!shader->problem().empty()) {
            // The plain rock program built from the same file: this one draws nothing.
            std::cout << "ERROR: " << shader->problem() << std::endl;
        }
        material = Material::create(shader, look::rockCoefficients, look::rockSpecularAlpha);
    }
    return material;
}

void Renderer::createViews(int windowWidth, int windowHeight, float fov, float nearPlane, float farPlane,
                           const RendererSettings& settings) {
    const std::string rendererString = driverRendererName();
    quality = resolveQuality(settings.quality, rendererString);
    camera = std::make_unique<Camera>(fov, static_cast<float>(windowWidth) / static_cast<float>(windowHeight),
                                      nearPlane, farPlane);
    screens = std::make_unique<MenuScreens>(texts.screenTitles, texts.start, texts.menu, texts.quit,
                                            standardMetrics, titleMetrics);

    scaleLimit = quality == Quality::Full ? 1.0f : settings.renderScale;
    allocatedScale = scaleLimit;
    dynamicScale = DynamicScale(scaleLimit, quality == Quality::Full ? 0 : settings.targetFps);
    // Sized once for the largest scene this quality draws; smaller ones use a corner of them.
    const glm::ivec2 window = validWindowSize(windowWidth, windowHeight);
    targetLimits = queryTargetLimits();
    const glm::ivec2 targets = targetSize(window.x, window.y);
    // The fast picture blurs at a quarter of its size each way in three passes (the bloom is soft
    // anyway). The full one runs the ten passes, on a software renderer only near light; a graphics
    // card blurs whole targets: reading the mask back would make the processor wait every frame.
    const bool fast = quality == Quality::Fast;
    bloom = std::make_unique<Bloom>(targets.x, targets.y, *programs.blur, *programs.bloomFinal, fast ? 4 : 1,
                                    isSoftwareRenderer(rendererString) && !fast ? programs.blurMask.get()
                                                                                : nullptr);
    viewWidth = window.x;
    viewHeight = window.y;
    fitViews(window.x, window.y);
    bloom->setComposeAtSceneSize(quality == Quality::Fast);
    bloom->setWideBlur(fast ? programs.blurWide.get() : nullptr);
    // The edge-following upscale (upscale.frag) cost the software renderer a tenth more processor time
    // a frame for at most 0.07 of the distance to the full picture: the fast picture keeps the
    // filtered stretch. Give it programs.upscale where the stretch is cheap.
    bloom->setUpscale(nullptr);
    configureScene();

    std::cout << "Picture: " << qualityText() << " on " << rendererString;
    if (settings.quality == Quality::Auto) {
        std::cout << (quality == Quality::Fast ? ", a software renderer" : "")
                  << " (set quality = full or fast in the renderer settings to choose)";
    }
    std::cout << "." << std::endl;
}

void Renderer::setRenderScale(float scale, int targetFps) {
    if (quality == Quality::Full) {
        return;
    }
    const bool larger = scale > scaleLimit;
    scaleLimit = scale;
    if (larger) {
        // The scale only sizes the scene's targets: made for it now, not at the next start.
        allocatedScale = std::max(allocatedScale, scale);
        const glm::ivec2 targets = targetSize(viewWidth, viewHeight);
        bloom->resize(targets.x, targets.y);
        heldPictureSize = {0, 0};
    }
    dynamicScale = DynamicScale(scaleLimit, targetFps);
    fitViews(viewWidth, viewHeight);
}

std::array<std::size_t, 3> Renderer::levelDrawCounts() const {
    return scene ? std::array<std::size_t, 3>{scene->chunksInView(), scene->chunksDrawn(),
                                              scene->trianglesDrawn()}
                 : std::array<std::size_t, 3>{};
}

void Renderer::setFieldOfView(float fov) {
    camera->setFov(fov);
    // The max keeps a height of 0 from dividing by zero.
    camera->setAspect(static_cast<float>(viewWidth) / static_cast<float>(std::max(viewHeight, 1)));
}

// For example "quality fast, render scale 0.50 (800 x 450)". The size reads 0 x 0 before
// createViews has made bloom; snprintf cuts a longer text to the buffer.
std::string Renderer::qualityText() const {
    char text[96];
    std::snprintf(text, sizeof text, "quality %s, render scale %.2f (%d x %d)", qualityName(quality),
                  static_cast<double>(dynamicScale.scale()), bloom ? bloom->getSceneWidth() : 0,
                  bloom ? bloom->getSceneHeight() : 0);
    return text;
}

// Sizes the targets by scaleLimit, not by the current dynamic scale, so a step of the scale asks
// for no new targets.
glm::ivec2 Renderer::targetSize(int windowWidth, int windowHeight) const {
    // Two half-float colour targets, the depth and the blur's two: a window far larger than the
    // driver or the memory allows gets smaller targets, stretched over it.
    constexpr std::size_t bytesPerPixel = 2 * 8 + 4 + 2 * 8;
    // The sum is 36 bytes a pixel: 1600 x 900 comes to about 52 million bytes, which is weighed
    // against the limits.
    return fitTargetSize(scaledPixels(windowWidth, scaleLimit), scaledPixels(windowHeight, scaleLimit),
                         targetLimits, bytesPerPixel);
}

// Tells bloom the window's size and the scene's size at the current scale, such as 800 x 450 for a
// window of 1600 x 900 at 0.5. Called at the start of a picture so that a scale changed since the
// last one takes hold.
void Renderer::fitViews(int windowWidth, int windowHeight) {
    const float scale = dynamicScale.scale();
    bloom->setViewports(windowWidth, windowHeight, scaledPixels(windowWidth, scale),
                        scaledPixels(windowHeight, scale));
}

void Renderer::resize(int windowWidth, int windowHeight) {
    if (windowWidth == viewWidth && windowHeight == viewHeight) {
        return;
    }
    viewWidth = windowWidth;
    viewHeight = windowHeight;
    setViewport(windowWidth, windowHeight);
    const glm::ivec2 targets = targetSize(windowWidth, windowHeight);
    bloom->resize(targets.x, targets.y);
    heldPictureSize = {0, 0};
    fitViews(windowWidth, windowHeight);
    camera->setAspect(static_cast<float>(windowWidth) / static_cast<float>(windowHeight));
    if (minimap) {
        minimap->setModelMatrix(minimapModelMatrix(windowWidth, windowHeight));
    }
}

double Renderer::drawPlaying(const World& world, const SessionState& session, const PlayingStep& step,
                             const FrameTiming& timing, const PlayingView& view,
                             const RendererSettings& settings, PassTimer& passes) {
    const int width = view.width;
    const int height = view.height;
    fitViews(width, height);
    // No clear of the window: the composition covers every pixel of it, and neither it nor the
    // prompts over it test depth.
    const double uniformMs = drawScene(world, world.player, width, height, settings, passes);

    noteRunMessages(session, step);
    if (view.headless) {
        // No composition here: the HUD goes into the scene as drawn, saved at its own size.
        drawHud(world, session, timing, view, passes);
        drawPrompts(world, session, step, view);
        saveScreenshot(view.screenshotName, static_cast<std::uint32_t>(bloom->getSceneWidth()),
                       static_cast<std::uint32_t>(bloom->getSceneHeight()));
    } else {
        const OverlayState overlay;
        passes.begin();
        bloom->bindWindowTarget();
        bloom->blur();
        passes.end(FramePass::Blur);
        passes.begin();
        bloom->compose(look::brightnessExposure(brightness));
        passes.end(FramePass::Compose);
        // Over the finished picture at the window's own pixels: a scene drawn smaller never blurs
        // the text, and the HUD costs the same in every quality.
        drawHud(world, session, timing, view, passes);
        passes.begin();
        drawPrompts(world, session, step, view);
        passes.end(FramePass::Text);
        heldPictureSize = {bloom->getSceneWidth(), bloom->getSceneHeight()};
    }
    return uniformMs;
}

double Renderer::drawScene(const World& world, const PlayerState& viewer, int width, int height,
                           const RendererSettings& settings, PassTimer& passes) {
    Stopwatch uniformWatch;
    camera->follow(viewer);
    setCameraUniforms(*programs.procedural, *camera, false, width, height, settings);
    for (const auto& [surfaces, shader] : programs.proceduralBySurfaces) {
        setCameraUniforms(*shader, *camera, false, width, height, settings);
    }
    setCameraUniforms(*programs.particles, *camera, false, width, height, settings);
    setCameraUniforms(*programs.normal, *camera, false, width, height, settings);
    setCameraUniforms(*programs.hudMap, *camera, true, width, height, settings);
    const double uniformMs = uniformWatch.milliseconds();

    passes.begin();
    bloom->bindSceneTarget();
    // Wireframe, culling and the depth switch are the scene's alone; every pass after it is an overlay.
    applySceneState(settings);
    scene->draw(world, *camera);
    passes.end(FramePass::Scene);
    return uniformMs;
}

void Renderer::drawHud(const World& world, const SessionState& session, const FrameTiming& timing,
                       const PlayingView& view, PassTimer& passes) {
    const int width = view.width;
    const int height = view.height;
    passes.begin();
    const UiSize& ui = hudSize(width, height);
    drawHudLine(programs.text, *texts.time, timeLeftLine(session, ui, standardMetrics), width, height);
    drawHudLine(programs.text, *texts.keyCount, keyCounterLine(session, ui, standardMetrics), width, height);
    drawHudLine(programs.text, *texts.frameRate, frameRateLine(timing.framesPerSecond, ui, standardMetrics),
                width, height);
    passes.end(FramePass::Text);
    if (view.showMap || view.fullMap) {
        passes.begin();
        const MinimapView size = view.fullMap    ? MinimapView::Full
                                 : view.largeMap ? MinimapView::Large
                                                 : MinimapView::Small;
        minimap->setModelMatrix(minimapModelMatrix(width, height, size));
        exploredFloor->follow(world.wayfinding.floor);
        exploredFloor->bind(exploredFloorUnit);
        programs.hudMap->use();
        setMinimapMarks(*programs.hudMap, world, session, size == MinimapView::Full ? 0.8f : 0.0f);
        // Blended, so the map's transparent parts show the cave behind it.
        drawMinimapBlended([this] { minimap->draw(); });
        passes.end(FramePass::Minimap);
    }
}

void Renderer::drawPrompts(const World& world, const SessionState& session, const PlayingStep& step,
                           const PlayingView& view) {
    const UiSize& ui = hudSize(view.width, view.height);
    const FaceMetrics& metrics = standardMetrics;
    for (std::size_t i = 0; i < step.promptCount; ++i) {
        drawPromptLines(programs.text, *texts.prompts,
                        promptLines(step.promptSessions[i], ui, metrics, &controlHints), ui, metrics);
    }
    drawPromptLines(programs.text, *texts.prompts,
                    lockedDoorPromptLine(session, world.cues.lockedDoorPrompt, ui, metrics), ui, metrics);
    drawTextLines(programs.text, *texts.prompts, hintLines(session, ui, metrics, &controlHints), ui, metrics);
    drawTextLines(programs.text, *texts.prompts, messageLines(messages, ui, metrics), ui, metrics);
    if (view.demoBanner) {
        drawPromptLines(programs.text, *texts.prompts, attractBannerLine(ui, metrics), ui, metrics);
    }
    if (crosshair) {
        drawCrosshair(programs.text, *texts.prompts, ui, somethingToUse(session));
    }
}

void Renderer::noteRunMessages(const SessionState& session, const PlayingStep& step) {
    // Noted in each playing frame, so the won and lost screens sum up the last state seen.
    screens->noteRun(session);
    const std::size_t added =
        messages.notePlayingFrame(session, step.events, step.dt, screens->getCaptions());
    // In the log too, so that a run can be followed without its pictures.
    for (std::size_t i = messages.count() - added; i < messages.count(); ++i) {
        std::cout << "Message: " << messages.text(i) << std::endl;
    }
}

// Keeps the last result and computes it again when the window or the player's text size differs.
// The reference points at the member, so a later call with another size changes what it shows.
const UiSize& Renderer::hudSize(int width, int height) {
    if (width != hudUi.width || height != hudUi.height || hudTextScale != screens->getTextScale()) {
        hudTextScale = screens->getTextScale();
        hudUi = hudUiSize(width, height, hudTextScale, standardMetrics);
    }
    return hudUi;
}

// Stored in the screens alone: hudSize and noteRunMessages ask there, so a change reaches the HUD
// and the captions with the next frame.
void Renderer::setTextOptions(float textScale, bool captions) {
    screens->setTextOptions(textScale, captions);
}

void Renderer::primePlaying(const World& world, const RendererSettings& settings, int width, int height) {
    // What hides what from a point does not depend on the way the eye looks: four quarter turns at
    // the start answer for whichever way the run begins. Drawn small: only the answers and the
    // driver's code are wanted, and a small scene costs the full picture little.
    fitViews(width, height);
    bloom->setViewports(width, height, std::max(1, bloom->getSceneWidth() / 2),
                        std::max(1, bloom->getSceneHeight() / 2));
    PlayerState viewer = world.player;
    const glm::vec3 eye = world.playerBody.getPosition() + glm::vec3(0.0f, tuning::eyeHeight, 0.0f);
    // Every mesh's program first, also those of rock not seen from the start; the first quarter's
    // scene clears what they leave.
    bloom->bindSceneTarget();
    applySceneState(settings);
    scene->primePrograms();
    PassTimer untimed(false);
    for (int quarter = 0; quarter < 4; ++quarter) {
        setYaw(viewer, world.player.yaw + 90.0f * static_cast<float>(quarter));
        setPitch(viewer, 0.0f);
        turnPlayer(viewer, 0, 0, eye, 0.0f);
        drawScene(world, viewer, width, height, settings, untimed);
    }
    fitViews(width, height);
    const OverlayState overlay;
    bloom->bindWindowTarget();
    bloom->blur();
    bloom->compose(look::brightnessExposure(brightness));
    primeOverlays(world, width, height);
    // The driver draws on threads of its own: done now, the work is the loading's and not the
    // first playing frame's (a demo's run starts right after).
    glFinish();
}

void Renderer::primeOverlays(const World& world, int width, int height) {
    // Every glyph of both faces: the driver's code for a glyph's texture depends on its size, and a
    // message, a prompt or the end screen must not be the first to show one. Then the HUD with the
    // map in each of its sizes, a prompt on its band and the dot. All into the window, which the
    // next frame covers whole.
    static constexpr char everyGlyph[] = " !\"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`"
                                         "abcdefghijklmnopqrstuvwxyz{|}~";
    {
        const OverlayState overlay;
        for (Text* text :
             {texts.time.get(), texts.frameRate.get(), texts.screenTitles.get(), texts.keyCount.get(),
              texts.start.get(), texts.menu.get(), texts.quit.get(), texts.prompts.get()}) {
            text->renderText(programs.text, everyGlyph, 0.0f, 0.0f, 0.25f, glm::vec3(1.0f), height, width);
        }
    }
    const SessionState session;
    FrameTiming timing;
    PassTimer untimed(false);
    PlayingView view;
    view.width = width;
    view.height = height;
    view.showMap = true;
    for (const bool full : {false, true}) {
        view.fullMap = full;
        drawHud(world, session, timing, view, untimed);
    }
    const UiSize& ui = hudSize(width, height);
    drawPromptLines(programs.text, *texts.prompts, attractBannerLine(ui, standardMetrics), ui,
                    standardMetrics);
    drawCrosshair(programs.text, *texts.prompts, ui, true);
}

// Draws a screen on a cleared window, without the scene. heldPictureSize stays as it is, since
// bloom's blur is not run here.
void Renderer::drawScreen(GameState state, int width, int height, double cursorX, double cursorY) {
    fitViews(width, height);
    bloom->bindWindowTarget();
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    screens->drawScreen(state, programs.text, static_cast<float>(width), static_cast<float>(height), cursorX,
                        cursorY);
}

void Renderer::drawPaused(const World& world, const RendererSettings& settings, int width, int height,
                          double cursorX, double cursorY, bool withScreen) {
    drawOverHeldPicture(world, settings, GameState::Paused, width, height, cursorX, cursorY, withScreen);
}

void Renderer::drawEndScreen(const World& world, const RendererSettings& settings, GameState state, int width,
                             int height, double cursorX, double cursorY) {
    drawOverHeldPicture(world, settings, state, width, height, cursorX, cursorY, true);
}

void Renderer::drawOverHeldPicture(const World& world, const RendererSettings& settings, GameState state,
                                   int width, int height, double cursorX, double cursorY, bool withScreen) {
    fitViews(width, height);
    const glm::ivec2 sceneSize(bloom->getSceneWidth(), bloom->getSceneHeight());
    if (heldPictureSize != sceneSize) {
        // The world stands still while paused, so drawing it again gives the last playing picture.
        PassTimer untimed(false);
        drawScene(world, world.player, width, height, settings, untimed);
        const OverlayState overlay;
        bloom->bindWindowTarget();
        bloom->blur();
        heldPictureSize = sceneSize;
    }
    bloom->bindWindowTarget();
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    {
        // The targets still hold the last playing frame: composing it again at a lower exposure
        // dims it without drawing the scene.
        const OverlayState overlay;
        bloom->compose(look::brightnessExposure(brightness) * look::pausedDimming);
    }
    if (withScreen) {
        screens->drawScreen(state, programs.text, static_cast<float>(width), static_cast<float>(height), cursorX,
                            cursorY);
    }
}

void Renderer::drawPanel(int x, int y, int width, int height) {
    // A cleared rectangle: no shader, no blending, nothing shows through.
    glEnable(GL_SCISSOR_TEST);
    glScissor(x, y, width, height);
    glClearColor(look::panelColour[0], look::panelColour[1], look::panelColour[2], 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glDisable(GL_SCISSOR_TEST);
}

void Renderer::saveWindowPicture(const std::string& folder, const std::tm& time, int width, int height) {
    // Framebuffer 0 is the window's own. Only the read binding changes; the target for drawing
    // stays bound.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    saveDatedScreenshot(folder, time, static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height));
}

void Renderer::saveWindowPng(const std::string& path, int width, int height) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    savePngScreenshot(path, static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height));
}

// Sets the state a new context starts with. Culling and wireframe are only switched on, relying on
// GL's defaults of no culling and filled polygons; called on a context that has them on, it leaves
// them on.
void applyRendererSettings(const RendererSettings& settings) {
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    if (settings.depthTest) {
        glEnable(GL_DEPTH_TEST);
    } else {
        glDisable(GL_DEPTH_TEST);
    }
    if (settings.backfaceCulling) {
        glEnable(GL_CULL_FACE);
    }
    if (settings.wireframe) {
        glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    }
}

// Holds until applySceneState sets culling from the settings before the next scene, so a lasting
// change has to be made in the settings too.
void setBackfaceCulling(bool on) {
    if (on) {
        glEnable(GL_CULL_FACE);
    } else {
        glDisable(GL_CULL_FACE);
    }
}

// The viewport belongs to the context, not to a framebuffer, so it carries over when another
// target is bound.
void setViewport(int width, int height) {
    glViewport(0, 0, width, height);
}

void Renderer::setControlHints(const ControlHints& hints) {
    controlHints = hints;
    if (screens) {
        screens->setKeysLine(hints.titleKeys);
    }
}

void Renderer::drawUiLine(std::string_view line, const PlacedText& place, bool bright, int windowWidth,
                          int windowHeight) {
    drawTextLine(*texts.menu, programs.text, line, place, bright, static_cast<float>(windowWidth),
                 static_cast<float>(windowHeight));
}

void Renderer::drawUiRows(const TextRows& rows, const std::string* lines, std::size_t chosen, int windowWidth,
                          int windowHeight) {
    drawTextRows(*texts.menu, programs.text, rows, lines, chosen, static_cast<float>(windowWidth),
                 static_cast<float>(windowHeight));
}

void Renderer::clearWindow(int windowWidth, int windowHeight) {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, windowWidth, windowHeight);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

const std::string& Renderer::targetProblem() const {
    static const std::string none;
    return bloom ? bloom->targetProblem() : none;
}
