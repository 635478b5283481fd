#include "pictures.h"

#include "level/noise.h"

#include <algorithm>
#include <cmath>

namespace {

// Smooth value noise that repeats every `period` units, so pictures tile without seams.
float tiledNoise(float x, float y, int period, std::uint32_t seed) {
    const float fx = std::floor(x), fy = std::floor(y);
    const int ix = static_cast<int>(fx), iy = static_cast<int>(fy);
    const float tx = x - fx, ty = y - fy;
    const float sx = tx * tx * (3.0f - 2.0f * tx), sy = ty * ty * (3.0f - 2.0f * ty);
    // Corners wrap to 0 .. period - 1, which is what makes the noise tile. The remainder is taken
    // twice because % keeps the sign: with period 8, corner -1 becomes (-1 + 8) % 8 = 7, and
    // corner 8 becomes 0.
    const auto corner = [&](int cx, int cy) {
        const auto wx = static_cast<std::uint32_t>(((cx % period) + period) % period);
        const auto wy = static_cast<std::uint32_t>(((cy % period) + period) % period);
        // The added 1 keeps corner (0, 0) from hashing a zero key, which mixBits would leave at
        // zero.
        return hashUnit(seed ^ mixBits(wx * 7919U + wy * 104729U + 1U));
    };
    const float a = corner(ix, iy), b = corner(ix + 1, iy), c = corner(ix, iy + 1),
                d = corner(ix + 1, iy + 1);
    return (a + (b - a) * sx) + ((c + (d - c) * sx) - (a + (b - a) * sx)) * sy;
}

// A few octaves of tiled noise over [0, 1) x [0, 1), about [0, 1].
float tiledFractal(float u, float v, int basePeriod, int octaves, std::uint32_t seed) {
    // The sum is divided by the total amplitude to stay within [0, 1]; three octaves add up to 0.5
    // + 0.25 + 0.125 = 0.875. At least one octave is needed, or the division is 0 / 0.
    float sum = 0.0f, amplitude = 0.5f, total = 0.0f;
    int period = basePeriod;
    for (int i = 0; i < octaves; ++i) {
        sum += amplitude * tiledNoise(u * static_cast<float>(period), v * static_cast<float>(period), period,
                                      seed + static_cast<std::uint32_t>(i) * 31U);
        total += amplitude;
        amplitude *= 0.5f;
        // Scale and period double together and stay whole numbers, so every octave still fits the
        // picture exactly and tiles.
        period *= 2;
    }
    return sum / total;
}

// Rises from 0 at a to 1 at b with a flat slope at both ends. The two limits must differ, since
// their difference is the divisor.
float smoothStep(float a, float b, float x) {
    const float t = std::clamp((x - a) / (b - a), 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

glm::vec3 mix(const glm::vec3& a, const glm::vec3& b, float t) {
    return a + (b - a) * t;
}

// Where a point of the brick picture falls: its brick (course, index) and the distance to the
// nearest mortar line, in brick heights.
struct BrickCell {
    int course, index;
    float edge;
};

// For u = 0.1, v = 0.2: cy = 1.6 gives course 1, which is odd and shifted by half a brick, so cx =
// 0.4 + 0.5 = 0.9 and the index is 0. The vertical distance is 0.4 and the horizontal one 0.1 * 2
// = 0.2, so edge = 0.2.
BrickCell brickAt(float u, float v) {
    using namespace brickPattern;
    const float cy = v * courses;
    const int course = static_cast<int>(std::floor(cy));
    // The half-brick shift of odd courses makes the running bond. The number of courses must stay
    // even, or two courses with the same shift would meet where the picture repeats.
    const float shift = (course % 2) ? 0.5f : 0.0f;
    const float cx = u * bricksPerCourse + shift;
    const int index = static_cast<int>(std::floor(cx));
    const float fy = cy - static_cast<float>(course), fx = cx - static_cast<float>(index);
    // Bricks are twice as long as high: measure the horizontal distance in brick heights too.
    const float edge = std::min(std::min(fy, 1.0f - fy), std::min(fx, 1.0f - fx) * 2.0f);
    // In a shifted course the last brick is cut by the right border: at u = 0.95, cx = 4.3 and
    // index 4 wraps to 0. That is the brick at the left border, so both halves get the same tone.
    return {course, ((index % bricksPerCourse) + bricksPerCourse) % bricksPerCourse, edge};
}

// A course is 64 of the 512 pixel rows, so this is about 4.5 pixels on each side of a mortar line.
const float mortarHalf = 0.07f; // half the mortar joint, in brick heights

float brickHeight(float u, float v, std::uint32_t seed) {
    const BrickCell cell = brickAt(u, v);
    // The bevel climbs from 0 at the joint to 1 at 0.19 brick heights from the mortar line. It
    // also scales the pits, so the brick's rim stays smooth and only its face is pitted.
    const float bevel = smoothStep(mortarHalf, mortarHalf + 0.12f, cell.edge);
    const float pits = tiledFractal(u, v, 16, 3, seed + 7U);
    const float brick = 0.75f + 0.25f * bevel - 0.12f * pits * bevel;
    const float mortar = 0.15f + 0.1f * tiledFractal(u, v, 32, 2, seed + 11U);
    // Mortar lies between 0.15 and 0.25 and the brick's rim at 0.75, so the height jumps at the
    // joint and the normal map shows a clear edge there.
    return cell.edge < mortarHalf ? mortar : std::max(brick, mortar);
}

} // namespace

Image paintBrick(std::uint32_t seed) {
    Image image(512, 512);
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(image.width);
            const float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(image.height);
            const BrickCell cell = brickAt(u, v);
            // The index is below 4, so course * 17 + index differs for each brick and all pixels
            // of one brick share a tone.
            const float tone =
                hashUnit(seed ^ mixBits(static_cast<std::uint32_t>(cell.course * 17 + cell.index)));
            glm::vec3 colour = mix(glm::vec3(0.34f, 0.17f, 0.11f), glm::vec3(0.52f, 0.3f, 0.2f), tone);
            // A second key, independent of the tone, picks about one brick in five.
            if (hashUnit(seed + 3U + static_cast<std::uint32_t>(cell.course * 31 + cell.index * 5)) > 0.8f)
                colour = mix(colour, glm::vec3(0.25f, 0.2f, 0.17f), 0.5f); // an overfired dark brick
            const float grime = tiledFractal(u, v, 8, 4, seed + 19U);
            const float speckle = tiledFractal(u, v, 64, 2, seed + 23U);
            colour *= 0.75f + 0.35f * grime;
            colour *= 0.9f + 0.2f * speckle;
            const glm::vec3 mortar = glm::vec3(0.36f, 0.33f, 0.28f) * (0.8f + 0.3f * speckle);
            // Is 1 in the mortar and 0 on the brick, blending between 0.05 and 0.09 brick heights
            // so the joint's edge isn't jagged.
            const float joint = 1.0f - smoothStep(mortarHalf - 0.02f, mortarHalf + 0.02f, cell.edge);
            image.set(x, y, mix(colour, mortar, joint));
        }
    }
    return image;
}

