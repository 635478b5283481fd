#pragma once

#include "world/session.h"

// The title, won, lost and pause screens show the same picture until something happens, so the
// frame loop waits for the window system's events instead of drawing that picture again and again.
// Pure: the window's callbacks say that something happened, each frame says what it shows, and the
// loop asks how long it may wait before the next frame.
class ScreenIdle {
public:
    // The longest wait: the frames that draw nothing still run the screens' sound timers, and a
    // stop signal is seen within it.
    static constexpr double longestWait = 0.1;
    // The window system posts no event for a gamepad: while one is connected a still screen looks
    // at it this often, so a press answers within a frame of a 60 Hz screen.
    static constexpr double padPollWait = 1.0 / 60.0;

    // Input, a resize, an uncovered window, a change of focus: the next frame draws.
    void wake() { woken = true; }
    // Each frame: whether a gamepad (a device, or a script's) is connected.
    void setPadConnected(bool connected) { padConnected = connected; }

    // Once per frame, before it draws: whether it draws. `still`: the frame shows a screen that
    // does not change by itself, and nothing needs every frame drawn (a script at a fixed step, a
    // demo, a video). A still screen is drawn when it first shows and when something woke it.
    bool beginFrame(GameState shown, bool still);

    // Before the next frame's events: how long the loop may wait for them, 0 to only poll them.
    // Waits only after a still frame with nothing woken since, never past `dueIn` seconds (when
    // the next thing is due: the title's preview, a script's event).
    double waitSeconds(double dueIn) const;

private:
    bool woken = false;
    bool padConnected = false;
    bool lastStill = false;
    bool anyShown = false;
    GameState lastShown = GameState::Title;
};
