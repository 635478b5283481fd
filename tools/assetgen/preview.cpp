#include "preview.h"

#include "level/route.h"

#include "image_files.h"

#include "framework/material.h"
#include "framework/shader.h"
#include "framework/texture.h"
#include "render/bloom.h"
#include "render/camera.h"
#include "render/renderer.h"
#include "render/scene.h"
#include "world/world.h"

#include <GL/glew.h>
#include <GLFW/glfw3.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <map>
#include <memory>
#include <sstream>

namespace {

// Owns the GLFW library state along with its window, so only one may exist at a time: destroying
// it shuts GLFW down for the whole process.
class HiddenWindow {
public:
    // Each failure returns early with ready still false, so callers must check ok() before any
    // OpenGL call.
    HiddenWindow(int width, int height) {
        if (!glfwInit())
            return;
        glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 4);
        glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 3);
        glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
        glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
        handle = glfwCreateWindow(width, height, "assetgen preview", nullptr, nullptr);
        if (!handle)
            return;
        glfwMakeContextCurrent(handle);
        // Makes GLEW load all entry points it can find, which some GLEW versions need in a core
        // profile.
        glewExperimental = GL_TRUE;
        ready = glewInit() == GLEW_OK;
        // Drops an error that glewInit can leave behind in a core profile, so it isn't blamed on a
        // later call.
        glGetError();
    }
    ~HiddenWindow() {
        if (handle)
            glfwDestroyWindow(handle);
        // GLFW allows this call even when glfwInit failed, so the early returns need no cleanup of
        // their own.
        glfwTerminate();
    }
    // A copy would destroy the same window a second time.
    HiddenWindow(const HiddenWindow&) = delete;
    HiddenWindow& operator=(const HiddenWindow&) = delete;

    bool ok() const { return ready; }

private:
    GLFWwindow* handle = nullptr;
    bool ready = false;
};

} // namespace

namespace {

// The level loaded once, drawn as often as asked, with the game's own world and scene renderer.
class PreviewScene {
public:
    PreviewScene(const std::string& root, int width, int height, std::string& error)
        : width(width), height(height) {
        glEnable(GL_DEPTH_TEST);
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        procedural = Shader::create("assets/shaders/procedural.vert", "assets/shaders/procedural.frag");
        normal = Shader::create("assets/shaders/normal.vert", "assets/shaders/normal.frag");
        particles = Shader::create("assets/shaders/particles.vert", "assets/shaders/particles.frag");
        blur = Shader::create("assets/shaders/blur.vert", "assets/shaders/blur.frag");
        compose = Shader::create("assets/shaders/bloom_final.vert", "assets/shaders/bloom_final.frag");
        auto brick = Texture::create("assets/textures/brick.dds");
        auto brickNormals = Texture::create("assets/textures/brick_n.dds");
        for (const std::string* problem :
             {&procedural->problem(), &normal->problem(), &particles->problem(), &blur->problem(),
              &compose->problem(), &brick->problem(), &brickNormals->problem()}) {
            if (!problem->empty()) {
                error = *problem;
                return;
            }
        }
        auto rockMaterial = Material::create(procedural, look::rockCoefficients, look::rockSpecularAlpha);
        auto entranceMaterial = TextureMaterial::create(normal, look::brickCoefficients,
                                                        look::brickSpecularAlpha, brick, brickNormals);
        const std::filesystem::path meshes = std::filesystem::path(root) / "assets/meshes";
        std::string reason;
        if (!world.cave.load((meshes / "cave_system_with_door.dae").string(), reason) ||
            !world.character.load((meshes / "tobolt.dae").string(), reason) ||
            !world.entrance.load((meshes / "entrance_1.dae").string(), reason)) {
            error = "Could not import the meshes under " + meshes.string() + ": " + reason;
            return;
        }
        gatherLights(world);
        scene = std::make_unique<SceneRenderer>(world, rockMaterial, entranceMaterial, *particles);
        bloom = std::make_unique<Bloom>(width, height, *blur, *compose);
    }
    PreviewScene(const PreviewScene&) = delete;
    PreviewScene& operator=(const PreviewScene&) = delete;

    const Model& caveModel() const { return world.cave; }

