#pragma once

#include "app/input_script.h"
#include "world/session.h"

#include <bitset>
#include <vector>

// The title screen's preview: after a while without input the shipped demo plays a run by itself,
// and any key or click of the player ends it. Pure: the frame loop feeds it the time, the state and
// the player's events, and turns its commands and the demo's actions into the game's.
class AttractMode {
public:
    // `idleSeconds` of 0 (or less) keeps it off; so does a demo without events.
    AttractMode(double idleSeconds = 0.0, std::vector<ScriptEvent> demo = {});

    enum class Command { None, StartDemo, StopDemo };

    // Once per frame with the player's time (see FrameClock::playerNow) and the state the frame
    // begins in. Starts the demo once the title screen has stood `idleSeconds` without input; stops
    // it at the player's key or click, at the demo's end or when its run left play (won, lost): the
    // run never counts as the player's.
    Command update(double now, GameState state);
    // When (on update's clock) the demo starts if nothing happens meanwhile: the frame loop does not
    // sleep past it. Infinity while the title is not counting.
    double demoDueAt() const;
    // What the demo does in this frame, while it plays (the actions are cleared first).
    void advanceDemo(double now, std::vector<ScriptAction>& actions);

    bool enabled() const { return idleSeconds > 0.0 && hasDemo; }
    bool playing() const { return phase == Phase::Playing; }

    // The player's events, before they reach the game. False: the event is swallowed. While the demo
    // plays every key event is, and a press (or a click) ends the demo; the release of a key pressed
    // then is swallowed too, so the key that ends the demo does nothing else.
    bool passKey(int key, int action);
    bool passClick();
    // A stick or the d-pad of the pad moved: it ends the demo as a click does (a pad, unlike the mouse,
    // is not nudged by accident), and on the title it starts the idle time again.
    void passStick() { passClick(); }
    // Anything else the player did on the title screen (the pointer moved).
    void noteActivity() { activity = true; }

private:
    enum class Phase { Waiting, Playing };

    double idleSeconds;
    bool hasDemo;
    ScriptPlayer demo;
    Phase phase = Phase::Waiting;
    bool clockStarted = false;
    bool counting = false; // the last update saw the title waiting
    double idleSince = 0.0;
    bool activity = false;
    bool stopRequested = false;
    // Keys pressed while the demo played whose release is still to come.
    std::bitset<512> swallowedKeys;
};