// Works in two passes, because each normal needs the heights of its four neighbours: first the
// whole height field, then the slopes from central differences.
Image paintBrickNormals(std::uint32_t seed) {
    const int size = 512;
    std::vector<float> height(static_cast<std::size_t>(size) * size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            height[static_cast<std::size_t>(y) * size + x] = brickHeight(
                (static_cast<float>(x) + 0.5f) / size, (static_cast<float>(y) + 0.5f) / size, seed);
    Image image(size, size);
    const float strength = 6.0f; // height units per pixel step turned into slope
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const auto h = [&](int sx, int sy) {
                // Neighbours wrap round the borders, column -1 reading column 511, so the normals
                // tile like the colours.
                return height[static_cast<std::size_t>((sy + size) % size) * size +
                              static_cast<std::size_t>((sx + size) % size)];
            };
            // x runs along u (the tangent), rows along v (the bitangent).
            const float du = (h(x + 1, y) - h(x - 1, y)) * 0.5f * strength;
            const float dv = (h(x, y + 1) - h(x, y - 1)) * 0.5f * strength;
            // The normal leans away from rising ground. If the right neighbour is 0.1 higher than
            // the left one, du = 0.1 * 0.5 * 6 = 0.3 and the normal is about (-0.29, 0, 0.96).
            const glm::vec3 n = glm::normalize(glm::vec3(-du, -dv, 1.0f));
            // Packs components from [-1, 1] into [0, 1], so that normal is stored as about (0.36,
            // 0.5, 0.98).
            image.set(x, y, n * 0.5f + glm::vec3(0.5f));
        }
    }
    return image;
}