    Image draw(const PreviewView& view) {
        Camera camera(60.0f, static_cast<float>(width) / static_cast<float>(height), 0.1f, 100.0f);
        PlayerState& player = world.player;
        // Starts from a fresh player, so no pose or movement carries over from the shot before.
        player = PlayerState{};
        setYaw(player, view.yaw);
        setPitch(player, view.pitch);
        turnPlayer(player, 0, 0, view.eye, 0.0f);
        player.moving = view.walking;
        camera.follow(player);
        RendererSettings renderer;
        renderer.drawNormals = view.showNormals;
        renderer.drawTexcoords = false;
        renderer.normalMapping = true;
        // These programs get the camera here, after it has followed the player, so this must be
        // repeated for each view. The blur and compose programs belong to the later bloom passes
        // and aren't set here.
        for (Shader* program : {procedural.get(), particles.get(), normal.get()})
            setCameraUniforms(*program, camera, false, width, height, renderer);

        // The lantern's flame first moves onto the arm; then the flames grow to full height.
        placeArmLight(world);
        // Ninety steps of 1/60 s make 1.5 simulated seconds. They run on every draw, and of the
        // world only the player is reset first.
        for (int i = 0; i < 90; ++i)
            updateEmitters(world, 1.0f / 60.0f);
        // The order matters: the scene goes into bloom's own target, and only then is the window
        // bound and cleared to receive the composed picture.
        bloom->bindSceneTarget();
        scene->draw(world, camera);
        bloom->bindWindowTarget();
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        bloom->blur();
        bloom->compose(look::composeExposure);
        glFinish();

        // The copy below relies on each row of the image being width * 4 contiguous bytes.
        Image picture(width, height);
        std::vector<unsigned char> rows(static_cast<std::size_t>(width) * height * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        // The buffers are never swapped, so the finished picture is still in the back buffer.
        glReadBuffer(GL_BACK);
        glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
        // The window's first row is its bottom one.
        for (int y = 0; y < height; ++y)
            std::copy_n(&rows[static_cast<std::size_t>(height - 1 - y) * width * 4],
                        static_cast<std::size_t>(width) * 4, picture.at(0, y));
        return picture;
    }

private:
    int width, height;
    std::shared_ptr<Shader> procedural, normal, particles, blur, compose;
    World world;
    // Declared after the world and the shaders it is built from, so it is destroyed before them.
    std::unique_ptr<SceneRenderer> scene;
    std::unique_ptr<Bloom> bloom;
};

// A waypoint's position is on the floor; lookFrom adds the eye height.
struct RouteStop {
    std::string kind;
    glm::vec3 floor{0.0f};
};

// The route file the tool writes: "kind x y z" lines, '#' comments.
bool readRouteStops(const std::string& path, std::vector<RouteStop>& stops, std::string& error) {
    std::ifstream file(path);
    if (!file) {
        error = "Could not read " + path;
        return false;
    }
    std::string line;
    while (std::getline(file, line)) {
        // A '#' counts only as the first character of a line. Text after the three numbers is
        // ignored, but a line with fewer fields ends the reading with an error.
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream fields(line);
        RouteStop stop;
        if (!(fields >> stop.kind >> stop.floor.x >> stop.floor.y >> stop.floor.z)) {
            error = "Could not read the route line \"" + line + "\" in " + path;
            return false;
        }
        stops.push_back(stop);
    }
    return true;
}

// Standing at a route stop, or a few steps further from what it looks at, looking at it.
PreviewView lookFrom(const glm::vec3& stop, float stepBack, const glm::vec3& target) {
    // Only the horizontal direction counts, so stepping back stays at the stop's floor height.
    // From (2, 0, 0) with the target at (0, 1, 0), one step back leads to (3, 0, 0), and a
    // negative step leads towards the target.
    glm::vec3 away = stop - target;
    away.y = 0.0f;
    const float length = glm::length(away);
    // A target straight above or below the stop has no horizontal direction; the check avoids
    // dividing by zero and stays at the stop.
    const glm::vec3 floor = stop + (length > 0.0f ? away / length * stepBack : glm::vec3(0.0f));
    PreviewView view;
    view.eye = floor + glm::vec3(0.0f, player::eyeAboveFloor, 0.0f);
    const glm::vec3 look = target - view.eye;
    // Yaw 0 looks along +X and yaw 90 along +Z; the pitch below is positive for a target above the
    // eye.
    view.yaw = glm::degrees(std::atan2(look.z, look.x));
    view.pitch = glm::degrees(std::atan2(look.y, glm::length(glm::vec2(look.x, look.z))));
    return view;
}

} // namespace

bool renderPreview(const std::string& root, const PreviewView& view, const std::string& outPath,
                   std::string& error) {
    HiddenWindow window(view.width, view.height);
    if (!window.ok()) {
        error = "No OpenGL 4.3 context (run under Xvfb: xvfb-run -a assetgen --preview ...)";
        return false;
    }
    // Declared after the window, so it is destroyed first, while the context still exists.
    PreviewScene scene(root, view.width, view.height, error);
    if (!error.empty())
        return false;
    return writePng(scene.draw(view), outPath, error);
}

// The route's waypoints by kind; an error names the first of `kinds` it lacks.
bool readStops(const std::string& root, std::initializer_list<const char*> kinds,
               std::map<std::string, glm::vec3>& stops, std::string& error) {
    std::vector<RouteStop> route;
    if (!readRouteStops((std::filesystem::path(root) / "tests/data/route.txt").string(), route, error))
        return false;
    // If a kind occurs more than once, the last one in the file wins.
    for (const RouteStop& stop : route)
        stops[stop.kind] = stop.floor;
    // Checking here lets callers use stops[...] freely: for a missing kind that operator would
    // quietly insert a point at the origin.
    for (const char* kind : kinds)
        if (!stops.count(kind)) {
            error = std::string("The route has no ") + kind + " waypoint";
            return false;
        }
    return true;
}

bool renderStandardPreviews(const std::string& root, const std::string& outDir, std::string& error) {
    std::map<std::string, glm::vec3> stops;
    // The route is read before any window is opened, so a missing waypoint is reported even where
    // no OpenGL context can be had.
    if (!readStops(root, {"start", "key1", "key2", "door"}, stops, error))
        return false;
    const int width = 960, height = 600;
    HiddenWindow window(width, height);
    if (!window.ok()) {
        error = "No OpenGL 4.3 context (run under Xvfb: xvfb-run -a assetgen --previews ...)";
        return false;
    }
    PreviewScene scene(root, width, height, error);
    if (!error.empty())
        return false;
    std::error_code code;
    // The overload with an error code doesn't throw when the folder can't be made.
    std::filesystem::create_directories(outDir, code);
    PreviewView start;
    start.eye = stops["start"] +
                glm::vec3(0.0f, player::eyeAboveFloor, 0.0f); // the game's first view: yaw 0, pitch 0
    const Model& cave = scene.caveModel();
    const std::pair<const char*, PreviewView> shots[] = {
        {"start", start},
        {"key1", lookFrom(stops["key1"], 1.0f, cave.key1Position)},
        {"key2", lookFrom(stops["key2"], 1.0f, cave.key2Position)},
        {"door", lookFrom(stops["door"], 4.0f, cave.doorPosition)},
    };
    for (const auto& [name, view] : shots) {
        // The shots are constant, so the size is set on a copy; it must match the size the window
        // and scene were made with.
        PreviewView sized = view;
        sized.width = width;
        sized.height = height;
        const std::string path =
            (std::filesystem::path(outDir) / (std::string("preview_") + name + ".png")).string();
        // The first failure ends the run; pictures already written stay.
        if (!writePng(scene.draw(sized), path, error))
            return false;
        std::printf("Wrote %s\n", path.c_str());
    }
    return true;
}

// Half a step past the key's waypoint: the key fills the lower left, the lantern's flame the upper right.
constexpr float iconStepBack = -0.4f;

bool renderIcons(const std::string& root, const std::string& outDir, const std::string& name,
                 std::string& error) {
    std::map<std::string, glm::vec3> stops;
    if (!readStops(root, {"key1"}, stops, error))
        return false;
    const int side = 256;
    HiddenWindow window(side, side);
    if (!window.ok()) {
        error = "No OpenGL 4.3 context (run under Xvfb: xvfb-run -a assetgen --icons ...)";
        return false;
    }
    PreviewScene scene(root, side, side, error);
    if (!error.empty())
        return false;
    // The negative step moves the eye 0.4 towards the key instead of away from it.
    PreviewView view = lookFrom(stops["key1"], iconStepBack, scene.caveModel().key1Position);
    view.width = view.height = side;
    // The scene is drawn only once, at 256 pixels. Each smaller icon is halved from the one
    // before, giving 256, 128, 64, 32 and 16, and the loop ends at 8.
    for (Image icon = scene.draw(view); icon.width >= 16; icon = halve(icon)) {
        const std::string size = std::to_string(icon.width) + "x" + std::to_string(icon.height);
        // The folder layout of the hicolor icon theme, where Linux desktops look for application
        // icons by size.
        const std::filesystem::path folder = std::filesystem::path(outDir) / "hicolor" / size / "apps";
        std::error_code code;
        std::filesystem::create_directories(folder, code);
        const std::string path = (folder / (name + ".png")).string();
        if (!writePng(icon, path, error))
            return false;
        std::printf("Wrote %s\n", path.c_str());
    }
    return true;
}
