/*
 * Builds the level, the arm, the pictures and the sounds from fixed seeds and writes them below
 * one root folder. The output folders are made first, then the level is generated, and its parts
 * feed the meshes, the map picture and the two text files for the tests. A single success flag
 * runs through all the writes, so the first failure skips the rest and its message is the one
 * returned. Files written before a failure stay on disk.
 */
#include "generate.h"

#include "collada_export.h"
#include "image_files.h"
#include "level/cave_build.h"
#include "level/props.h"
#include "level/route.h"
#include "pictures.h"
#include "sounds.h"

#include <cstdio>
#include <filesystem>
#include <sstream>

namespace {

// The lantern lights the player's surroundings softly; the torches do the heavy lifting.
const glm::vec3 armLightColour(0.8f, 0.5f, 0.22f);
const float armLightReach = 7.0f;

// Three decimals keep the text files uniform. A tiny negative such as -0.0004 prints as "-0.000"
// and is turned into "0.000", so the sign of a rounded zero never shows up in a file.
std::string formatNumber(float value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", static_cast<double>(value));
    std::string result = text;
    return result == "-0.000" ? "0.000" : result;
}

std::string routeText(const LevelData& build) {
    std::ostringstream out;
    out << "# Walking route through the cave, written by the asset tool (tools/assetgen).\n"
        << "# One waypoint per line: <kind> <x> <y> <z>, in metres; y is the floor height under the point.\n"
        << "# Kinds: start (the player's start), walk (a turn of the way), key1, key2, door (from there the\n"
        << "# eye, 3.1 above the floor, is within reach of that object). Straight lines between waypoints "
           "keep\n"
        << "# at least 1 m from the walls.\n";
    // The time is the length divided by player::walkSpeed, so 90 m gives 30.0 s. The 3.0 in the
    // text is typed out and has to be changed together with that constant.
    char summary[160];
    std::snprintf(summary, sizeof summary, "# Length %.1f m: %.1f s at 3.0 m/s.\n",
                  static_cast<double>(build.routeLength),
                  static_cast<double>(build.routeLength / player::walkSpeed));
    out << summary;
    for (const RoutePoint& point : build.route)
        out << point.kind << ' ' << formatNumber(point.floor.x) << ' ' << formatNumber(point.floor.y) << ' '
            << formatNumber(point.floor.z) << '\n';
    return out.str();
}

std::string floorPointsText(const LevelData& build) {
    std::ostringstream out;
    out << "# Points spread over the cave's walkable floor, written by the asset tool (tools/assetgen).\n"
        << "# One per line: <x> <y> <z> in metres, y being the floor height; the player fits standing "
           "there.\n";
    for (const glm::vec3& p : build.floorPoints)
        out << formatNumber(p.x) << ' ' << formatNumber(p.y) << ' ' << formatNumber(p.z) << '\n';
    return out.str();
}

} // namespace

bool generateAll(const std::string& root, bool verbose, std::string& error) {
    namespace fs = std::filesystem;
    const fs::path base(root);
    std::error_code code;
    // Existing folders are no error for create_directories, so the tool can run again over the
    // same root. Doing this first makes an unusable root fail before the level is generated.
    for (const char* folder : {"assets/meshes", "assets/textures", "assets/sounds", "tests/data"}) {
        fs::create_directories(base / folder, code);
        if (code) {
            error = "Could not create " + (base / folder).string() + ": " + code.message();
            return false;
        }
    }
    const auto path = [&](const char* relative) { return (base / relative).string(); };

    GenerateOptions options;
    options.verbose = verbose;
    const LevelData build = generateLevel(shippedCaveSeed, options);
    SceneFile character;
    character.meshes.push_back({"Arm", makeArm()});
    character.lights.push_back({"ArmLight", armLampPoint(), armLightColour, armLightReach});

    struct Picture {
        const char* path;
        Image image;
        BlockFormat format;
    };
    const std::uint32_t seed = caveSeed;
    // The initialisers run here, so every picture is painted in memory before the first file is
    // written. The brick and its normals take the same seed, while the wood, crate, tiles and
    // tobolt pictures each add their own offset. The map alone uses DXT5, because DXT1 pictures
    // are made opaque when they are encoded.
    const Picture pictures[] = {
        {"assets/textures/brick.dds", paintBrick(seed), BlockFormat::Dxt1},
        {"assets/textures/brick_n.dds", paintBrickNormals(seed), BlockFormat::Dxt1},
        {"assets/textures/normal_up.dds", paintFlatNormal(), BlockFormat::Dxt1},
        {"assets/textures/cave_map_flipped.dds", build.map, BlockFormat::Dxt5},
        {"assets/textures/wood_texture.dds", paintWood(seed + 1U), BlockFormat::Dxt1},
        {"assets/textures/box.dds", paintCrate(seed + 2U), BlockFormat::Dxt1},
        {"assets/textures/key_1.dds", paintKey(1), BlockFormat::Dxt1},
        {"assets/textures/key_2.dds", paintKey(2), BlockFormat::Dxt1},
        {"assets/textures/lamp.dds", paintLamp(), BlockFormat::Dxt1},
        {"assets/textures/tiles_diffuse.dds", paintTiles(seed + 3U), BlockFormat::Dxt1},
        {"assets/textures/tobolt_basecolor.dds", paintToboltColours(seed + 4U), BlockFormat::Dxt1},
    };

    // The && chain stops at the first mesh that fails, so no later call can overwrite its message
    // in error.
    bool ok = writeCollada(build.cave, path("assets/meshes/cave_system_with_door.dae"), error) &&
              writeCollada(character, path("assets/meshes/tobolt.dae"), error) &&
              writeCollada(build.entrance, path("assets/meshes/entrance_1.dae"), error);
    for (const Picture& picture : pictures)
        ok = ok && writeDds(picture.image, picture.format, path(picture.path), error);
    ok = ok && writeText(routeText(build), path("tests/data/route.txt"), error) &&
         writeText(floorPointsText(build), path("tests/data/route_floor_points.txt"), error);
    // The index serves both as the Sound value and as the row in soundFiles, so the two must stay
    // in the same order. Once ok is false, makeSound is not called either.
    for (std::size_t i = 0; i < soundCount; ++i)
        ok = ok && writeSound(makeSound(static_cast<Sound>(i), seed), path(soundFiles[i].path), error);
    if (ok && verbose)
        std::printf("Wrote the meshes, %zu textures, %zu sounds and the route under %s\n",
                    sizeof pictures / sizeof pictures[0], soundCount, root.c_str());
    return ok;
}
