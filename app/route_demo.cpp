/*
 * Turns a route's per-frame input into the text of a demo: only changes are written, each group of
 * them after a wait covering the frames since the last group. Each step's keys are compared with
 * those last written as held, through one table that also fixes the order of key events within a
 * frame. Keys still down at the end are released after the remaining frames have been waited out.
 */
#include "app/route_demo.h"

#include <cstdio>

namespace {

struct KeyFlag {
    const char* name;
    bool RouteInputStep::*held;
};

constexpr KeyFlag keyFlags[] = {{"W", &RouteInputStep::forward},  {"A", &RouteInputStep::left},
                                {"S", &RouteInputStep::backward}, {"D", &RouteInputStep::right},
                                {"SPACE", &RouteInputStep::jump}, {"E", &RouteInputStep::interact}};

} // namespace

std::string routeDemoText(const RouteTimeline& timeline, const std::string& title, std::uint32_t seed) {
    // One comment line whatever the title holds: a line break in it would start an event.
    std::string comment = title;
    for (char& c : comment) {
        if (c == '\n' || c == '\r') {
            c = ' ';
        }
    }
    std::string text =
        "# " + comment +
        "\n# Game seconds only, no clicks: any window size plays it; proven at frame steps of 1/60 "
        "and 1/20 s.\n";
    char line[64];
    if (seed != 0) {
        std::snprintf(line, sizeof line, "seed %u\n", static_cast<unsigned>(seed));
        text += line;
    }
    RouteInputStep held;
    std::size_t lastEvent = 0;
    for (std::size_t i = 0; i < timeline.steps.size(); ++i) {
        const RouteInputStep& step = timeline.steps[i];
        std::string events;
        for (const KeyFlag& key : keyFlags) {
            if (step.*key.held != held.*key.held) {
                events += std::string(step.*key.held ? "press " : "release ") + key.name + "\n";
            }
        }
        // A turn belongs to its own frame, so it is written whenever it is not zero instead of
        // being compared with `held`.
        if (step.turnPixels != 0) {
            std::snprintf(line, sizeof line, "mouse %d 0\n", static_cast<int>(step.turnPixels));
            events += line;
        }
        if (events.empty()) {
            continue;
        }
        // At 1/60 s a step, first events at step 30 give "wait 0.500000000"; events at step 0 need
        // no wait.
        if (i > lastEvent) {
            std::snprintf(line, sizeof line, "wait %.9f\n",
                          static_cast<double>(i - lastEvent) * timeline.stepSeconds);
            text += line;
        }
        text += events;
        // Steps without events never get here, which loses nothing: their keys equal `held`.
        held = step;
        lastEvent = i;
    }
    // The last frames run out before the door's frame ends the demo.
    if (timeline.steps.size() > lastEvent) {
        std::snprintf(line, sizeof line, "wait %.9f\n",
                      static_cast<double>(timeline.steps.size() - lastEvent) * timeline.stepSeconds);
        text += line;
    }
    for (const KeyFlag& key : keyFlags) {
        if (held.*key.held) {
            text += std::string("release ") + key.name + "\n";
        }
    }
    return text;
}
