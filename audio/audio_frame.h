#pragma once

#include <glm/vec3.hpp>

// What the sound module hears of one frame. The game fills it from the session, the camera and the
// frame's events; the module never looks at the game's own records.
enum class AudioScreen { Title, Playing, Paused, Won, Lost };

struct AudioFrame {
    AudioScreen screen = AudioScreen::Title;

    // The ears: the camera's eye and its axes (front and up need not be normalised).
    glm::vec3 listenerPosition{0.0f};
    glm::vec3 listenerFront{0.0f, 0.0f, -1.0f};
    glm::vec3 listenerUp{0.0f, 1.0f, 0.0f};
    // The lantern's flame in the player's hand, in world space.
    glm::vec3 lanternPosition{0.0f};

    float timeLeft = 180.0f;  // seconds of the escape left
    float timeLimit = 180.0f; // seconds the escape lasts
    float bobPhase = 0.0f;    // the camera's walking bob, radians in [0, 2 pi)
    bool moving = false;      // walking keys held
    bool onGround = true;

    // Events of this frame, each true in one frame only.
    bool tremorStarted = false;
    bool keyTaken = false;
    bool doorOpened = false;
    bool doorKnock = false; // E at the door with too few keys
    bool jumped = false;
    bool landed = false;
    bool buttonClicked = false;

    float dt = 0.0f; // seconds since the last frame, as the game clock counts them
};
