#pragma once

// The renderer's switches. Five of them keep changing at run time through the keys (F1, F2, L, T, N).
struct RendererSettings {
    bool wireframe = false;
    bool backfaceCulling = false;
    bool drawNormals = false;
    bool drawTexcoords = false;
    bool depthTest = true;
    bool normalMapping = true;
};
