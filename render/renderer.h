#pragma once

#include "render/control_hints.h"
#include "render/pass_timer.h"
#include "render/quality.h"
#include "render/renderer_settings.h"
#include "render/run_messages.h"
#include "render/target_limits.h"
#include "render/text_metrics.h"
#include "render/ui_layout.h"
#include "world/session.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <glm/glm.hpp>

#include <array>
#include <ctime>
#include <map>
#include <memory>
#include <string>
#include <string_view>

class Bloom;
class Camera;
class ExploredFloorTexture;
class Geometry;
class Material;
class MenuScreens;
class SceneRenderer;
class Shader;
class Text;
class Texture;
class TextureMaterial;
struct FrameTiming;
struct PlayerState;
struct PlayingStep;
struct World;

// Surface values and exposure of the cave's look; the asset tool's previews use the same.
namespace look {
constexpr glm::vec3 rockCoefficients{0.1f, 0.9f, 0.1f};
constexpr float rockSpecularAlpha = 1.0f;
constexpr glm::vec3 brickCoefficients{0.1f, 0.7f, 0.3f};
constexpr float brickSpecularAlpha = 8.0f;
constexpr float composeExposure = 0.8f;
// The paused frame's picture, darkened behind the pause screen.
constexpr float pausedDimming = 0.3f;
// The Options screen's panel over that picture: the dark of the cave's rock.
constexpr float panelColour[3] = {0.045f, 0.038f, 0.032f};
// The exposure of the composition at the player's brightness: exactly composeExposure at 1.
constexpr float brightnessExposure(float brightness) {
    return brightness == 1.0f ? composeExposure : composeExposure * brightness;
}
} // namespace look

// Pixel sizes the two faces are cut at.
constexpr unsigned standardFacePixels = 48;
constexpr unsigned titleFacePixels = 64;

// The texts, each a glyph cache of its own. (T1 .. T8)
struct Texts {
    std::shared_ptr<Text> time;
    std::shared_ptr<Text> frameRate;
    std::shared_ptr<Text> screenTitles; // the title face
    std::shared_ptr<Text> keyCount;
    std::shared_ptr<Text> start;
    std::shared_ptr<Text> menu;
    std::shared_ptr<Text> quit;
    std::shared_ptr<Text> prompts;
};

// The shader programs, named after their files under assets/shaders/. (S1 .. S10)
struct Programs {
    std::shared_ptr<Shader> textureAlt;
    std::shared_ptr<Shader> color;
    std::shared_ptr<Shader> text;
    std::shared_ptr<Shader> procedural;
    // The procedural files built for fewer surfaces (a bit each), one per set a mesh has.
    std::map<unsigned, std::shared_ptr<Shader>> proceduralBySurfaces;
    std::shared_ptr<Shader> normal;
    std::shared_ptr<Shader> particles;
    std::shared_ptr<Shader> hudMap;
    std::shared_ptr<Shader> bloom;
    std::shared_ptr<Shader> blur;
    std::shared_ptr<Shader> blurMask;     // marks where the blur has light to spread
    std::shared_ptr<Shader> blurWide;     // the fast picture's blur: one wide Gaussian a pass
    std::shared_ptr<Shader> occlusionBox; // the fast picture's test of rock hidden behind rock
    std::shared_ptr<Shader> bloomFinal;
    std::shared_ptr<Shader> upscale; // the fast picture's stretch onto the window
};

// The textures, named after their files under assets/textures/. (X1 .. X10)
struct Textures {
    std::shared_ptr<Texture> wood;
    std::shared_ptr<Texture> box;
    std::shared_ptr<Texture> key1;
    std::shared_ptr<Texture> key2;
    std::shared_ptr<Texture> lamp;
    std::shared_ptr<Texture> tiles;
    std::shared_ptr<Texture> tobolt;
    std::shared_ptr<Texture> brick;
    std::shared_ptr<Texture> brickNormals;
    std::shared_ptr<Texture> caveMap;
    std::shared_ptr<Texture> shippedCaveMap; // read once, kept for a return to the shipped cave
};

struct Materials {
    std::shared_ptr<Material> rock; // M1: the cave and the character, procedural
    // M1 drawn by the program for a mesh's own surfaces.
    std::map<unsigned, std::shared_ptr<Material>> rockBySurfaces;
    std::shared_ptr<TextureMaterial> entrance; // M2: brick with its normal map
    std::shared_ptr<TextureMaterial> minimap;  // M3: the cave map
};

