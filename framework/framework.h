#pragma once

// Start-up of the general layer, once the window and its context exist: checks the context and
// the OpenGL entry points and makes the built-in fallback program current when no program is.
// Writes why and returns false when it cannot go on.
bool initFramework();

// Destroys the fallback program, if there is one (no program is current afterwards). Call it
// before the window library is terminated.
void releaseFramework();
