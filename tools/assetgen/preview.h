#pragma once

#include <glm/glm.hpp>

#include <string>

// One picture of the level as the game draws it: the three models with the game's programs,
// materials, lights, flames and arm, through the bloom, from an eye position and a view direction.
struct PreviewView {
    glm::vec3 eye{0.0f, 3.1f, 0.0f};
    float yaw = 0.0f;   // degrees, 0 looks along +x
    float pitch = 0.0f; // degrees
    int width = 960;
    int height = 600;
    bool walking = false;     // sway the arm as in mid-stride
    bool showNormals = false; // the renderer's normal view instead of the lit picture
};

// Renders under the window system (Xvfb will do) and writes an RGB PNG. The meshes come from
// `root`/assets/meshes; programs and textures from the game's asset search. False with a message
// when something fails.
bool renderPreview(const std::string& root, const PreviewView& view, const std::string& outPath,
                   std::string& error);

// The four pictures of the README: the start as the game opens, and each key and the door as the
// player sees them from their route waypoints (ROOT/tests/data/route.txt). Writes
// OUT_DIR/preview_start.png, preview_key1.png, preview_key2.png and preview_door.png.
bool renderStandardPreviews(const std::string& root, const std::string& outDir, std::string& error);

// The game's icon in the hicolor theme's sizes: the first key on its pedestal in the torchlight, drawn
// at 256 x 256 and halved down to 16 x 16. Writes OUT_DIR/hicolor/NxN/apps/NAME.png.
bool renderIcons(const std::string& root, const std::string& outDir, const std::string& name,
                 std::string& error);