// How a playing frame is shown.
struct PlayingView {
    int width = 0;
    int height = 0;
    bool showMap = false;
    bool fullMap = false;    // the full-map key is held: the whole map over the picture
    bool largeMap = false;   // the corner map drawn large
    bool headless = false;   // the frame goes to a PPM file instead of the window
    bool demoBanner = false; // the title screen's demo plays: say how to leave it
    std::string screenshotName = "screenshot";
};

// Owns every GL object of the game and draws the world it is handed; it never changes game state.
// Built in stages, in the game's start-up order; members go in the reverse order of their creation.
class Renderer {
public:
    Renderer();
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // The faces' pixel sizes are set here; the faces stay the caller's.
    void createTexts(FT_Face standardFace, FT_Face titleFace);
    // Every program must build, also the three that draw nothing.
    // Each returns the line to stop on ("Could not find shader file: X", a compile log) at the first
    // program or texture that cannot be made, or "".
    std::string createPrograms();
    std::string createTextures();
    void createMaterials();
    // The level's meshes and flames onto the GPU, and the minimap; once the world is loaded.
    void uploadLevel(const World& world, int windowWidth, int windowHeight);
    bool hasLevel() const { return scene != nullptr; }
    // A generated cave's minimap in place of the shipped picture: width x height RGBA, first row v = 0.
    void useMinimapPicture(int width, int height, const unsigned char* rgba);
    // The shipped cave's own minimap again, after a generated cave's.
    void useShippedMinimap();
    // The rock material drawn by a program built for these surfaces alone (a bit each): each set
    // is built once, on first use; every surface is the rock material itself.
    std::shared_ptr<Material> rockMaterialFor(unsigned surfaces);
    // The view, the screens and the bloom targets, for the window as it is now. Settles the picture
    // quality (the driver's renderer decides for auto) and says which in one line.
    void createViews(int windowWidth, int windowHeight, float fov, float nearPlane, float farPlane,
                     const RendererSettings& settings);

    // A playing frame from where the player stands, drawn and composed but never shown (the title
    // covers it): the driver builds its code for every pass and the hidden-chunk tests get their
    // answers, so the first playing frame costs what the others do. Once the views exist.
    void primePlaying(const World& world, const RendererSettings& settings, int windowWidth,
                      int windowHeight);

    // A playing frame's length, for the dynamic resolution of the fast quality.
    void noteFrameTime(double milliseconds) { dynamicScale.noteFrame(milliseconds); }
    Quality getQuality() const { return quality; }
    // "quality fast, render scale 0.50 (640 x 360)" for the picture as drawn now.
    std::string qualityText() const;

    // The scene into the bloom target, the bloom onto the window, then the HUD and prompts over it at
    // the window's own size (headless: the scene with the HUD over it into the PPM file). Returns the
    // milliseconds spent handing the view to the programs.
    double drawPlaying(const World& world, const SessionState& session, const PlayingStep& step,
                       const FrameTiming& timing, const PlayingView& view, const RendererSettings& settings,
                       PassTimer& passes);
    // The title, won and lost screens draw straight into the window. The button under the cursor
    // (bottom-up window pixels; negative for none) is highlighted.
    void drawScreen(GameState state, int windowWidth, int windowHeight, double cursorX = -1.0,
                    double cursorY = -1.0);
    // The last playing picture composed again, dimmed, with the pause screen over it. When the targets
    // no longer hold it at the scene's size (the window changed size, or the render scale in Options),
    // the still world is drawn into them once again.
    // Without `withScreen` only the dimmed picture (another screen goes over it).
    void drawPaused(const World& world, const RendererSettings& settings, int windowWidth, int windowHeight,
                    double cursorX = -1.0, double cursorY = -1.0, bool withScreen = true);
    // The won and lost screens over the run's last picture, dimmed as under the pause screen.
    void drawEndScreen(const World& world, const RendererSettings& settings, GameState state, int windowWidth,
                       int windowHeight, double cursorX = -1.0, double cursorY = -1.0);
    // An opaque dark panel over what is drawn, window pixels from the bottom-left corner.
    void drawPanel(int x, int y, int width, int height);

    // The player's text size (text_scale) and captions, for the screens and the HUD.
    void setTextOptions(float textScale, bool captions);
    // The dot at the window's centre while playing.
    void setCrosshair(bool on) { crosshair = on; }

    // The framebuffer's size changed: the bloom targets, the camera's aspect and the minimap's place
    // follow. Once per change; a size that did not change costs nothing.
    void resize(int windowWidth, int windowHeight);
    // Why the scene's targets, as last made by createViews or resize, cannot be drawn into; "" when
    // they can. The renderer goes on either way: whoever runs it decides.
    const std::string& targetProblem() const;

