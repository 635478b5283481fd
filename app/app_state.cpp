#include "app/app_state.h"

int windowWidth = 2600;
int windowHeight = 1600;
InputState inputState;
SessionState sessionState;
RendererSettings rendererSettings;
