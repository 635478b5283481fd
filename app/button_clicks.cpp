/*
 * A press stores the screen and button it landed on, and a release acts only if both still match.
 * Each release that acts is remembered with its time, from which held decides whether to refuse a
 * Quit press.
 */
#include "app/button_clicks.h"

void ButtonClicks::press(int screen, int button, double now, bool byHand) {
    pressed = button != noButton && !(byHand && held(screen, button, now));
    pressedScreen = screen;
    pressedButton = button;
}

int ButtonClicks::release(int screen, int button, double now) {
    const bool acts = pressed && screen == pressedScreen && button == pressedButton;
    pressed = false;
    if (!acts) {
        return noButton;
    }
    actedScreen = screen;
    actedButton = button;
    actedAt = now;
    return button;
}

void ButtonClicks::holdQuitAfterMenu(int menu, int quit, int title) {
    menuButton = menu;
    quitButton = quit;
    titleScreen = title;
}

// With Menu acting at 10.0 s, a Quit press at 10.4 is held and one at 11.0 is not.
bool ButtonClicks::held(int screen, int button, double now) const {
    return quitButton != noButton && button == quitButton && screen == titleScreen &&
           actedButton == menuButton && actedScreen != screen && now - actedAt >= 0.0 &&
           now - actedAt < quitHoldSeconds;
}
