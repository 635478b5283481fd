#pragma once

#include "app/options_screen.h"

#include <string>
#include <vector>

// Every change the Options screen hands out, as "section.key=value", in order.
inline std::vector<std::string> changesOf(OptionsScreen& screen) {
    std::vector<std::string> all;
    OptionChange change;
    while (screen.takeChange(change)) {
        all.push_back(std::string(change.section) + "." + change.key + "=" + change.value);
    }
    return all;
}
