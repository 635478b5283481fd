#include "app/options_flow.h"

#include "app/app.h"
#include "app/player_settings.h"
#include "app/window_mode.h"

#include <GLFW/glfw3.h>

#include <iostream>

// Full screen or not, and the size of the window when windowed.
namespace {

WindowShape currentWindowShape(App& g) {
    WindowShape shape;
    shape.fullscreen = glfwGetWindowMonitor(g.window) != nullptr;
    if (shape.fullscreen) {
        shape.width = g.windowedPlace.width > 0 ? g.windowedPlace.width : g.settings.window.width;
        shape.height = g.windowedPlace.height > 0 ? g.windowedPlace.height : g.settings.window.height;
    } else {
        glfwGetWindowSize(g.window, &shape.width, &shape.height);
    }
    return shape;
}

} // namespace

void openOptions(App& g) {
    GameSettings values = g.settings;
    const WindowShape shape = currentWindowShape(g);
    values.window.fullscreen = shape.fullscreen;
    values.window.width = shape.width;
    values.window.height = shape.height;
    OptionsContext context;
    // With sound turned off in its file no device was asked for: nothing to say.
    context.soundDevice = g.audio.isOpen() || !g.settings.audio.enabled || g.muted;
    primaryWorkArea(context.screenWidth, context.screenHeight);
    g.options.open(values, context);
    g.harness.attract.noteActivity();
}

namespace {

// The game takes `next` where `now` differs; `now` becomes it. The picture's quality waits for
// the next start: the renderer chooses its targets and passes once.
void applySettings(App& g, GameSettings& now, const GameSettings& next) {
    g.renderer->setBrightness(next.renderer.brightness);
    if (now.renderer.renderScale != next.renderer.renderScale ||
        now.renderer.targetFps != next.renderer.targetFps) {
        g.renderer->setRenderScale(next.renderer.renderScale, next.renderer.targetFps);
        std::cout << "Picture: " << g.renderer->qualityText() << "." << std::endl;
    }
    setSensitivity(g.world->player, next.camera.sensitivity);
    g.world->player.invertY = next.camera.invertY;
    g.world->player.shakeScale = next.camera.shake;
    g.renderer->setFieldOfView(next.camera.fov);
    g.audio.setVolumes(next.audio, next.audio.mute);
    if (now.window.vsync != next.window.vsync) {
        glfwSwapInterval(next.window.vsync ? 1 : 0);
    }
    if (now.window.maxFps != next.window.maxFps) {
        g.pacer.setMaxFps(next.window.maxFps);
    }
    g.renderer->setTextOptions(next.window.textScale, next.window.captions);
    g.renderer->setCrosshair(next.window.crosshair);
    g.gamepad.setSettings(next.gamepad);
    now = next;
}

} // namespace

// The Options screen's changes: applied at once where the game can, and kept in the player's files.
void applyOptionChanges(App& g) {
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
        if (g.playerSettings.save(change.file, change.section, change.key, change.value, std::cout)) {
            std::cout << "Kept " << change.key << " = " << change.value << "." << std::endl;
        }
        any = true;
    }
    if (any) {
        applySettings(g, g.settings, g.options.values());
    }
}
