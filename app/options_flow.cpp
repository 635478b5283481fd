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
        shape.width = g.windowedPlace.width > 0 ? g.windowedPlace.width : g.windowSettings.width;
        shape.height = g.windowedPlace.height > 0 ? g.windowedPlace.height : g.windowSettings.height;
    } else {
        glfwGetWindowSize(g.window, &shape.width, &shape.height);
    }
    return shape;
}

} // namespace

void openOptions(App& g) {
    OptionValues values;
    values.quality = g.rendererSettings.quality;
    values.renderScale = g.rendererSettings.renderScale;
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
    values.brightness = g.rendererSettings.brightness;
    values.window = currentWindowShape(g);
    values.vsync = g.windowSettings.vsync;
    values.maxFps = g.windowSettings.maxFps;
    values.textScale = g.renderer->menuScreens()->getTextScale();
    values.captions = g.renderer->menuScreens()->getCaptions();
    primaryWorkArea(values.screenWidth, values.screenHeight);
    g.options.open(values);
    g.harness.attract.noteActivity();
}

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
        if (playerSettings().save(change.file, change.section, change.key, change.value, std::cout)) {
            std::cout << "Kept " << change.key << " = " << change.value << "." << std::endl;
        }
        any = true;
    }
    if (!any) {
        return;
    }
    const OptionValues& v = g.options.values();
    g.rendererSettings.quality = v.quality;
    g.rendererSettings.brightness = v.brightness;
    g.renderer->setBrightness(v.brightness);
    if (g.rendererSettings.renderScale != v.renderScale || g.targetFps != v.targetFps) {
        g.rendererSettings.renderScale = v.renderScale;
        g.rendererSettings.targetFps = g.targetFps = v.targetFps;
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
    g.audioSettings.masterVolume = v.masterVolume;
    g.audioSettings.effectsVolume = v.effectsVolume;
    g.audioSettings.ambienceVolume = v.ambienceVolume;
    g.audioSettings.mute = v.mute;
    g.audio.setVolumes(g.audioSettings, v.mute);
    g.escapePausesRun = v.escapePauses;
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

