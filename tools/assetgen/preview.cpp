#include "preview.h"

#include "image_files.h"

#include "app/app_state.h"
#include "framework/material.h"
#include "framework/shader.h"
#include "framework/texture.h"
#include "render/bloom.h"
#include "render/camera.h"
#include "world/model.h"
#include "world/particles.h"

#include <GL/glew.h>
#include <GLFW/glfw3.h>

#include <algorithm>
#include <filesystem>
#include <memory>

namespace {

// The game's values for the procedural and brick materials and its exposure.
const glm::vec3 proceduralCoefficients(0.1f, 0.9f, 0.1f);
const glm::vec3 brickCoefficients(0.1f, 0.7f, 0.3f);
const float composeExposure = 0.8f;

class HiddenWindow {
public:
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
        glewExperimental = GL_TRUE;
        ready = glewInit() == GLEW_OK;
        glGetError();
    }
    ~HiddenWindow() {
        if (handle)
            glfwDestroyWindow(handle);
        glfwTerminate();
    }
    HiddenWindow(const HiddenWindow&) = delete;
    HiddenWindow& operator=(const HiddenWindow&) = delete;

    bool ok() const { return ready; }

private:
    GLFWwindow* handle = nullptr;
    bool ready = false;
};

} // namespace

bool renderPreview(const std::string& root, const PreviewView& view, const std::string& outPath,
                   std::string& error) {
    HiddenWindow window(view.width, view.height);
    if (!window.ok()) {
        error = "No OpenGL 4.3 context (run under Xvfb: xvfb-run -a assetgen --preview ...)";
        return false;
    }
    windowWidth = view.width;
    windowHeight = view.height;
    glEnable(GL_DEPTH_TEST);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    {
        auto procedural = Shader::create("assets/shaders/procedural.vert", "assets/shaders/procedural.frag");
        auto normal = Shader::create("assets/shaders/normal.vert", "assets/shaders/normal.frag");
        auto particles = Shader::create("assets/shaders/particles.vert", "assets/shaders/particles.frag");
        auto blur = Shader::create("assets/shaders/blur.vert", "assets/shaders/blur.frag");
        auto compose = Shader::create("assets/shaders/bloom_final.vert", "assets/shaders/bloom_final.frag");
        auto brick = Texture::create("assets/textures/brick.dds");
        auto brickNormals = Texture::create("assets/textures/brick_n.dds");
        auto caveMaterial = Material::create(procedural, proceduralCoefficients, 1.0f);
        auto entranceMaterial = TextureMaterial::create(normal, brickCoefficients, 8.0f, brick, brickNormals);

        const std::filesystem::path meshes = std::filesystem::path(root) / "assets/meshes";
        Model cave((meshes / "cave_system_with_door.dae").string(), caveMaterial, particles);
        Model character((meshes / "tobolt.dae").string(), caveMaterial, particles);
        Model entrance((meshes / "entrance_1.dae").string(), entranceMaterial, particles);
        if (cave.meshes.empty() || character.meshes.empty() || entrance.meshes.empty()) {
            error = "Could not import the meshes under " + meshes.string();
            sceneEmitters.clear();
            sceneLights.clear();
            return false;
        }

        Camera camera(60.0f, static_cast<float>(view.width) / static_cast<float>(view.height), 0.1f, 100.0f);
        camera.setYaw(view.yaw);
        camera.setPitch(view.pitch);
        camera.update(0.0f, 0, 0, view.eye);
        if (view.walking) {
            camera.setMoving(true);
        }
        RendererSettings renderer;
        renderer.drawNormals = view.showNormals;
        renderer.drawTexcoords = false;
        renderer.normalMapping = true;
        for (Shader* program : {procedural.get(), particles.get(), normal.get()})
            setCameraUniforms(*program, camera, false, view.width, view.height, renderer);

        Bloom bloom(view.width, view.height, *blur, *compose);
        // A first pass puts the lantern's flame on the arm; then the flames grow to full height.
        bloom.bindSceneTarget();
        cave.draw(camera);
        for (int i = 0; i < 90; ++i)
            updateEmitters(1.0f / 60.0f);
        bloom.bindSceneTarget();
        cave.draw(camera);
        entrance.draw(camera);
        character.draw(camera);
        bloom.bindWindowTarget();
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        bloom.blur();
        bloom.compose(composeExposure);
        glFinish();

        Image picture(view.width, view.height);
        std::vector<unsigned char> rows(static_cast<std::size_t>(view.width) * view.height * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadBuffer(GL_BACK);
        glReadPixels(0, 0, view.width, view.height, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
        for (int y = 0; y < view.height; ++y)
            std::copy_n(&rows[static_cast<std::size_t>(view.height - 1 - y) * view.width * 4],
                        static_cast<std::size_t>(view.width) * 4, picture.at(0, y));
        sceneEmitters.clear();
        sceneLights.clear();
        if (!writePng(picture, outPath, error))
            return false;
    }
    return true;
}
