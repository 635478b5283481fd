// Prints the input-script click of each screen button in a window of the given size, one per line
// ("start click X Y"), for scripts/idle_cpu.sh.
//   screen_clicks WIDTH HEIGHT

#include "support/route_script.h"

#include <cstdlib>
#include <iostream>

int main(int argc, char** argv) {
    const int width = argc == 3 ? std::atoi(argv[1]) : 0;
    const int height = argc == 3 ? std::atoi(argv[2]) : 0;
    if (width <= 0 || height <= 0) {
        std::cerr << "usage: screen_clicks WIDTH HEIGHT (both above 0)" << std::endl;
        return 2;
    }
    const ScreenClicks clicks = screenClicks(width, height);
    std::cout << "start " << clickLine(clicks.start) << "resume " << clickLine(clicks.resume) << "menu "
              << clickLine(clicks.menu);
    return 0;
}
