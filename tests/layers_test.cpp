// The code's layers: framework (files, GL wrappers) <- world (the simulation) <- level (the cave generator) <- render (draws the
// world) <- app (window, loop, settings). An include that runs back up a layer fails here, as does a
// window, GL or font header in the simulation.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace {

struct Layer {
    std::string folder;
    std::set<std::string> mayInclude;          // project folders
    std::vector<std::string> forbiddenHeaders; // prefixes of <...> includes
};

// Every `#include` line of a source file, as written between the quotes or brackets.
std::vector<std::string> includesOf(const std::filesystem::path& file) {
    std::vector<std::string> includes;
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        const auto start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line.compare(start, 8, "#include") != 0) {
            continue;
        }
        const auto open = line.find_first_of("\"<", start + 8);
        const auto close = line.find_first_of("\">", open + 1);
        if (open != std::string::npos && close != std::string::npos) {
            includes.push_back(line.substr(open, close - open + 1));
        } else {
            includes.push_back(line.substr(start + 8)); // a macro, such as FT_FREETYPE_H
        }
    }
    return includes;
}

std::vector<std::string> violations(const Layer& layer) {
    static const std::set<std::string> projectFolders = {"app", "audio", "framework", "level", "render", "world"};
    std::vector<std::string> found;
    const std::filesystem::path root = std::filesystem::path(PELLIX_SOURCE_DIR) / layer.folder;
    if (!std::filesystem::exists(root)) {
        return found;
    }
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        const std::string extension = entry.path().extension().string();
        if (!entry.is_regular_file() || (extension != ".h" && extension != ".cpp")) {
            continue;
        }
        for (const std::string& include : includesOf(entry.path())) {
            const std::string where =
                entry.path().lexically_relative(PELLIX_SOURCE_DIR).string() + ": " + include;
            if (include.front() == '"') {
                const std::string folder = include.substr(1, include.find('/') - 1);
                if (projectFolders.count(folder) && !layer.mayInclude.count(folder)) {
                    found.push_back(where);
                }
                continue;
            }
            for (const std::string& forbidden : layer.forbiddenHeaders) {
                if (include.find(forbidden) != std::string::npos) {
                    found.push_back(where);
                }
            }
        }
    }
    return found;
}

TEST(Layers, NoIncludeRunsBackUp) {
    const std::vector<std::string> noWindowGlOrFonts = {"<GL/", "<GLFW/", "<ft2build.h>", "FT_FREETYPE_H"};
    const Layer layers[] = {
        {"framework", {"framework"}, {}},
        {"world", {"world"}, noWindowGlOrFonts},
        {"level", {"framework", "world", "level"}, noWindowGlOrFonts},
        {"render", {"framework", "world", "level", "render"}, {}},
        {"audio", {"framework", "world", "audio"}, {"<GL/", "<GLFW/", "<ft2build.h>"}},
        {"app", {"framework", "world", "level", "render", "audio", "app"}, {}},
        {"tools", {"framework", "world", "level", "render", "audio"}, {}},
    };
    for (const Layer& layer : layers) {
        EXPECT_EQ(violations(layer), std::vector<std::string>{}) << layer.folder;
    }
}

// The check itself sees a back-arrow: a render file that reaches into the app.
TEST(Layers, TheCheckSeesABackArrow) {
    const Layer renderWithoutWorld{"render", {"framework", "render"}, {}};
    EXPECT_FALSE(violations(renderWithoutWorld).empty());
    const Layer renderWithoutGl{"render", {"framework", "world", "render"}, {"<GL/"}};
    EXPECT_FALSE(violations(renderWithoutGl).empty());
}

} // namespace
