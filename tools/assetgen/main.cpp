// assetgen: regenerates the game's meshes, textures and test route from a fixed seed.
//   assetgen OUT_DIR
//       writes OUT_DIR/assets/meshes/*.dae, OUT_DIR/assets/textures/*.dds and
//       OUT_DIR/tests/data/route*.txt (give it the repository root to refresh the committed files)
//   assetgen --preview ROOT X Y Z YAW PITCH OUT.png [WIDTH HEIGHT] [normals]
//       draws the level from the eye (X, Y, Z) looking along YAW and PITCH (degrees) as the game
//       does and writes a PNG; meshes from ROOT/assets/meshes. Needs a display (xvfb-run -a).
//       "normals" shows the surface normals instead of the lit picture.
//   assetgen --previews ROOT OUT_DIR
//       the four pictures of the README (start, first key, second key, door) into OUT_DIR.
//   assetgen --icons ROOT OUT_DIR
//       the game's icon in the hicolor sizes into OUT_DIR/hicolor (packaging/icons).
//   assetgen --levels FIRST COUNT
//       generates COUNT caves from seed FIRST on in memory and prints each stage's processor time.
//   assetgen --map SEED OUT.png
//       writes the minimap of the cave of SEED (the 512 x 512 picture the game shows) as a PNG.
#include "generate.h"
#include "image_files.h"
#include "level_times.h"
#include "preview.h"

#include "level/cave_build.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

int usage() {
    std::printf("Usage: assetgen OUT_DIR\n"
                "       assetgen --preview ROOT X Y Z YAW PITCH OUT.png [WIDTH HEIGHT] [normals]\n"
                "       assetgen --previews ROOT OUT_DIR\n"
                "       assetgen --icons ROOT OUT_DIR\n"
                "       assetgen --levels FIRST COUNT\n"
                "       assetgen --map SEED OUT.png\n");
    return 2;
}

bool readNumber(const char* text, float& value) {
    char* end = nullptr;
    value = std::strtof(text, &end);
    return end != text && *end == '\0';
}

int preview(int argc, char** argv) {
    PreviewView view;
    if (argc == 10 || argc == 12) {
        if (std::string(argv[argc - 1]) != "normals")
            return usage();
        view.showNormals = true;
        --argc;
    }
    if (argc != 9 && argc != 11)
        return usage();
    float numbers[5];
    for (int i = 0; i < 5; ++i)
        if (!readNumber(argv[3 + i], numbers[i]))
            return usage();
    view.eye = glm::vec3(numbers[0], numbers[1], numbers[2]);
    view.yaw = numbers[3];
    view.pitch = numbers[4];
    if (argc == 11) {
        view.width = std::atoi(argv[9]);
        view.height = std::atoi(argv[10]);
        if (view.width < 16 || view.height < 16 || view.width > 4096 || view.height > 4096)
            return usage();
    }
    std::string error;
    if (!renderPreview(argv[2], view, argv[8], error)) {
        std::printf("assetgen: %s\n", error.c_str());
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc >= 2 && std::string(argv[1]) == "--preview")
        return preview(argc, argv);
    if (argc >= 2 && std::string(argv[1]) == "--previews") {
        if (argc != 4)
            return usage();
        std::string error;
        if (!renderStandardPreviews(argv[2], argv[3], error)) {
            std::printf("assetgen: %s\n", error.c_str());
            return 1;
        }
        return 0;
    }
    if (argc >= 2 && std::string(argv[1]) == "--icons") {
        if (argc != 4)
            return usage();
        std::string error;
        if (!renderIcons(argv[2], argv[3], "org.orrindel.ToboltPellix", error)) {
            std::printf("assetgen: %s\n", error.c_str());
            return 1;
        }
        return 0;
    }
    if (argc >= 2 && std::string(argv[1]) == "--levels") {
        char* end = nullptr;
        unsigned long first = 0, count = 0;
        if (argc == 4) {
            first = std::strtoul(argv[2], &end, 10);
            if (*end == '\0')
                count = std::strtoul(argv[3], &end, 10);
        }
        if (argc != 4 || *end != '\0' || count == 0 || count > 100000 || first > 0xffffffffUL)
            return usage();
        return printLevelTimes(static_cast<std::uint32_t>(first), static_cast<std::uint32_t>(count));
    }
    if (argc >= 2 && std::string(argv[1]) == "--map") {
        char* end = nullptr;
        const unsigned long seed = argc == 4 ? std::strtoul(argv[2], &end, 10) : 0;
        if (argc != 4 || *end != '\0' || argv[2][0] == '-' || seed > 0xffffffffUL)
            return usage();
        std::string error;
        if (!writePng(generateLevelMap(static_cast<std::uint32_t>(seed)), argv[3], error)) {
            std::printf("assetgen: %s\n", error.c_str());
            return 1;
        }
        return 0;
    }
    if (argc != 2 || std::string(argv[1]).empty() || argv[1][0] == '-')
        return usage();
    std::string error;
    if (!generateAll(argv[1], true, error)) {
        std::printf("assetgen: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
