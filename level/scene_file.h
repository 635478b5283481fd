#pragma once

#include "level/mesh_builder.h"

#include <glm/glm.hpp>

#include <string>
#include <vector>

// What one Collada file holds: named meshes (one node each) and point lights (one node each).
struct NamedMesh {
    std::string name;
    MeshData mesh;
};

struct SceneLight {
    std::string name;
    glm::vec3 position{0.0f};
    glm::vec3 color{1.0f};
    float reach = 10.0f; // metres; written as the constant attenuation
};

struct SceneFile {
    std::vector<NamedMesh> meshes;
    std::vector<SceneLight> lights;
};

// An 8-bit RGBA picture, row 0 first.
struct Image {
    int width = 0, height = 0;
    std::vector<unsigned char> pixels;

    Image() = default;
    Image(int width, int height)
        : width(width), height(height), pixels(static_cast<std::size_t>(width) * height * 4, 255) {}
    unsigned char* at(int x, int y) { return &pixels[(static_cast<std::size_t>(y) * width + x) * 4]; }
    const unsigned char* at(int x, int y) const {
        return &pixels[(static_cast<std::size_t>(y) * width + x) * 4];
    }
    void set(int x, int y, const glm::vec3& rgb, float alpha = 1.0f);
};
