#pragma once

#include "app/input.h"
#include "app/settings.h"
#include "world/session.h"

// The process-wide records of the game. Only the main thread touches them (callbacks run inside
// glfwPollEvents), so they need no locks. Pure logic takes them by reference instead of reading
// these directly, so it can be tested without a window.
extern int windowWidth;
extern int windowHeight;
extern InputState inputState;
extern SessionState sessionState;
extern RendererSettings rendererSettings;
