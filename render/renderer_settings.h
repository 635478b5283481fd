#pragma once

#include "render/quality.h"

// Brightness: a factor on the composition's exposure; 1 leaves the picture as designed.
inline constexpr float minBrightness = 0.5f;
inline constexpr float maxBrightness = 2.0f;

// The renderer's switches. Five of them keep changing at run time through the keys (F1, F2, L, T, N).
struct RendererSettings {
    bool wireframe = false;
    bool backfaceCulling = false;
    bool drawNormals = false;
    bool drawTexcoords = false;
    bool depthTest = true;
    bool normalMapping = true;
    // What the picture costs: see Quality. Fast draws the scene at renderScale of the window; with
    // targetFps above 0 the scale follows the frame rate, up to renderScale: a large window on a
    // software renderer stays playable.
    Quality quality = Quality::Auto;
    float renderScale = 0.4f;
    int targetFps = 30;
    // A factor on the composition's exposure; 1 is the picture as designed.
    float brightness = 1.0f;
};
