/*
 * Defines the process-wide records, the window starting at its default size.
 */
#include "app/app_state.h"

#include "render/camera.h"

int windowWidth = defaultWindowWidth;
int windowHeight = defaultWindowHeight;
InputState inputState;
SessionState sessionState;
RendererSettings rendererSettings;
