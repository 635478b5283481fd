/*
 * Swaps the cave in play for another while the game keeps running. A choice only sets wantedSeed;
 * serveCaveSwitch compares it with currentSeed in each frame, has a worker thread fill a second
 * world when they differ, and on the title moves that world into app.world. holdStartForCave keeps
 * a Start back until the two seeds agree. A valid nextLoading means a preparation is under way or
 * waiting to be taken, and nextWorld and nextSource must outlive its worker. Everything but the
 * worker's own lambda works on CaveSwitch without locks, so it belongs on the main thread.
 */
#include "app/cave_switch.h"

#include "app/app.h"
#include "app/audio_feed.h"
#include "app/input.h"
#include "app/level_loader.h"
#include "app/level_loading.h"
#include "app/menus.h"
#include "level/cave_build.h"
#include "render/options_view.h"
#include "world/printable_text.h"

#include <GLFW/glfw3.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <iostream>

namespace {

std::uint32_t todaysCaveSeed() {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    // tm_year counts from 1900 and tm_mon from 0, so 100 and 0 go in as the year 2000 and month 1.
    // UTC makes the daily cave change at the same instant in all time zones.
    return dailyCaveSeed(utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday);
}

std::uint32_t clockCaveSeed() {
    return freshCaveSeed(
        static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count()));
}

// The seed a choice stands for now. New cave draws a fresh one each time it is chosen.
std::uint32_t seedOfChoice(const CaveSwitch& caves, CaveChoice choice) {
    switch (choice) {
    case CaveChoice::Classic:
        return shippedCaveSeed;
    case CaveChoice::New:
        return clockCaveSeed();
    case CaveChoice::Same:
        return caves.playedSeed;
    case CaveChoice::Daily:
        return todaysCaveSeed();
    }
    return shippedCaveSeed;
}

// On the main thread: a world with its player and the character the game already holds; the rest off
// the main thread.
void beginPreparing(App& app, std::uint32_t seed) {
    // Call this only while nextLoading is not valid: replacing nextWorld and nextSource under a
    // running worker would free what it is using. Both callers abandon or take the earlier
    // preparation first.
    CaveSwitch& caves = app.caveSwitch;
    caves.preparingSeed = seed;
    caves.nextWorld = std::make_unique<World>();
    World& next = *caves.nextWorld;
    createPlayer(next);
    next.character = app.world->character;
    caves.nextSource = std::make_unique<CaveSource>();
    caves.nextSource->start(seed);
    // The worker holds plain pointers to the world and the source. They stay good when the
    // unique_ptrs move into the abandoned list, since the objects themselves do not move.
    CaveSource* source = caves.nextSource.get();
    const bool benchmark = app.harness.benchmark != nullptr;
    // The async policy matters: a deferred task would never report ready to finished(). The result
    // is the failure text, and an empty string means the world is loaded. The seed and the
    // benchmark flag are copied in, so the worker does not read app.
    caves.nextLoading = std::async(std::launch::async, [&next, source, seed, benchmark]() -> std::string {
        // Stays null when the source has no generated cave; loadLevel then gets null for both the
        // level and its colliders.
        const LevelData* generated = nullptr;
        if (source->generated()) {
            const ProvenLevel& proven = source->level();
            std::cout << provenCaveReport(proven) << std::endl;
            if (benchmark) {
                std::cout << describeCaveStages(proven) << std::endl;
            }
            // Tested before `proven`, so a cave that was told to stop is reported as abandoned and
            // not as unwinnable.
            if (proven.cancelled) {
                return "The cave of seed " + std::to_string(seed) + " was abandoned.";
            }
            if (!proven.proven) {
                return "No winnable cave could be made from seed " + std::to_string(seed) + ".";
            }
            generated = &proven.level;
        }
        std::string failure;
        if (!loadLevel(next, nullptr, failure, generated, generated ? &source->colliders() : nullptr)) {
            return failure;
        }
        return {};
    });
}

// The wait comes before the resets because the worker writes into the world and reads the source.
// After takePrepared's get() the future is no longer valid, so there is nothing left to wait for.
void dropPrepared(CaveSwitch& caves) {
    if (caves.nextLoading.valid()) {
        caves.nextLoading.wait();
        caves.nextLoading = {};
    }
    caves.nextWorld.reset();
    caves.nextSource.reset();
}