Image paintFlatNormal() {
    Image image(16, 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            unsigned char* p = image.at(x, y);
            // The bytes nearest to the packed normal (0, 0, 1), which points straight out of the
            // surface: 0 becomes 0.5 and so 128, and 1 becomes 255.
            p[0] = 128;
            p[1] = 128;
            p[2] = 255;
            p[3] = 255;
        }
    return image;
}

namespace {

glm::vec3 woodColour(float u, float v, std::uint32_t seed, float plankTone) {
    // Growth rings seen from the side: stretched along the grain (v), bent by noise.
    const float warp = tiledFractal(u, v, 4, 3, seed) * 6.0f;
    // The sine repeats every 2 units, so 40 units make 20 whole rings across u and the pattern
    // meets itself at the border. The warp of up to 6 units can push a ring sideways by as much as
    // three ring widths.
    const float rings = 0.5f + 0.5f * std::sin((u * 40.0f + warp) * 3.14159f);
    const float fibre = tiledFractal(u * 1.0f, v, 64, 2, seed + 5U);
    glm::vec3 colour =
        mix(glm::vec3(0.36f, 0.22f, 0.12f), glm::vec3(0.55f, 0.37f, 0.2f), rings * 0.6f + 0.4f * plankTone);
    return colour * (0.85f + 0.25f * fibre);
}

} // namespace

Image paintWood(std::uint32_t seed) {
    Image image(256, 256);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            const float u = (static_cast<float>(x) + 0.5f) / 256.0f,
                        v = (static_cast<float>(y) + 0.5f) / 256.0f;
            // Pixel centres keep u below 1, so the plank is 0 to 3; u = 0.3 gives 1.2 and plank 1.
            const int plank = static_cast<int>(u * 4.0f);
            const float tone = hashUnit(seed + static_cast<std::uint32_t>(plank));
            glm::vec3 colour = woodColour(u, v, seed, tone);
            // Distance to the nearest plank boundary in plank widths. Rounding also counts 0 and 4
            // as boundaries, so there is a seam at the picture's border as well.
            const float seam = std::fabs(u * 4.0f - std::round(u * 4.0f));
            colour *= 0.45f + 0.55f * smoothStep(0.0f, 0.03f, seam);
            image.set(x, y, colour);
        }
    return image;
}

Image paintCrate(std::uint32_t seed) {
    Image image(256, 256);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            const float u = (static_cast<float>(x) + 0.5f) / 256.0f,
                        v = (static_cast<float>(y) + 0.5f) / 256.0f;
            const float border = std::min(std::min(u, 1.0f - u), std::min(v, 1.0f - v));
            // Perpendicular distance to the diagonal u = v, which is |u - v| divided by the square
            // root of 2. At (0.5, 0.4) it is 0.0707, just outside the brace.
            const float brace = std::fabs(u - v) * 0.7071f;
            glm::vec3 colour;
            if (border < 0.11f || brace < 0.07f) {
                colour = woodColour(v, u, seed + 9U, 0.8f) * 0.8f; // frame and brace, grain across
                // Darkens a thin line at the inner edge of the frame, which sets it off from the
                // planks and the brace.
                if (border < 0.11f && border > 0.095f)
                    colour *= 0.5f;
            } else {
                const int plank = static_cast<int>(v * 5.0f);
                // Swapping u and v turns the grain along u, the direction in which these five
                // planks run.
                colour = woodColour(v, u, seed, hashUnit(seed + 40U + static_cast<std::uint32_t>(plank)));
                const float seam = std::fabs(v * 5.0f - std::round(v * 5.0f));
                colour *= 0.5f + 0.5f * smoothStep(0.0f, 0.04f, seam);
            }
            // Nail heads at the frame corners.
            for (const float cu : {0.055f, 0.945f})
                for (const float cv : {0.055f, 0.945f})
                    if (glm::length(glm::vec2(u - cu, v - cv)) < 0.018f)
                        colour = glm::vec3(0.3f, 0.3f, 0.32f);
            image.set(x, y, colour);
        }
    return image;
}

