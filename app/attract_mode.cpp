/*
 * Runs the title screen's demo as a two-phase machine. passKey and passClick only set flags; the
 * next update reads them and returns one command, which the caller has to carry out. advanceDemo
 * yields the script's actions while the phase is Playing, and swallowedKeys carries held keys over
 * the end of a demo.
 */
#include "app/attract_mode.h"

#include <GLFW/glfw3.h>

#include <limits>

AttractMode::AttractMode(double idleSeconds, std::vector<ScriptEvent> events)
    : idleSeconds(idleSeconds), hasDemo(!events.empty()), demo(std::move(events)) {}

AttractMode::Command AttractMode::update(double now, GameState state) {
    counting = false;
    if (!enabled()) {
        return Command::None;
    }
    if (phase == Phase::Playing) {
        // After StartDemo the game must be in play by the next update, or this state test ends the
        // demo at once.
        if (stopRequested || demo.finished() || state != GameState::Playing) {
            phase = Phase::Waiting;
            stopRequested = false;
            activity = false;
            idleSince = now;
            return Command::StopDemo;
        }
        return Command::None;
    }
    // The idle time counts on the title screen only, from the moment it shows.
    if (!clockStarted || activity || state != GameState::Title) {
        clockStarted = true;
        activity = false;
        idleSince = now;
        counting = state == GameState::Title;
        return Command::None;
    }
    // With idleSeconds 30 and idleSince 100, the demo starts at the first update from 130 on.
    if (now - idleSince >= idleSeconds) {
        phase = Phase::Playing;
        demo.restart();
        return Command::StartDemo;
    }
    counting = true;
    return Command::None;
}

double AttractMode::demoDueAt() const {
    return counting ? idleSince + idleSeconds : std::numeric_limits<double>::infinity();
}

void AttractMode::advanceDemo(double now, std::vector<ScriptAction>& actions) {
    if (phase != Phase::Playing) {
        actions.clear();
        return;
    }
    demo.advance(now, actions);
}

bool AttractMode::passKey(int key, int action) {
    // GLFW reports an unknown key as -1, which must not index the bitset.
    const bool tracked = key >= 0 && static_cast<std::size_t>(key) < swallowedKeys.size();
    if (phase == Phase::Playing) {
        if (action == GLFW_PRESS) {
            stopRequested = true;
        }
        // A release during the demo clears its bit, so only keys still held when it ends stay
        // marked.
        if (tracked && action != GLFW_REPEAT) {
            swallowedKeys.set(static_cast<std::size_t>(key), action == GLFW_PRESS);
        }
        return false;
    }
    if (tracked && swallowedKeys.test(static_cast<std::size_t>(key))) {
        if (action == GLFW_RELEASE) {
            swallowedKeys.reset(static_cast<std::size_t>(key));
        }
        return false;
    }
    if (action == GLFW_PRESS) {
        activity = true;
    }
    return true;
}

bool AttractMode::passClick() {
    if (phase == Phase::Playing) {
        stopRequested = true;
        return false;
    }
    activity = true;
    return true;
}