// A future without a task counts as finished, which also keeps wait_for from being called on it,
// as that is undefined. The zero timeout only polls and does not block the frame.
bool finished(const std::future<std::string>& loading) {
    return !loading.valid() || loading.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

// A newer choice wins: the cave being made is told to stop and set aside without waiting for it.
void abandonPrepared(CaveSwitch& caves) {
    if (!caves.nextLoading.valid()) {
        return;
    }
    // Cancel while nextSource still points at the source; the move below leaves it null.
    caves.nextSource->cancel();
    caves.abandoned.push_back(
        {std::move(caves.nextWorld), std::move(caves.nextSource), std::move(caves.nextLoading)});
    // With nextLoading no longer valid, the callers may start the next preparation at once.
    caves.nextLoading = {};
}

// With `wait` true the whole list goes, and erasing blocks: members are destroyed in reverse
// order, so `loading` goes first, and a future from std::async waits for its task in its
// destructor. The source and the world are freed after that. With `wait` false just the finished
// caves go, so nothing blocks.
void dropAbandoned(CaveSwitch& caves, bool wait) {
    auto& list = caves.abandoned;
    list.erase(
        std::remove_if(list.begin(), list.end(),
                       [wait](const CaveSwitch::Abandoned& cave) { return wait || finished(cave.loading); }),
        list.end());
}

// On the main thread, between runs: the prepared world takes the current one's place in the renderer
// and the sound; the old world goes once nothing draws it any more.
void takePrepared(App& app) {
    CaveSwitch& caves = app.caveSwitch;
    // get() would block on a running worker, so serveCaveSwitch polls finished() first and
    // holdStartForCave waits. It also leaves nextLoading invalid, so a preparation is taken once.
    const std::string failure = caves.nextLoading.get();
    if (!failure.empty()) {
        std::cout << printableText(failure) << " The game stays in the " << caveName(caves.currentSeed) << "."
                  << std::endl;
        // Without this, serveCaveSwitch would see the seeds differ and prepare the failed cave
        // again and again. As the seeds now agree, a Start still held would be let through into
        // the old cave, so it is dropped too.
        caves.wantedSeed = caves.currentSeed;
        caves.startWaiting = false;
        dropPrepared(caves);
        return;
    }
    // Dressed as the player has it set now: Options may have changed while the cave was being made.
    World& next = *caves.nextWorld;
    applyLook(next.player, app.settings.camera.look());
    next.player.shakeScale = app.settings.camera.shake;
    next.cues = app.settings.window.cues;
    // showLevel runs with the new world already in app.world and the old one still alive here. The
    // old physics and memory go after it, and nextSource is kept until showLevel has used it.
    std::unique_ptr<World> old = std::move(app.world);
    app.world = std::move(caves.nextWorld);
    showLevel(app, *caves.nextSource);
    old->physics.cleanup();
    old.reset();
    caves.nextSource.reset();
    caves.currentSeed = caves.preparingSeed;
    std::cout << "The cave is now the " << caveName(caves.currentSeed) << "." << std::endl;
}

void choose(App& app, CaveChoice choice) {
    CaveSwitch& caves = app.caveSwitch;
    caves.choice = choice;
    // Drawn once and stored: for New another call would give a different seed, and the rest of the
    // code compares against this one. A Start already held stays held and now waits for the newly
    // chosen cave.
    caves.wantedSeed = seedOfChoice(caves, choice);
    std::cout << "Cave chosen: " << caveChoiceName(choice) << ", the " << caveName(caves.wantedSeed) << "."
              << std::endl;
}

const CaveSwitch::Words& wantedCaveWords(CaveSwitch& caves) {
    CaveSwitch::Words& words = caves.words;
    // `made` forces the first fill, since the default choice and seed could happen to match the
    // wanted ones. The reference returned is to caves.words, so a later call after a new choice
    // changes the text behind it.
    if (!words.made || words.choice != caves.choice || words.seed != caves.wantedSeed) {
        words.choice = caves.choice;
        words.seed = caves.wantedSeed;
        words.made = true;
        words.button = caveButtonLabel(caves.choice, caves.wantedSeed);
        words.preparing = preparingLineText(caves.wantedSeed);
    }
    return words;
}

float textScaleOf(const App& app) {
    return app.renderer->menuScreens()->getTextScale();
}

PlacedText cornerLine(const App& app, const std::string& text, bool fromRight, float below) {
    const float width = static_cast<float>(app.windowWidth);
    const float height = static_cast<float>(app.windowHeight);
    return cornerText(app.renderer->standardFaceMetrics(), text, optionsTextScale,
                      readableUiSize(width, height, textScaleOf(app)), fromRight, width * cornerInset,
                      height * cornerTop + below);
}

PlacedText caveButtonPlace(const App& app, const std::string& label) {
    return caveButtonPlace(app.renderer->standardFaceMetrics(), static_cast<float>(app.windowWidth),
                           static_cast<float>(app.windowHeight), textScaleOf(app), label);
}

void drawLine(App& app, const std::string& text, const PlacedText& place, bool lit) {
    app.renderer->drawUiLine(text, place, lit, app.windowWidth, app.windowHeight);
}

} // namespace

