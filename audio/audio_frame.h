#pragma once

#include <glm/vec3.hpp>

#include <array>

// What the sound module hears of one frame. The game fills it from the session, the camera and the
// frame's events; the module never looks at the game's own records.
enum class AudioScreen { Title, Playing, Paused, Won, Lost };

struct AudioFrame {
    // The screen shown this frame; a change starts that screen's sounds (Paused holds them).
    AudioScreen screen = AudioScreen::Title;

    // The ears: the camera's eye and its axes (front and up need not be normalised).
    glm::vec3 listenerPosition{0.0f};
    glm::vec3 listenerFront{0.0f, 0.0f, -1.0f};
    glm::vec3 listenerUp{0.0f, 1.0f, 0.0f};
    // The lantern's flame in the player's hand, in world space.
    glm::vec3 lanternPosition{0.0f};

    // Each key not yet taken chimes softly from where it lies, while that cue is on; the chime
    // fades to nothing at keyChimeHearing metres.
    std::array<glm::vec3, 2> keyPositions{};
    std::array<bool, 2> keyChiming{};
    float keyChimeHearing = 22.0f;

    float timeLeft = 180.0f;  // seconds of the escape left (the heartbeat, the tremors' strength)
    float timeLimit = 180.0f; // seconds the escape lasts
    float bobPhase = 0.0f;    // the camera's walking bob, radians in [0, 2 pi); steps fall on it
    bool moving = false;      // walking keys held (the camera's isMoving)
    bool onGround = true;     // the body stands on something

    // Events, each true in the one frame it happens.
    bool tremorStarted = false; // a tremor's camera shake starts
    bool keyTaken = false;      // a key was picked up
    bool doorOpened = false;    // the door opens: the escape succeeded
    bool doorKnock = false;     // E at the door with too few keys
    bool jumped = false;        // a jump starts
    bool landed = false;        // the body touches the ground again after being in the air
    bool buttonClicked = false; // a click hit a button of a screen

    // Seconds since the last frame on every screen, as the game clock counts them: the door's creak
    // and the won screen's sting follow it.
    float dt = 0.0f;
};