    // The window's picture as drawn this frame, as a PNG in `folder` named by `time` (local time).
    void saveWindowPicture(const std::string& folder, const std::tm& time, int windowWidth, int windowHeight);
    // The same picture as a PNG at `path`.
    void saveWindowPng(const std::string& path, int windowWidth, int windowHeight);

    // The menus' own lines over what is drawn, in window pixels from the bottom-left corner: one
    // line at its place, bright or dim; rows with the chosen one marked; the window cleared first
    // where nothing lies under them.
    void drawUiLine(std::string_view line, const PlacedText& place, bool bright, int windowWidth,
                    int windowHeight);
    void drawUiRows(const TextRows& rows, const std::string* lines, std::size_t chosen, int windowWidth,
                    int windowHeight);
    void clearWindow(int windowWidth, int windowHeight);

    MenuScreens* menuScreens() { return screens.get(); }
    // The texts that name the player's keys, on the title, in the run's hint and in the prompts.
    void setControlHints(const ControlHints& hints);
    // The level's chunks in view, those drawn and their triangles, in the last playing frame.
    std::array<std::size_t, 3> levelDrawCounts() const;
    // The Options screen's changes at once; a larger scale makes the scene's targets again.
    void setRenderScale(float scale, int targetFps);
    void setFieldOfView(float fov);
    void setBrightness(float factor) { brightness = factor; }
    const Programs& getPrograms() const { return programs; }
    const FaceMetrics& standardFaceMetrics() const { return standardMetrics; }
    const FaceMetrics& titleFaceMetrics() const { return titleMetrics; }

    // Declared in the order they are created.
    Texts texts;
    Programs programs;
    Textures textures;
    Materials materials;

private:
    // The quality's settings of the level's drawing, once both the views and the level are there.
    void configureScene();
    // The texts, the map and the bands a playing frame may draw over the picture, drawn once into
    // the window so the driver has built their code before play.
    void primeOverlays(const World& world, int width, int height);
    // The scene as the camera sees it into the scene target, with the scene's own state; returns the
    // milliseconds spent handing the view to the programs.
    double drawScene(const World& world, const PlayerState& viewer, int width, int height,
                     const RendererSettings& settings, PassTimer& passes);
    // Time, keys, frame rate and the map, into whatever is bound, at the window's size.
    void drawHud(const World& world, const SessionState& session, const FrameTiming& timing,
                 const PlayingView& view, PassTimer& passes);
    // The prompts, the run's hint and messages, and the demo's banner, each on its band.
    void drawPrompts(const World& world, const SessionState& session, const PlayingStep& step,
                     const PlayingView& view);
    // What the frame's events tell the player; the run's end for the won and lost screens.
    void noteRunMessages(const SessionState& session, const PlayingStep& step);
    // The playing view's text size, worked out again only when the window or text_scale changes.
    const UiSize& hudSize(int windowWidth, int windowHeight);
    // Points the bloom at the window's size and the part of its targets this frame's scene uses.
    void fitViews(int windowWidth, int windowHeight);
    // The size of the window-sized targets for a window of this size, within the driver's limits.
    glm::ivec2 targetSize(int windowWidth, int windowHeight) const;

    FaceMetrics standardMetrics;
    FaceMetrics titleMetrics;
    RunMessages messages;
    UiSize hudUi{0.0f, 0.0f};
    float hudTextScale = defaultTextScale;
    float brightness = 1.0f;
    int viewWidth = 0; // the size the targets, the camera and the minimap were made for
    int viewHeight = 0;
    // The scene's size in the targets when a playing frame was last drawn into them; none once they
    // are made anew.
    void drawOverHeldPicture(const World& world, const RendererSettings& settings, GameState state, int width,
                             int height, double cursorX, double cursorY, bool withScreen);
    glm::ivec2 heldPictureSize{0, 0};

    std::unique_ptr<Geometry> minimap;
    std::unique_ptr<ExploredFloorTexture> exploredFloor;
    std::unique_ptr<SceneRenderer> scene;
    std::unique_ptr<Camera> camera;
    std::unique_ptr<MenuScreens> screens;
    ControlHints controlHints;
    std::unique_ptr<Bloom> bloom; // refers to the blur, blurMask and bloomFinal programs, which outlive it
    Quality quality = Quality::Full;
    DynamicScale dynamicScale{1.0f, 0};
    float scaleLimit = 1.0f;     // the largest render scale this quality draws at
    float allocatedScale = 1.0f; // the scale the targets were made for
    bool crosshair = false;
    TargetLimits targetLimits;
};

// The renderer's switches as GL state: the clear colour, depth test, culling and line mode.
void applyRendererSettings(const RendererSettings& settings);
void setBackfaceCulling(bool on);
void setViewport(int width, int height);