namespace {

// Distance to a key outline drawn across the picture (bow on the left, bit on the right), in picture units.
float keyShape(const glm::vec2& p, int design) {
    // A signed distance: negative inside the key, positive outside. Parts are joined by taking the
    // smallest distance, so the start value only has to be larger than any distance that matters
    // near the outline.
    float d = 1.0f;
    const glm::vec2 bow(0.26f, 0.5f);
    if (design == 1) {
        // A ring is the distance to a circle less half its thickness; this one covers radii 0.095
        // to 0.165.
        d = std::fabs(glm::length(p - bow) - 0.13f) - 0.035f;
    } else {
        for (int i = 0; i < 3; ++i) {
            // Three small rings, a third of a turn apart, starting with the one straight up.
            const float a = 1.5707963f + 2.0943951f * static_cast<float>(i);
            d = std::min(
                d, std::fabs(glm::length(p - bow - 0.07f * glm::vec2(std::cos(a), std::sin(a))) - 0.06f) -
                       0.022f);
        }
    }
    // Shaft.
    const glm::vec2 q = p - glm::vec2(0.62f, 0.5f);
    // A box around q's origin: the larger of the two overshoots, negative only when the point is
    // within both half sizes.
    d = std::min(d, std::max(std::fabs(q.x) - 0.23f, std::fabs(q.y) - 0.028f));
    // Bit with teeth, hanging below the shaft's end.
    for (int i = 0; i < 3; ++i) {
        const float x = 0.71f + 0.055f * static_cast<float>(i);
        // Tooth depths are 0.16, 0.1, 0.16 for design 1 and 0.15, 0.12, 0.15 for any other, so the
        // two keys differ in the bit as well as in the bow.
        const float depth = (design == 1 ? (i == 1 ? 0.1f : 0.16f)
                                         : (i == 0 ? 0.15f : 0.09f + 0.03f * static_cast<float>(i)));
        // Centred half its depth below the shaft's middle line, so each tooth starts inside the
        // shaft and leaves no gap.
        const glm::vec2 r = p - glm::vec2(x, 0.5f - depth * 0.5f);
        d = std::min(d, std::max(std::fabs(r.x) - 0.022f, std::fabs(r.y) - depth * 0.5f));
    }
    return d;
}

} // namespace

Image paintKey(int design) {
    Image image(128, 128);
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x) {
            const glm::vec2 p((static_cast<float>(x) + 0.5f) / 128.0f,
                              (static_cast<float>(y) + 0.5f) / 128.0f);
            const float d = keyShape(p, design);
            const glm::vec3 velvet =
                design == 1 ? glm::vec3(0.28f, 0.05f, 0.07f) : glm::vec3(0.06f, 0.1f, 0.26f);
            glm::vec3 colour = velvet * (0.7f + 0.3f * (1.0f - glm::length(p - glm::vec2(0.5f))));
            // Blends over 0.008 picture units, about one pixel of 128, which smooths the outline.
            const float inside = 1.0f - smoothStep(-0.004f, 0.004f, d);
            // Gold shaded as if lit from the upper left.
            const float shade =
                std::clamp(0.75f + 0.25f * (p.y - p.x) - 6.0f * std::max(d + 0.02f, 0.0f), 0.3f, 1.0f);
            // The shade falls off within 0.02 of the outline, which makes the gold look rounded at
            // its edges.
            colour = mix(colour, glm::vec3(0.95f, 0.75f, 0.3f) * shade, inside);
            // The factor 1 - inside keeps the shadow off the gold; it fades out 0.03 away from the
            // key.
            colour = mix(colour, colour * 0.4f,
                         (1.0f - inside) * (1.0f - smoothStep(0.0f, 0.03f, d)) * 0.6f); // soft shadow
            image.set(x, y, colour);
        }
    return image;
}

