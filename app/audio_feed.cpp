/*
 * Gathers what the sound needs from the world, the session and the frame's events into one
 * AudioFrame, and picks the torches out of the scene's lights. It only reads the game's state, and
 * the result is built anew on each call.
 */
#include "app/audio_feed.h"

#include "world/findable.h"
#include "world/level_objects.h"
#include "world/world.h"

namespace {

AudioScreen screenOf(GameState state) {
    switch (state) {
    case GameState::Playing:
        return AudioScreen::Playing;
    case GameState::Won:
        return AudioScreen::Won;
    case GameState::Lost:
        return AudioScreen::Lost;
    case GameState::Paused:
        return AudioScreen::Paused;
    case GameState::Title:
    case GameState::Quit:
        // Quit has no sound screen of its own and shares the title's.
        break;
    }
    return AudioScreen::Title;
}

} // namespace

AudioFrame audioFrame(GameState state, const World& world, const SessionState& session,
                      const WorldEvents& events, float dt, bool buttonClicked, bool caveLoaded) {
    AudioFrame frame;
    frame.screen = screenOf(state);
    const PlayerState& player = world.player;
    frame.listenerPosition = player.eye;
    frame.listenerFront = player.front;
    frame.listenerUp = player.up;
    // The lamp's place is worked out from the player alone, so it is available before the cave has
    // loaded.
    frame.lanternPosition = placeArm(player).lampPosition;
    // Until then the loading thread is still writing the cave.
    if (caveLoaded) {
        frame.keyPositions = {world.cave.key1Position, world.cave.key2Position};
        frame.keyChiming = chimingKeys(world, session);
    }
    frame.keyChimeHearing = keyChimeHearingDistance;
    frame.timeLeft = remainingTime(session);
    frame.timeLimit = session.timeLimit;
    frame.bobPhase = player.bobPhase;
    frame.moving = player.moving;
    frame.onGround = player.onGround;
    frame.tremorStarted = events.tremorStarted;
    frame.keyTaken = events.keyTaken;
    frame.doorOpened = events.doorOpened;
    frame.doorKnock = events.doorKnock;
    frame.jumped = events.jumped;
    frame.landed = events.landed;
    frame.buttonClicked = buttonClicked;
    frame.dt = dt;
    return frame;
}

std::vector<glm::vec3> torchPositions(const World& world) {
    std::vector<glm::vec3> torches;
    for (const PointLight& light : world.sceneLights) {
        // Lights are told apart by name, and the two lamp names must match whole: a light called
        // "Lamp2" would count as a torch.
        if (light.name != "Lamp" && light.name != "ArmLight" && !isKeyGlintLight(light.name.c_str())) {
            torches.push_back(light.position);
        }
    }
    return torches;
}
