// Writes a chaos input script for the soak run (scripts/soak.sh): cycles of a wait on the title
// (long enough for the preview demo to start; a key ends it), a visit to Options that changes a few
// rows (clicked open, changed by a pad), Start, then either a random escape attempt (keys
// held and tapped, pauses, screenshots, mouse sweeps, waits) until the time runs out, or, every
// third cycle, the level's route walked to a won escape (a record kept); then Menu back to the title.
// Quit at the very end. The same seed always gives the same script.
//   chaos_script SEED WIDTH HEIGHT CYCLES

#include "render/options_view.h"
#include "render/ui_layout.h"
#include "support/route_script.h"
#include "support/screen_fonts.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <random>
#include <string>

namespace {

const std::array<const char*, 13> keys = {"W", "A", "S", "D",  "SPACE", "E",  "M",
                                          "L", "T", "N", "F1", "F2",    "F12"};

// Idle on the title: the preview starts after the window file's attract_idle_seconds and plays
// until a key ends it.
constexpr double titleWaitSeconds = 60.0;

// Slightly more than the run's 180 seconds, so every attempt ends on the lost screen.
constexpr double attemptSeconds = 185.0;

// Options, opened by a click on its button: a pad changes its first row, raises the render scale on
// the second and lowers it again, and B goes back to the title.
const char* const optionsVisit =
    "frames 2\npad connect\nframes 2\npad tap DPAD_RIGHT\nframes 2\npad tap DPAD_DOWN\n"
    "frames 2\npad tap DPAD_RIGHT\nframes 2\npad tap DPAD_LEFT\nframes 2\n"
    "pad tap B\nframes 2\npad disconnect\nframes 2\n";

// The middle of the title's Options button, as the game lays it out at the default text size.
WindowPoint optionsClick(int width, int height) {
    const float w = static_cast<float>(width);
    const float h = static_cast<float>(height);
    const TextBox box = optionsButton(screenFonts().standard, w, h, defaultTextScale, "Options").box;
    return {std::round(box.x + box.width * 0.5f), std::round(h - (box.y + box.height * 0.5f))};
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::cerr << "usage: chaos_script SEED WIDTH HEIGHT CYCLES" << std::endl;
        return 2;
    }
    std::mt19937 random(static_cast<std::uint32_t>(std::strtoul(argv[1], nullptr, 10)));
    const int width = std::atoi(argv[2]);
    const int height = std::atoi(argv[3]);
    const int cycles = std::atoi(argv[4]);
    if (width <= 0 || height <= 0 || cycles <= 0) {
        std::cerr << "WIDTH, HEIGHT and CYCLES must be above 0" << std::endl;
        return 2;
    }
    const ScreenClicks clicks = screenClicks(width, height);
    const WindowPoint options = optionsClick(width, height);
    const std::string escape = routeScript(levelRoute(), levelWalk(0.25));
    auto uniform = [&](double low, double high) {
        return std::uniform_real_distribution<double>(low, high)(random);
    };
    auto pick = [&](std::size_t count) { return static_cast<std::size_t>(random() % count); };

    std::cout << "# Chaos soak script, seed " << argv[1] << ", window " << width << " x " << height << "\n";
    for (int cycle = 0; cycle < cycles; ++cycle) {
        std::cout << "# cycle " << cycle + 1 << "\nwait " << titleWaitSeconds << "\ntap W\nframes 2\n"
                  << clickLine(options) << optionsVisit << clickLine(clicks.start) << "frames 2\n";
        if (cycle % 3 == 2) {
            // The won screen, then back to the title.
            std::cout << escape << "frames 8\n" << clickLine(clicks.menu) << "frames 2\n";
            continue;
        }
        std::array<bool, keys.size()> held{};
        for (double played = 0.0; played < attemptSeconds;) {
            switch (pick(6)) {
            case 0: { // hold or let go of a key
                const std::size_t key = pick(keys.size());
                std::cout << (held[key] ? "release " : "press ") << keys[key] << "\n";
                held[key] = !held[key];
                break;
            }
            case 1:
                std::cout << "tap " << keys[pick(keys.size())] << "\n";
                break;
            case 2:
                std::cout << "mouse " << static_cast<int>(uniform(-300, 300)) << " "
                          << static_cast<int>(uniform(-150, 150)) << "\n";
                break;
            case 3:
                std::cout << "frames " << 1 + pick(5) << "\n";
                break;
            case 4: // a pause, resumed; the run's clock stands still meanwhile
                std::cout << "tap P\nwait " << uniform(0.5, 3.0) << "\ntap P\nframes 1\n";
                break;
            default: {
                const double seconds = uniform(0.1, 3.0);
                std::cout << "wait " << seconds << "\n";
                played += seconds;
                break;
            }
            }
        }
        for (std::size_t key = 0; key < keys.size(); ++key) {
            if (held[key]) {
                std::cout << "release " << keys[key] << "\n";
            }
        }
        // The lost screen, then back to the title.
        std::cout << "frames 2\n" << clickLine(clicks.menu) << "frames 2\n";
    }
    std::cout << clickLine(clicks.quit) << "frames 2\n";
    return 0;
}
