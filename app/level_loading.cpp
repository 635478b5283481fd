/*
 * Loads the level on a second thread and hands it to the main thread, where the GL work is done.
 * startLevelLoading leaves a future in the app; levelArrived polls it and waitForLevel blocks on
 * it, and both finish in takeLevelOver, which either shows the level or keeps the failure line and
 * asks the window to close. Until then the loading thread is writing to the app's world.
 */
#include "app/level_loading.h"

#include "app/app.h"
#include "app/audio_feed.h"
#include "app/cave_choice.h"
#include "app/level_loader.h"
#include "app/records.h"
#include "level/cave_build.h"

#include <GLFW/glfw3.h>

#include <chrono>
#include <iostream>

namespace {

// On the loading thread: everything but GL. Empty when the level is loaded, else the line to stop on.
std::string loadLevelOffThread(App& app) {
    const LevelData* generated = nullptr;
    if (app.cave.generated()) {
        const ProvenLevel& proven = app.cave.level();
        std::cout << provenCaveReport(proven) << std::endl;
        if (app.harness.benchmark) {
            std::cout << describeCaveStages(proven) << std::endl;
        }
        // Refused before loadLevel is called, so the world is left as it was.
        if (!proven.proven) {
            return "ERROR: No winnable cave could be made from seed " + std::to_string(app.cave.seed()) + ".";
        }
        generated = &proven.level;
    }
    std::string failure;
    // Passed as non-const because loadLevel moves the colliders out: the cave source no longer has
    // them afterwards.
    CookedColliders* colliders = generated ? &app.cave.colliders() : nullptr;
    if (!loadLevel(*app.world, app.levelImport.get(), failure, generated, colliders)) {
        return failure;
    }
    return {};
}

// Back on the main thread: the level's GL objects, its minimap and its torches' sound.
bool takeLevelOver(App& app) {
    // get() leaves the future invalid, so a failed load is not taken over a second time. An
    // exception from the loading thread would be thrown again here.
    app.levelFailure = app.levelLoading.get();
    // The loading thread uses this through a raw pointer, so it may go only after get() has
    // returned.
    app.levelImport.reset();
    if (!app.levelFailure.empty()) {
        glfwSetWindowShouldClose(app.window, GLFW_TRUE);
        return false;
    }
    showLevel(app, app.cave);
    app.levelReady = true;
    return true;
}

} // namespace

void showLevel(App& app, CaveSource& source) {
    showCaveRecords(app.records, source.seed(), source.generated() ? source.level().proof.routeSeconds : 0.0);
    if (source.generated()) {
        const Image& map = source.level().level.map;
        app.renderer->useMinimapPicture(map.width, map.height, map.pixels.data());
    } else {
        app.renderer->useShippedMinimap();
    }
    app.renderer->uploadLevel(*app.world, app.windowWidth, app.windowHeight);
    // The first playing frame finds its hidden-chunk answers ready.
    if (!app.view.headless) {
        app.renderer->primePlaying(*app.world, app.settings.renderer, app.windowWidth, app.windowHeight);
    }
    if (app.audio.isOpen()) {
        app.audio.setTorches(torchPositions(*app.world));
    }
}

void startLevelLoading(App& app) {
    // The explicit launch policy matters: a deferred task would never report ready to the poll in
    // levelArrived. The lambda holds `app` by reference, so the app must outlive the task.
    app.levelLoading = std::async(std::launch::async, [&app] { return loadLevelOffThread(app); });
}

bool levelArrived(App& app) {
    if (app.levelReady) {
        return true;
    }
    // A zero wait asks without blocking. After a failed load the future is invalid, and later
    // calls keep answering false.
    if (!app.levelLoading.valid() ||
        app.levelLoading.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
        return false;
    }
    return takeLevelOver(app);
}

bool waitForLevel(App& app) {
    if (levelArrived(app)) {
        return true;
    }
    // Never started, or already failed: waiting on an invalid future is undefined behaviour.
    if (!app.levelLoading.valid()) {
        return false;
    }
    std::cout << "Preparing the cave..." << std::endl;
    showPreparingFrame(app, preparingLineText(app.cave.seed()));
    app.levelLoading.wait();
    return takeLevelOver(app);
}

void drawPreparingLine(App& app, const std::string& line) {
    const PlacedText place = preparingLinePlace(
        app.renderer->standardFaceMetrics(), static_cast<float>(app.windowWidth),
        static_cast<float>(app.windowHeight), app.renderer->menuScreens()->getTextScale(), line);
    app.renderer->drawUiLine(line, place, true, app.windowWidth, app.windowHeight);
}

void showPreparingFrame(App& app, const std::string& line) {
    // Does nothing without something to draw on; the renderer is tested before it is asked for its
    // screens.
    if (app.window == nullptr || app.view.headless || !app.renderer || !app.renderer->menuScreens()) {
        return;
    }
    app.renderer->drawScreen(GameState::Title, app.windowWidth, app.windowHeight);
    drawPreparingLine(app, line);
    glfwSwapBuffers(app.window);
}