Image paintLamp() {
    Image image(128, 128);
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x) {
            const glm::vec2 p((static_cast<float>(x) + 0.5f) / 128.0f,
                              (static_cast<float>(y) + 0.5f) / 128.0f);
            // Glass and frame are placed relative to this centre. Glow, glass and iron are painted
            // in that order, each replacing what lies under it.
            const glm::vec2 c(0.5f, 0.47f);
            // Warm glow round the glass on a dark wall.
            const float glow = std::exp(-8.0f * glm::dot(p - c, p - c));
            glm::vec3 colour = glm::vec3(0.05f, 0.04f, 0.035f) + glm::vec3(0.7f, 0.35f, 0.1f) * glow;
            const glm::vec2 q = glm::abs(p - c);
            if (q.x < 0.13f && q.y < 0.19f) {
                // Weighting the vertical distance by 0.4 makes the flame about 1.6 times as tall
                // as wide.
                const float flame =
                    std::exp(-60.0f * ((p.x - 0.5f) * (p.x - 0.5f) + 0.4f * (p.y - 0.44f) * (p.y - 0.44f)));
                colour = mix(glm::vec3(0.85f, 0.5f, 0.15f), glm::vec3(1.0f, 0.95f, 0.7f), flame);
            }
            // Iron frame: corner posts, base, cap and a ring on top.
            if ((q.x > 0.13f && q.x < 0.16f && q.y < 0.2f) ||
                (q.x < 0.18f && std::fabs(p.y - c.y + 0.21f) < 0.025f) ||
                (q.x < 0.18f - (p.y - c.y - 0.2f) && p.y > c.y + 0.19f && p.y < c.y + 0.28f) ||
                std::fabs(glm::length(p - glm::vec2(0.5f, 0.8f)) - 0.04f) < 0.01f)
                colour = glm::vec3(0.12f, 0.11f, 0.1f);
            // The frame's cap narrows as it rises: its half width shrinks from 0.18 at 0.2 above
            // the centre to 0.1 at 0.28.
            image.set(x, y, colour);
        }
    return image;
}

Image paintTiles(std::uint32_t seed) {
    Image image(256, 256);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            const float u = (static_cast<float>(x) + 0.5f) / 256.0f,
                        v = (static_cast<float>(y) + 0.5f) / 256.0f;
            const int tx = static_cast<int>(u * 4.0f), ty = static_cast<int>(v * 4.0f);
            const float fx = u * 4.0f - static_cast<float>(tx), fy = v * 4.0f - static_cast<float>(ty);
            const float edge = std::min(std::min(fx, 1.0f - fx), std::min(fy, 1.0f - fy));
            // With ty below 4, tx * 4 + ty numbers the sixteen tiles 0 to 15, one tone for each.
            const float tone = hashUnit(seed ^ mixBits(static_cast<std::uint32_t>(tx * 4 + ty)));
            glm::vec3 colour = mix(glm::vec3(0.45f, 0.43f, 0.4f), glm::vec3(0.62f, 0.58f, 0.5f), tone);
            colour *= 0.8f + 0.3f * tiledFractal(u, v, 16, 4, seed + 3U);
            // Within 0.015 tile widths of a tile's border, about one pixel, the colour is pure
            // grout; from 0.035 on it is pure tile.
            colour = mix(glm::vec3(0.2f, 0.19f, 0.17f), colour, smoothStep(0.015f, 0.035f, edge));
            image.set(x, y, colour);
        }
    return image;
}

Image paintToboltColours(std::uint32_t seed) {
    // Left half the sleeve's woollen weave, right half skin; a strip of lantern brass along the top.
    Image image(256, 256);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            const float u = (static_cast<float>(x) + 0.5f) / 256.0f,
                        v = (static_cast<float>(y) + 0.5f) / 256.0f;
            glm::vec3 colour;
            // Tested before the halves, so the strip runs across the full width.
            if (v > 0.85f) {
                colour = glm::vec3(0.6f, 0.45f, 0.2f) * (0.8f + 0.3f * tiledFractal(u, v, 8, 3, seed));
            } else if (u < 0.5f) {
                // A quarter turn per pixel gives 0.5, 1, 0.5, 0 and repeats every four pixels. It
                // counts pixels instead of using u, so the weave stays sharp and fits the 256
                // pixels exactly; another image size would change the number of threads.
                const float warp = 0.5f + 0.5f * std::sin(static_cast<float>(x) * 1.5708f);
                const float weft = 0.5f + 0.5f * std::sin(static_cast<float>(y) * 1.5708f);
                colour = glm::vec3(0.22f, 0.26f, 0.18f) * (0.75f + 0.15f * warp + 0.15f * weft) *
                         (0.85f + 0.3f * tiledFractal(u, v, 8, 3, seed + 1U));
            } else {
                colour =
                    glm::vec3(0.78f, 0.56f, 0.44f) * (0.9f + 0.15f * tiledFractal(u, v, 16, 3, seed + 2U));
            }
            image.set(x, y, colour);
        }
    return image;
}
