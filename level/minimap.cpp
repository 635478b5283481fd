#include "level/minimap.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

Image drawMap(const CaveField& field, const MapWindow& window) {
    const int size = mapPixels;
    Image map(size, size);
    std::vector<unsigned char> open(static_cast<std::size_t>(size) * size, 0);
    std::vector<float> floors(open.size(), 0.0f);
    CaveField::Column column;
    for (int j = 0; j < size; ++j)
        for (int i = 0; i < size; ++i) {
            const float x = window.minX + (static_cast<float>(i) + 0.5f) / size * window.size;
            const float z = window.minZ + (static_cast<float>(j) + 0.5f) / size * window.size;
            field.prepareColumn(x, z, column);
            if (field.columnShape(column, 0.0f) > 12.0f)
                continue;
            const float floorY = column.floorY;
            floors[static_cast<std::size_t>(j) * size + i] = floorY;
            // Open where a standing player's chest is in the air; just under the floor is always rock
            // (the field is never below the floor's own distance), so that needs no sample.
            open[static_cast<std::size_t>(j) * size + i] =
                field.columnDistance(column, floorY + 1.2f, 0.01f) < 0.0f;
        }
    for (int j = 0; j < size; ++j)
        for (int i = 0; i < size; ++i) {
            if (!open[static_cast<std::size_t>(j) * size + i]) {
                map.set(i, j, glm::vec3(0.16f, 0.11f, 0.07f), 0.0f); // the scene shows through
                continue;
            }
            // Distance to the nearest rock in pixels, up to a few: an inked wall line fading inwards.
            int nearest = 4;
            for (int dj = -3; dj <= 3; ++dj)
                for (int di = -3; di <= 3; ++di) {
                    const int a = i + di, b = j + dj;
                    const bool rock = a < 0 || b < 0 || a >= size || b >= size ||
                                      !open[static_cast<std::size_t>(b) * size + a];
                    if (rock)
                        nearest = std::min(nearest, std::max(std::abs(di), std::abs(dj)));
                }
            const float floorY = floors[static_cast<std::size_t>(j) * size + i];
            // Parchment, a shade darker the deeper the floor lies.
            glm::vec3 colour = glm::vec3(0.86f, 0.77f, 0.6f) * (0.93f + 0.025f * floorY);
            float alpha = 0.78f;
            if (nearest <= 1) {
                colour = glm::vec3(0.22f, 0.14f, 0.08f);
                alpha = 0.95f;
            } else if (nearest <= 3) {
                colour *= 0.8f + 0.06f * static_cast<float>(nearest);
            }
            map.set(i, j, colour, alpha);
        }
    return map;
}
