#pragma once

#include <cstdint>

enum class GameState : std::int32_t { Title = 0, Playing = 1, Won = 2, Lost = 3, Quit = 4 };

struct SessionState {
    GameState gameState = GameState::Title;
    float timeLimit = 180.0f;
    float elapsedTime = 0.0f;
    std::int32_t keyCount = 0;
    bool key1Collected = false;
    bool key2Collected = false;
    bool nearDoor = false;
    bool nearKey1 = false;
    bool nearKey2 = false;
    float tremorTimer = 0.0f;
    bool tremorActive = false;
};
