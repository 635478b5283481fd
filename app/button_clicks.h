#pragma once

// What makes a click on a screen's button count. A button acts once the press and the release both
// landed on it while the same screen was shown: a release after the screen changed, or a press that
// began on another button or on no button, does nothing. The second click of a double click on Menu
// lands on the title, where Quit sits in Menu's place; a Quit pressed within a second of the Menu that
// led there is taken for that second click. Pure: the window's callbacks hand it where the pointer is.
class ButtonClicks {
public:
    // No button under the pointer.
    static constexpr int noButton = -1;
    // How long after a Menu a Quit on the screen it led to is held back.
    static constexpr double quitHoldSeconds = 1.0;

    // With the ids of holdQuitAfterMenu, or none.
    explicit ButtonClicks(int menuButton = noButton, int quitButton = noButton, int titleScreen = 0)
        : menuButton(menuButton), quitButton(quitButton), titleScreen(titleScreen) {}

    // `screen` names what is shown (any id that changes with the screen), `button` what is under the
    // pointer; `now` in seconds on any steady clock. Only a hand's press (not a script's) is held back.
    void press(int screen, int button, double now, bool byHand = true);
    // The button to act on, or noButton. The press is used up either way.
    int release(int screen, int button, double now);

    // The ids of the screens' Menu and the title's Quit, for the hold above; noButton turns it off.
    void holdQuitAfterMenu(int menuButton, int quitButton, int titleScreen);

    // The window height the last press was flipped with (the window system counts from the top):
    // its release flips the same, so that both land on one button.
    int pressHeight = 0;

private:
    bool held(int screen, int button, double now) const;

    int pressedScreen = 0;
    int pressedButton = noButton;
    bool pressed = false;
    // The last button that acted, where and when.
    int actedScreen = 0;
    int actedButton = noButton;
    double actedAt = 0.0;
    int menuButton = noButton;
    int quitButton = noButton;
    int titleScreen = 0;
};
