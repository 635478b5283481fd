#include "level/cave_layout.h"

namespace {

Tunnel tunnel(const char* name, std::vector<glm::vec3> controls, float floorWidth = 5.5f,
              float clearHeight = 7.5f) {
    Tunnel t;
    t.name = name;
    t.controls = std::move(controls);
    t.floorWidth = floorWidth;
    t.clearHeight = clearHeight;
    return t;
}

} // namespace

// Ground plan (x east, z south; the player starts at the origin looking east):
//
//   entrance hall -> winding passage -> great hall -> down to the first key's hall (north-east)
//                         |                 |
//                    dead-end grotto        +-> crossroads -> dead-end grotto (north)
//                                                   |      \.
//                                                   v       +-> loop to the door hall
//                                   grotto <- second key's hall -> door hall -> door (east)
CavePlan makeCavePlan() {
    CavePlan plan;
    auto& chambers = plan.layout.chambers;
    chambers.push_back({"Entrance", {6.0f, 0.0f}, 0.0f, {10.0f, 8.5f}, 9.0f});
    chambers.push_back({"GreatHall", {42.0f, 6.0f}, 0.0f, {14.0f, 11.0f}, 13.0f});
    chambers.push_back({"KeyHallNorth", {60.0f, -34.0f}, -3.0f, {9.5f, 8.0f}, 10.0f});
    chambers.push_back({"Crossroads", {84.0f, 10.0f}, 0.0f, {9.0f, 9.0f}, 10.0f});
    chambers.push_back({"KeyHallSouth", {76.0f, 46.0f}, 1.5f, {10.0f, 8.5f}, 11.0f});
    chambers.push_back({"DoorHall", {116.0f, 40.0f}, 2.0f, {9.0f, 8.0f}, 10.0f});
    chambers.push_back({"GrottoWest", {18.0f, -22.0f}, 0.0f, {5.0f, 5.0f}, 7.0f});
    chambers.push_back({"GrottoNorth", {96.0f, -18.0f}, 0.0f, {6.0f, 5.0f}, 8.0f});
    chambers.push_back({"GrottoSouth", {56.0f, 58.0f}, 1.5f, {6.0f, 5.0f}, 8.0f});

    auto& tunnels = plan.layout.tunnels;
    // Wide and high at the bricked-up entrance, so its wall and torches show.
    tunnels.push_back(tunnel("EntranceStub", {{-1, 0, 0}, {-8, 0, 0}, {-14, 0, 0}}, 8.0f, 8.5f));
    tunnels.push_back(tunnel("Winding", {{10, 0, 0}, {17, 0, -3}, {25, 0, 1}, {31, 0, 6}, {36, 0, 6}}));
    tunnels.push_back(tunnel("ToGrottoWest", {{21, 0, -1}, {20, 0, -8}, {16, 0, -15}, {18, 0, -22}}));
    tunnels.push_back(tunnel(
        "Descent",
        {{46, 0, -3}, {50, 0, -10}, {49, -0.5f, -17}, {52, -1.5f, -23}, {56, -2.5f, -28}, {60, -3, -34}}));
    tunnels.push_back(
        tunnel("ToCrossroads", {{52, 0, 8}, {60, 0, 14}, {68, 0, 11}, {76, 0, 9}, {84, 0, 10}}));
    tunnels.push_back(tunnel("ToGrottoNorth", {{86, 0, 2}, {90, 0, -6}, {94, 0, -12}, {96, 0, -18}}));
    tunnels.push_back(
        tunnel("Rise", {{84, 0, 16}, {88, 0, 24}, {86, 0.5f, 31}, {81, 1, 38}, {76, 1.5f, 46}}));
    tunnels.push_back(
        tunnel("ToDoorHall", {{84, 1.5f, 48}, {93, 1.5f, 50}, {101, 1.75f, 46}, {108, 2, 42}, {116, 2, 40}}));
    tunnels.push_back(tunnel("ToGrottoSouth", {{70, 1.5f, 50}, {63, 1.5f, 55}, {56, 1.5f, 58}}));
    tunnels.push_back(tunnel("DoorPassage", {{120, 2, 40}, {127, 2, 40}, {135, 2, 40}}));
    tunnels.push_back(tunnel("Loop", {{90, 0, 12}, {100, 0.5f, 18}, {108, 1.25f, 26}, {114, 2, 34}}));

    plan.start = {0.0f, 0.0f};
    plan.portalX = -8.0f;
    plan.pedestal = {62.0f, -38.5f};
    plan.ledgeFrom = {76.0f, 46.0f};
    plan.ledgeHeading = 100.0f;
    plan.doorX = 130.0f;
    plan.doorZ = 40.0f;
    plan.spikeChambers = {0, 1, 2, 3, 4, 5, 7};
    plan.pillars = {{35.0f, 12.0f}, {49.0f, 11.0f}, {80.0f, 3.5f}};

    // By hand only where a torch tells a story: the start, the two keys, the door. The tool adds
    // more along the way wherever it would be too dark.
    plan.torches = {{{4, 2}, 90}, {{64, -36}, 0}, {{76, 46}, 100}, {{118, 37}, -90}, {{118, 43}, 90}};
    return plan;
}