void chooseStartingCave(App& app, const std::string& caveLine, bool seedGiven) {
    CaveSwitch& caves = app.caveSwitch;
    // Equal seeds mean there is nothing to prepare; the early returns below leave it so.
    caves.currentSeed = caves.wantedSeed = caves.playedSeed = app.cave.seed();
    caves.choice = app.cave.generated() ? CaveChoice::Same : CaveChoice::Classic;
    if (seedGiven || app.harness.demo.hasScript() || caveLine.empty()) {
        return;
    }
    CaveSetting setting;
    if (!parseCaveSetting(caveLine, setting)) {
        std::cout
            << "The cave '" << printableText(caveLine)
            << "' is no cave: [level] cave takes classic, new, daily or a seed. Playing the classic cave."
            << std::endl;
        return;
    }
    // Same carries the seed from the line itself; seedOfChoice would give playedSeed, the cave
    // loaded at the start. currentSeed is left alone, so serveCaveSwitch finds the difference once
    // the first level is ready and prepares the wanted cave.
    caves.choice = setting.choice;
    caves.wantedSeed =
        setting.choice == CaveChoice::Same ? setting.seed : seedOfChoice(caves, setting.choice);
}

void serveCaveSwitch(App& app) {
    CaveSwitch& caves = app.caveSwitch;
    const GameState state = app.sessionState.gameState;
    const bool preview = app.harness.attract.playing();
    // The attract preview also runs in the Playing state but is no run of the player's, so it must
    // not change what Same cave means.
    if (state == GameState::Playing && !preview) {
        caves.playedSeed = caves.currentSeed;
    }
    // The next cave is made while the run's summary shows, so the next Start finds it ready; Retry
    // still plays this one.
    const bool endScreen = state == GameState::Won || state == GameState::Lost;
    // The comparison with lastState draws one seed on arrival at the end screen. Without it a new
    // seed would come in each frame and abandon the cave begun the frame before.
    if (endScreen && state != caves.lastState && !preview && caves.choice == CaveChoice::New) {
        caves.wantedSeed = clockCaveSeed();
    }
    caves.lastState = state;
    dropAbandoned(caves, false);
    if (!app.levelReady) {
        return;
    }
    // A stale preparation is set aside first, so the last step can begin the right one in the same
    // frame. With 5 being prepared and 7 wanted, 5 is abandoned and 7 begins; if the wanted seed
    // is the current one again, nothing begins.
    if (caves.nextLoading.valid() && caves.preparingSeed != caves.wantedSeed) {
        abandonPrepared(caves);
    }
    if (caves.nextLoading.valid()) {
        if (!finished(caves.nextLoading)) {
            return;
        }
        // Outside the title a finished cave stays in nextLoading, so the world of the present run
        // is not replaced under it.
        if (state == GameState::Title && !preview) {
            takePrepared(app);
        } else {
            return;
        }
    }
    if (caves.wantedSeed != caves.currentSeed) {
        beginPreparing(app, caves.wantedSeed);
    }
}

