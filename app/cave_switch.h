#pragma once

#include "app/cave_choice.h"
#include "app/cave_source.h"
#include "render/text_metrics.h"
#include "world/session.h"

#include <cstdint>
#include <future>
#include <memory>
#include <string>
#include <vector>

struct App;
struct GLFWwindow;
struct World;

// The cave chosen on the title and the next one being made ready. A new cave is built into a world
// of its own on a thread while the current one stays playable; between runs, on the title, it takes
// the current world's place.
struct CaveSwitch {
    CaveSwitch() = default;
    CaveSwitch(const CaveSwitch&) = delete;
    CaveSwitch& operator=(const CaveSwitch&) = delete;

    CaveChoice choice = CaveChoice::Classic;
    std::uint32_t currentSeed = 0; // the cave in the world now
    std::uint32_t wantedSeed = 0;  // the cave the title's Start plays
    std::uint32_t playedSeed = 0;  // the cave the last run played: Same cave
    bool startWaiting = false;     // Start was pressed before the wanted cave was ready
    // What the title's button and its waiting line say of the wanted cave, made again only when the
    // choice or the cave changes: the title draws them every frame.
    struct Words {
        CaveChoice choice = CaveChoice::Classic;
        std::uint32_t seed = 0;
        bool made = false;
        std::string button;
        std::string preparing;
    };
    Words words;
    GameState lastState = GameState::Title;

    // The cave being prepared. The future goes first (its thread uses the world and the source).
    std::uint32_t preparingSeed = 0;
    std::unique_ptr<World> nextWorld;
    std::unique_ptr<CaveSource> nextSource;
    std::future<std::string> nextLoading;

    // Caves a newer choice replaced while they were being made: told to stop, and dropped once their
    // threads are done, so that the newer cave never waits for them.
    struct Abandoned {
        std::unique_ptr<World> world;
        std::unique_ptr<CaveSource> source;
        std::future<std::string> loading;
    };
    std::vector<Abandoned> abandoned;
};

// Once the settings are read: the `cave` line of [level] chooses the title's cave, unless the command
// line or a script named one. A line that is no cave gets a message and leaves the classic cave.
void chooseStartingCave(App& app, const std::string& caveLine, bool seedGiven);
// Each frame, before the state's own: notes the run's cave, asks for the next one on the won and lost
// screens when the choice is New cave, starts preparing the wanted cave and puts it in place on the title.
void serveCaveSwitch(App& app);
// On the title, before its rules see Start: a Start for a cave not yet ready waits for it while the
// title shows a line saying so (at a fixed step it waits at once, so a run plays the same on any machine).
void holdStartForCave(App& app);
// The cave button on the title, like the screens' buttons: a left click steps to the next choice, a
// right click back, once its press and release both landed on it. True when the press or release was
// the button's.
bool caveButtonClick(App& app, GLFWwindow* window, int button, bool press, bool byHand);
// Where the title's cave button is; the next choice (or with `forward` false the one before), as its
// left and right clicks step.
TextBox caveButtonBox(App& app);
void stepCaveChoice(App& app, bool forward);
// The title's cave button and its waiting line; the cave's name on the pause, won and lost screens.
void drawCaveButton(App& app);
void drawCaveLine(App& app);
// Before the game goes: a cave still being prepared is waited for and dropped.
void releaseCaveSwitch(App& app);
