#pragma once

#include <INIReader.h>

#include <memory>
#include <string>

struct CommandLineOptions {
    bool runHeadless = false;
    bool initCameraGiven = false;
    bool initRendererGiven = false;
    bool filenameGiven = false;
    std::string filename;
    std::string initCamera;
    std::string initRenderer;
};

struct WindowSettings {
    int width = 2600;
    int height = 1600;
    int refreshRate = 60;
    bool fullscreen = false;
    std::string title = "Tobolt Pellix";
};

struct CameraSettings {
    float fov = 60.0f;
    float nearPlane = 0.1f;
    float farPlane = 100.0f;
    float yaw = 0.0f;
    float pitch = 0.0f;
};

// Five of these flags keep changing at run time through the keys (F1, F2, L, T, N).
struct RendererSettings {
    bool wireframe = false;
    bool backfaceCulling = false;
    bool drawNormals = false;
    bool drawTexcoords = false;
    bool depthTest = true;
    bool normalMapping = true;
};