void holdStartForCave(App& app) {
    CaveSwitch& caves = app.caveSwitch;
    InputState& input = app.inputState;
    // The first level too: on the real clock the title stays up while it loads.
    const bool inPlace = levelArrived(app) && caves.wantedSeed == caves.currentSeed;
    // The held Start is given back as if clicked in this frame, so the title's rules handle it as
    // usual.
    if (caves.startWaiting && inPlace) {
        caves.startWaiting = false;
        input.startClicked = true;
    }
    if (caves.startWaiting) {
        // Frames go on while the cave is made, so the line shows and the window answers.
        input.startClicked = false;
        app.idle.wake();
        return;
    }
    if (!input.startClicked || inPlace) {
        return;
    }
    std::cout << wantedCaveWords(caves).preparing << std::endl;
    // On the real clock the click is hidden from the title and remembered in startWaiting. At a
    // fixed step startClicked stays set, and the code below blocks until the cave is in, so the
    // Start counts in this same frame.
    if (!app.clock.isFixed()) {
        input.startClicked = false;
        caves.startWaiting = true;
        app.idle.wake();
        return;
    }
    // The first level is in place before another replaces it.
    if (!waitForLevel(app) || caves.wantedSeed == caves.currentSeed) {
        return;
    }
    if (caves.nextLoading.valid() && caves.preparingSeed != caves.wantedSeed) {
        abandonPrepared(caves);
    }
    if (!caves.nextLoading.valid()) {
        beginPreparing(app, caves.wantedSeed);
    }
    // Drawn before the wait, because no frame is shown while it blocks.
    showPreparingFrame(app, wantedCaveWords(caves).preparing);
    caves.nextLoading.wait();
    takePrepared(app);
}

bool caveButtonClick(App& app, GLFWwindow*, int button, bool press, bool byHand) {
    const bool right = button == GLFW_MOUSE_BUTTON_RIGHT;
    if (app.sessionState.gameState != GameState::Title || app.options.isOpen() ||
        (button != GLFW_MOUSE_BUTTON_LEFT && !right)) {
        return false;
    }
    const glm::dvec2 cursor = screenCursor(app.window);
    // Measured from the same label and place that drawCaveButton uses, so the clickable area
    // matches the drawn text.
    const TextBox box = caveButtonBox(app);
    if (!insideButton(cursor.x, cursor.y, box.x, box.y, box.width, box.height)) {
        return false;
    }
    // Ids apart from the screens' own buttons and the Options screen's.
    constexpr int stepOn = 20, stepBack = 21;
    const int screen = static_cast<int>(GameState::Title);
    const int target = right ? stepBack : stepOn;
    if (press) {
        app.buttonClicks.press(screen, target, glfwGetTime(), byHand);
    } else if (app.buttonClicks.release(screen, target, glfwGetTime()) == target) {
        // Steps only when release() gives back this button's id. Over the button, true is returned
        // even without a step.
        stepCaveChoice(app, target == stepOn);
    }
    return true;
}

TextBox caveButtonBox(App& app) {
    return caveButtonPlace(app, wantedCaveWords(app.caveSwitch).button).box;
}

// Stepping away from New and back draws another seed, so it gives a different cave.
void stepCaveChoice(App& app, bool forward) {
    const CaveChoice choice = app.caveSwitch.choice;
    choose(app, forward ? nextCaveChoice(choice) : previousCaveChoice(choice));
}

void drawCaveButton(App& app) {
    const CaveSwitch::Words& words = wantedCaveWords(app.caveSwitch);
    drawLine(app, words.button, caveButtonPlace(app, words.button), app.menuFocus.onExtra(caveExtra));
    if (app.caveSwitch.startWaiting) {
        drawPreparingLine(app, words.preparing);
    }
}

void drawCaveLine(App& app) {
    const GameState state = app.sessionState.gameState;
    // Names the cave in the world, not the wanted one, which on an end screen may already be the
    // next.
    const std::string name = caveName(app.caveSwitch.currentSeed);
    // The won screen's own line holds the top left; the pause screen's Options button the top right.
    const bool fromRight = state == GameState::Won || state == GameState::Lost;
    drawLine(app, name, cornerLine(app, name, fromRight, 0.0f), false);
}

void releaseCaveSwitch(App& app) {
    // Moving the current preparation to the abandoned list first lets one blocking pass cover it
    // and the older ones.
    abandonPrepared(app.caveSwitch);
    dropAbandoned(app.caveSwitch, true);
}
