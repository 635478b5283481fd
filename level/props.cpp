/*
 * Builds the cave's furnishings as meshes from boxes, cylinders, rings, lathed profiles and swept
 * tubes. Each builder starts an empty mesh, appends parts under a transform and returns it;
 * matrices multiply right to left, so the rightmost acts first. Many parts overlap or stand
 * slightly proud of each other to close joints and keep faces from coinciding, so check an
 * offset's neighbours before changing it. Seeded builders draw from one sequence in turn, so an
 * added draw changes what is built after it.
 */
#include "level/props.h"

#include "level/noise.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>

namespace {

const float quarterTurn = 1.5707963f;

glm::mat4 at(float x, float y, float z) {
    return glm::translate(glm::mat4(1.0f), glm::vec3(x, y, z));
}
glm::mat4 turn(float radians, const glm::vec3& axis) {
    return glm::rotate(glm::mat4(1.0f), radians, axis);
}
const glm::vec3 xAxis(1, 0, 0), yAxis(0, 1, 0), zAxis(0, 0, 1);

void addBox(MeshData& mesh, const glm::vec3& centre, const glm::vec3& size, Surface surface,
            const glm::mat4& frame = glm::mat4(1.0f)) {
    mesh.append(makeBox(size, surface), frame * glm::translate(glm::mat4(1.0f), centre));
}

// A cylinder from one point to another.
void addRod(MeshData& mesh, const glm::vec3& from, const glm::vec3& to, float radius, int segments,
            Surface surface) {
    // The cylinder starts at the origin and rises along +Y, so it is turned onto the line first
    // and then moved to `from`. The ends must differ, since their difference gives both length and
    // direction.
    const glm::vec3 along = to - from;
    mesh.append(makeCylinder(radius, glm::length(along), segments, surface),
                glm::translate(glm::mat4(1.0f), from) * alignYTo(along));
}

// Moves a mesh so its corner centroid sits at the origin.
void centre(MeshData& mesh) {
    const glm::vec3 c = mesh.cornerCentroid();
    for (auto& p : mesh.positions)
        p -= c;
}

} // namespace

MeshData makeKey(int design) {
    MeshData key; // built standing in the XY plane, shaft along +X, then laid flat
    const glm::mat4 intoXy = turn(quarterTurn, xAxis);
    if (design == 1) {
        key.append(makeTorus(0.13f, 0.03f, 32, 10, Surface::Gold), intoXy);
        addBox(key, {0.0f, 0.0f, 0.0f}, {0.22f, 0.03f, 0.03f}, Surface::Gold);
        addBox(key, {0.0f, 0.0f, 0.0f}, {0.03f, 0.22f, 0.03f}, Surface::Gold);
        key.append(makeEllipsoid(glm::vec3(0.045f), 12, 8, Surface::Gold));
    } else {
        // Three rings at 90, 210 and 330 degrees. Neighbouring centres lie 0.075 x 1.732 = 0.13
        // apart, less than twice the outer radius of 0.082, so the rings fuse into a clover.
        const float lobes[3] = {1.5707963f, 3.6651914f, 5.7595865f};
        for (const float angle : lobes)
            key.append(makeTorus(0.06f, 0.022f, 24, 8, Surface::Gold),
                       at(-0.02f + 0.075f * std::cos(angle), 0.075f * std::sin(angle), 0.0f) * intoXy);
        key.append(makeEllipsoid(glm::vec3(0.04f), 12, 8, Surface::Gold), at(-0.02f, 0.0f, 0.0f));
    }
    const glm::mat4 alongX = turn(-quarterTurn, zAxis); // a cylinder's +Y becomes +X
    key.append(makeCylinder(0.05f, 0.03f, 18, Surface::Gold), at(0.13f, 0.0f, 0.0f) * alongX);
    key.append(makeCylinder(0.045f, 0.025f, 18, Surface::Gold), at(0.2f, 0.0f, 0.0f) * alongX);
    key.append(makeCylinder(0.028f, 0.66f, 16, Surface::Gold), at(0.13f, 0.0f, 0.0f) * alongX);
    key.append(makeEllipsoid(glm::vec3(0.036f), 12, 8, Surface::Gold), at(0.8f, 0.0f, 0.0f));
    if (design == 1) {
        // Each tooth starts on the shaft's axis, y = 0, so its root is buried in the metal. The
        // three touch one another, and the shorter middle one forms the notch.
        addBox(key, {0.63f, -0.1f, 0.0f}, {0.05f, 0.2f, 0.035f}, Surface::Gold);
        addBox(key, {0.69f, -0.07f, 0.0f}, {0.07f, 0.14f, 0.035f}, Surface::Gold);
        addBox(key, {0.755f, -0.1f, 0.0f}, {0.06f, 0.2f, 0.035f}, Surface::Gold);
    } else {
        addBox(key, {0.66f, -0.075f, 0.0f}, {0.06f, 0.15f, 0.035f}, Surface::Gold);
        addBox(key, {0.74f, -0.055f, 0.0f}, {0.06f, 0.11f, 0.035f}, Surface::Gold);
        addBox(key, {0.7f, 0.055f, 0.0f}, {0.06f, 0.11f, 0.035f}, Surface::Gold);
    }
    // Big enough to catch the eye across a hall.
    MeshData flat;
    // The turn acts before the scale and swings the teeth from -Y to +Z, so the key lies in the XZ
    // plane. Scaling alike on each axis keeps the directions of the normals.
    flat.append(key, glm::scale(glm::mat4(1.0f), glm::vec3(keyScale)) * turn(-quarterTurn, xAxis));
    centre(flat);
    return flat;
}

MeshData makePedestal() {
    // A plinth, a waisted shaft and an overhanging top: turned stone, a shrine for the key.
    const float top = pedestalHeight;
    // Pairs of radius and height, from the foot up. The profile starts 0.2 below the floor so
    // uneven ground shows no gap, and ends at radius 0 to close the top. The shaft is fixed up to
    // 0.8 and the rest hangs from the top, so pedestalHeight must stay above 1.0 or the outline
    // folds back on itself.
    return makeLathe({{0.9f, -0.2f},
                      {0.9f, 0.12f},
                      {0.78f, 0.2f},
                      {0.62f, 0.3f},
                      {0.52f, 0.5f},
                      {0.5f, 0.8f},
                      {0.56f, top - 0.2f},
                      {0.72f, top - 0.12f},
                      {0.74f, top - 0.02f},
                      {0.7f, top},
                      {0.0f, top}},
                     20, Surface::Rock);
}

MeshData makeDoor() {
    MeshData door;
    const float width = 2.8f, height = 4.8f, bottom = 0.04f;
    const int planks = 5;
    for (int i = 0; i < planks; ++i) {
        const float x = -width * 0.5f + width * (static_cast<float>(i) + 0.5f) / planks;
        const float depth = 0.2f + 0.012f * static_cast<float>((i * 7) % 3);
        addBox(door, {x, bottom + height * 0.5f, 0.0f}, {width / planks - 0.012f, height, depth},
               Surface::Wood);
    }
    // Three iron straps with rivets, hinge knuckles on the left.
    for (const float y : {0.75f, 2.45f, 4.15f}) {
        addBox(door, {0.0f, bottom + y, 0.12f}, {width + 0.04f, 0.17f, 0.035f}, Surface::Iron);
        // Ten rivets from -1.26 to 1.26. The limit of 1.27 allows for rounding in the repeated
        // sum, which could otherwise drop the last one.
        for (float x = -1.26f; x <= 1.27f; x += 0.28f)
            addBox(door, {x, bottom + y, 0.145f}, {0.05f, 0.05f, 0.02f}, Surface::Iron);
        addRod(door, {-1.43f, bottom + y - 0.17f, 0.1f}, {-1.43f, bottom + y + 0.17f, 0.1f}, 0.055f, 12,
               Surface::Iron);
    }
    // Ring pull and two keyhole plates: the door needs both keys.
    addBox(door, {0.95f, bottom + 2.3f, 0.11f}, {0.2f, 0.24f, 0.025f}, Surface::Iron);
    // The ring's centre is 0.12 below the plate's, the same as its radius, so it seems to hang
    // from the plate's middle.
    door.append(makeTorus(0.12f, 0.02f, 24, 8, Surface::Iron),
                at(0.95f, bottom + 2.18f, 0.15f) * turn(quarterTurn, xAxis));
    for (const float y : {1.8f, 2.9f}) {
        addBox(door, {0.62f, bottom + y, 0.115f}, {0.13f, 0.22f, 0.025f}, Surface::Iron);
        door.append(makeEllipsoid(glm::vec3(0.025f, 0.025f, 0.01f), 8, 6, Surface::Glow),
                    at(0.62f, bottom + y + 0.03f, 0.13f));
    }
    // A barred window with the light beyond showing through.
    const float windowY = bottom + 3.55f;
    addBox(door, {0.0f, windowY, 0.104f}, {0.62f, 0.46f, 0.01f}, Surface::Glow);
    addBox(door, {0.0f, windowY + 0.26f, 0.12f}, {0.72f, 0.06f, 0.04f}, Surface::Iron);
    addBox(door, {0.0f, windowY - 0.26f, 0.12f}, {0.72f, 0.06f, 0.04f}, Surface::Iron);
    addBox(door, {-0.34f, windowY, 0.12f}, {0.06f, 0.46f, 0.04f}, Surface::Iron);
    addBox(door, {0.34f, windowY, 0.12f}, {0.06f, 0.46f, 0.04f}, Surface::Iron);
    for (const float x : {-0.18f, -0.06f, 0.06f, 0.18f})
        addRod(door, {x, windowY - 0.24f, 0.125f}, {x, windowY + 0.24f, 0.125f}, 0.018f, 8, Surface::Iron);
    return door;
}

MeshData makeDoorWall(std::uint32_t seed) {
    MeshData wall;
    // The posts' inner edges are at 1.65 - 0.2 = 1.45 and the leaf of makeDoor ends at 1.4, which
    // leaves a slit of 0.05 on each side. lintelTop is the top of the lintel box below, 5.1 +
    // 0.25, and must follow if that box moves.
    const float postX = 1.65f, postWidth = 0.4f, lintelTop = 5.35f;
    // Heavy timber frame.
    addBox(wall, {-postX, 2.625f, 0.0f}, {postWidth, 5.45f, 0.56f}, Surface::Wood);
    addBox(wall, {postX, 2.625f, 0.0f}, {postWidth, 5.45f, 0.56f}, Surface::Wood);
    addBox(wall, {0.0f, 5.1f, 0.0f}, {3.9f, 0.5f, 0.6f}, Surface::Wood);
    // The light beyond shows in the gaps around the leaf.
    addBox(wall, {0.0f, 2.45f, -0.14f}, {2.96f, 4.94f, 0.01f}, Surface::Glow);
    // Courses of rough stone blocks close the passage around the frame.
    Sequence random(seed);
    const float left = -6.5f, right = 6.5f, course = 0.55f, opening = postX + postWidth * 0.5f;
    // Ten courses are counted down from the lintel's top, 5.35 - 5.5 = -0.15, so a joint falls
    // level with the top of the frame and the next course can run across unbroken.
    for (float y0 = lintelTop - course * 10.0f; y0 < 10.5f; y0 += course) {
        // The margin of 0.01 absorbs rounding from the repeated addition; without it the course
        // starting at 5.35 could count as beside the frame and be split.
        const bool besideFrame = y0 < lintelTop - 0.01f;
        float x = left - random.range(0.0f, 0.6f);
        while (x < right) {
            const float length = random.range(0.7f, 1.3f);
            float x0 = x, x1 = x + length;
            // Moved on before any clipping, so `continue` still advances the row and the next
            // block starts at this one's full end.
            x = x1;
            if (besideFrame) {
                // The opening spans 3.7 and a block at most 1.3, so a block crosses at most one
                // edge: -2.4 to -1.4 is cut to end at -1.85, while -1.0 to 0.0 is dropped.
                if (x1 > -opening && x0 < opening) {
                    // Split around the frame.
                    if (x0 < -opening)
                        x1 = -opening;
                    else if (x1 > opening)
                        x0 = opening;
                    else
                        continue;
                }
            }
            const float depth = 0.5f + random.range(0.0f, 0.12f);
            const float lift = random.range(-0.02f, 0.02f);
            MeshData block = makeBox({x1 - x0 - 0.05f, course - 0.05f, depth}, Surface::Rock);
            // Half the depth is taken back, so block fronts are centred between z = 0 and 0.06
            // whatever their thickness; extra depth goes into the wall behind.
            const glm::mat4 place =
                at(0.5f * (x0 + x1), y0 + course * 0.5f + lift, -depth * 0.5f + random.range(0.0f, 0.06f)) *
                turn(random.range(-0.03f, 0.03f), zAxis) * turn(random.range(-0.04f, 0.04f), yAxis);
            wall.append(block, place);
        }
    }
    return wall;
}

MeshData makeTorchBracket() {
    // Kept plain: every torch of the cave repeats it.
    MeshData torch;
    addBox(torch, {0.0f, 0.0f, 0.02f}, {0.22f, 0.38f, 0.05f}, Surface::Iron);
    torch.append(makeTube({{0.0f, -0.1f, 0.04f}, {0.0f, -0.03f, 0.2f}, {0.0f, 0.06f, 0.33f}},
                          {0.024f, 0.022f, 0.02f}, 6, Surface::Iron, false));
    torch.append(makeTorus(0.062f, 0.016f, 10, 4, Surface::Iron), at(0.0f, 0.08f, 0.355f));
    addRod(torch, {0.0f, -0.26f, 0.3f}, {0.0f, 0.56f, 0.42f}, 0.038f, 7, Surface::Wood);
    torch.append(makeEllipsoid(glm::vec3(0.07f, 0.13f, 0.07f), 8, 5, Surface::Cloth),
                 at(0.0f, 0.58f, 0.425f));
    torch.append(makeEllipsoid(glm::vec3(0.058f, 0.05f, 0.058f), 8, 4, Surface::Glow),
                 at(0.0f, 0.69f, 0.428f));
    return torch;
}

// Just above the glowing tip, which ends at 0.69 + 0.05 = 0.74, in the bracket's own coordinates.
// Nothing ties the two together, so a change to the torch's head must be repeated here.
glm::vec3 torchFlameOffset() {
    return {0.0f, 0.8f, 0.43f};
}

// The point inside the lantern's glass from which makeArm places the lantern, hand and wrist. The
// lower sleeve has fixed points, so moving this stretches the sleeve instead of carrying the whole
// arm along.
glm::vec3 armLampPoint() {
    return {-0.2f, 2.6f, -1.4f};
}

MeshData makeArm() {
    MeshData arm;
    const glm::vec3 flame = armLampPoint();
    // Lantern: iron base, glowing glass round the flame, four bars, a cap with a ring, a short grip below.
    arm.append(makeCylinder(0.125f, 0.05f, 20, Surface::Iron), at(flame.x, flame.y - 0.23f, flame.z));
    arm.append(
        makeLathe(
            {{0.0f, -0.18f}, {0.085f, -0.18f}, {0.1f, -0.06f}, {0.1f, 0.06f}, {0.085f, 0.16f}, {0.0f, 0.16f}},
            20, Surface::Glow),
        at(flame.x, flame.y, flame.z));
    for (int i = 0; i < 4; ++i) {
        const float angle = 0.7853982f + quarterTurn * static_cast<float>(i);
        const glm::vec3 offset(0.112f * std::cos(angle), 0.0f, 0.112f * std::sin(angle));
        addRod(arm, flame + offset + glm::vec3(0, -0.19f, 0), flame + offset + glm::vec3(0, 0.17f, 0), 0.013f,
               6, Surface::Iron);
    }
    arm.append(makeLathe({{0.0f, 0.16f}, {0.135f, 0.16f}, {0.13f, 0.19f}, {0.05f, 0.28f}, {0.0f, 0.29f}}, 20,
                         Surface::Iron),
               at(flame.x, flame.y, flame.z));
    arm.append(makeTorus(0.045f, 0.01f, 14, 6, Surface::Iron),
               at(flame.x, flame.y + 0.33f, flame.z) * turn(quarterTurn, xAxis));
    addRod(arm, flame + glm::vec3(0, -0.5f, 0), flame + glm::vec3(0, -0.22f, 0), 0.03f, 10, Surface::Iron);

    // Hand closed round the grip: the back of the hand, four curled fingers with their knuckles, and
    // the thumb laid across the front of them.
    const glm::vec3 grip = flame + glm::vec3(0.0f, -0.37f, 0.0f);
    arm.append(makeEllipsoid({0.085f, 0.12f, 0.1f}, 14, 10, Surface::Skin),
               at(grip.x + 0.06f, grip.y - 0.01f, grip.z + 0.05f) * turn(-0.25f, zAxis));
    for (int i = 0; i < 4; ++i) {
        const float y = grip.y + 0.075f - 0.05f * static_cast<float>(i);
        // Squaring i shortens the fingers slowly and then sharply: 0.075, 0.069, 0.051 and 0.021
        // from the top down.
        const float reach = 0.075f - 0.006f * static_cast<float>(i * i);
        arm.append(makeEllipsoid({0.04f, 0.027f, reach}, 10, 6, Surface::Skin),
                   at(grip.x - 0.035f, y, grip.z + 0.005f) * turn(0.15f, yAxis));
        arm.append(makeEllipsoid(glm::vec3(0.03f), 8, 6, Surface::Skin),
                   at(grip.x + 0.005f, y, grip.z - 0.055f));
    }
    arm.append(makeEllipsoid({0.032f, 0.085f, 0.032f}, 10, 6, Surface::Skin),
               at(grip.x - 0.04f, grip.y + 0.03f, grip.z + 0.075f) * turn(-0.9f, xAxis) * turn(0.3f, zAxis));
    // Wrist and a wide sleeve running back and down out of sight, with a turned-back cuff.
    const glm::vec3 wrist = grip + glm::vec3(0.09f, -0.1f, 0.1f);
    arm.append(
        makeTube({grip + glm::vec3(0.05f, 0.0f, 0.04f), wrist, wrist + glm::vec3(0.04f, -0.12f, 0.08f)},
                 {0.06f, 0.055f, 0.06f}, 12, Surface::Skin, false));
    const std::vector<glm::vec3> sleevePath = {
        wrist + glm::vec3(0.02f, -0.06f, 0.04f), wrist + glm::vec3(0.08f, -0.4f, 0.25f),
        glm::vec3(0.15f, 0.9f, -0.45f), glm::vec3(0.3f, 0.0f, 0.3f), glm::vec3(0.4f, -0.8f, 1.0f)};
    // One radius for each point of sleevePath; the loop below indexes both alike, so the lists
    // must stay the same length.
    const std::vector<float> sleeveRadii = {0.1f, 0.12f, 0.15f, 0.18f, 0.19f};
    // Loose cloth: the sleeve gathers into soft folds along its length.
    std::vector<glm::vec3> folded;
    std::vector<float> foldedRadii;
    for (std::size_t i = 0; i + 1 < sleevePath.size(); ++i)
        for (int k = 0; k < 5; ++k) {
            // t stops at 0.8, since 1.0 would repeat the next span's first point; the path's last
            // point is added after the loop. Four spans of five make 20 rings, and that one makes
            // 21.
            const float t = static_cast<float>(k) / 5.0f;
            folded.push_back(sleevePath[i] + (sleevePath[i + 1] - sleevePath[i]) * t);
            // Counting the rings made so far carries the wave on across the spans. At 2.3 radians
            // a ring, the radius swells and shrinks by up to 7 percent about every 2.7 rings.
            const float fold = 1.0f + 0.07f * std::sin(static_cast<float>(folded.size()) * 2.3f);
            foldedRadii.push_back((sleeveRadii[i] + (sleeveRadii[i + 1] - sleeveRadii[i]) * t) * fold);
        }
    folded.push_back(sleevePath.back());
    foldedRadii.push_back(sleeveRadii.back());
    arm.append(makeTube(folded, foldedRadii, 16, Surface::Cloth, true));
    const glm::vec3 cuffAxis = glm::normalize(sleevePath[1] - sleevePath[0]);
    arm.append(makeTorus(0.105f, 0.03f, 18, 8, Surface::Cloth),
               glm::translate(glm::mat4(1.0f), sleevePath[0] + cuffAxis * 0.03f) * alignYTo(cuffAxis));
    return arm;
}

namespace {

// The opening reaches 2.2 to each side with straight jambs up to 3.4, so its crown is at 5.6 and
// the ring's outer edge at 6.2. The plinths and the face behind the rubble have fixed sizes and
// don't follow a change here.
const float archRadius = 2.2f, archRing = 0.6f, archSpring = 3.4f;
const float wallDepth = 1.0f, ringProud = 0.15f;

// Texture coordinates in the game's sense (v up the picture) from metres along the brick courses.
glm::vec2 brickUv(float across, float up) {
    return {across / brickTile, up / brickTile};
}

// Inside the arch's outer outline (the ring's outer edge), in wall coordinates.
bool insideArchOutline(float x, float y) {
    const float outer = archRadius + archRing;
    if (std::fabs(x) > outer)
        return false;
    // Above 3.4 the half circle decides: (2.0, 5.0) gives 4 + 2.56 = 6.56, within 2.8 squared =
    // 7.84, while (2.5, 5.0) gives 8.81 and is outside. There is no lower limit, so points below
    // the floor count too.
    return y <= archSpring || x * x + (y - archSpring) * (y - archSpring) <= outer * outer;
}

// The arch's centre line from the left foot over the top to the right foot, at radius r.
glm::vec2 archPoint(float t, float r, glm::vec2& outward) {
    // t in [0, 3]: 0..1 left jamb upwards, 1..2 the half circle, 2..3 right jamb downwards.
    if (t <= 1.0f) {
        outward = {-1.0f, 0.0f};
        return {-r, archSpring * t};
    }
    if (t >= 2.0f) {
        outward = {1.0f, 0.0f};
        return {r, archSpring * (3.0f - t)};
    }
    // The angle falls from pi at t = 1 to 0 at t = 2, passing the crown at 1.5, so the curve meets
    // the jambs at x = -r and x = r.
    const float angle = 3.14159265f * (2.0f - t);
    outward = {std::cos(angle), std::sin(angle)};
    return glm::vec2(0.0f, archSpring) + outward * r;
}

MeshData makeArchRing() {
    MeshData ring;
    std::vector<float> ts;
    for (int i = 0; i <= 6; ++i)
        ts.push_back(static_cast<float>(i) / 6.0f);
    // Starting at 1 avoids a second station at t = 1.0, which would give triangles of no area; the
    // next loop does the same for 2.0.
    for (int i = 1; i <= 24; ++i)
        ts.push_back(1.0f + static_cast<float>(i) / 24.0f);
    for (int i = 1; i <= 6; ++i)
        ts.push_back(2.0f + static_cast<float>(i) / 6.0f);
    // Length along the inner and outer edges, for the texture.
    std::vector<float> along(ts.size(), 0.0f);
    glm::vec2 unused;
    // One length, taken along the ring's middle at radius 2.5, serves all four bands, so their
    // brick joints line up across the edges. On the curve's inner and outer edges the texture is
    // off scale by about 12 percent.
    for (std::size_t i = 1; i < ts.size(); ++i)
        along[i] = along[i - 1] + glm::length(archPoint(ts[i], archRadius + archRing * 0.5f, unused) -
                                              archPoint(ts[i - 1], archRadius + archRing * 0.5f, unused));
    const float front = ringProud, back = -wallDepth;
    // Four bands: soffit (inner), outer face, front face, back face.
    for (int band = 0; band < 4; ++band) {
        // Each band gets its own vertices, though positions repeat, because a shared one could
        // hold only one normal and the edges would shade as if rounded.
        const auto base = static_cast<std::uint32_t>(ring.positions.size());
        for (std::size_t i = 0; i < ts.size(); ++i) {
            glm::vec2 outward;
            const glm::vec2 inner = archPoint(ts[i], archRadius, outward);
            const glm::vec2 outer = archPoint(ts[i], archRadius + archRing, outward);
            glm::vec3 a, b, n;
            glm::vec2 uvA, uvB;
            switch (band) {
            case 0:
                a = {inner.x, inner.y, front};
                b = {inner.x, inner.y, back};
                n = {-outward.x, -outward.y, 0.0f};
                uvA = brickUv(along[i], 0.0f);
                uvB = brickUv(along[i], front - back);
                break;
            case 1:
                a = {outer.x, outer.y, back};
                b = {outer.x, outer.y, front};
                n = {outward.x, outward.y, 0.0f};
                uvA = brickUv(along[i], 0.0f);
                uvB = brickUv(along[i], front - back);
                break;
            case 2:
                a = {inner.x, inner.y, front};
                b = {outer.x, outer.y, front};
                n = {0.0f, 0.0f, 1.0f};
                uvA = brickUv(along[i], 0.0f);
                uvB = brickUv(along[i], archRing);
                break;
            default:
                a = {outer.x, outer.y, back};
                b = {inner.x, inner.y, back};
                n = {0.0f, 0.0f, -1.0f};
                uvA = brickUv(along[i], archRing);
                uvB = brickUv(along[i], 0.0f);
                break;
            }
            ring.addVertex(a, n, uvA);
            ring.addVertex(b, n, uvB);
        }
        for (std::size_t i = 0; i + 1 < ts.size(); ++i) {
            const auto k = base + static_cast<std::uint32_t>(2 * i);
            ring.addTriangle(k, k + 1, k + 2);
            ring.addTriangle(k + 1, k + 3, k + 2);
        }
    }
    // Needed because all bands share one index pattern: on the front and back faces it winds the
    // triangles against the normals set above.
    ring.orientToNormals();
    return ring;
}

// A lumpy stone: a sphere pushed in and out by noise, its texture projected along its main axis.
MeshData makeBoulder(const Noise& noise, std::uint32_t id, float radius) {
    MeshData stone = makeEllipsoid(glm::vec3(1.0f), 12, 8, Surface::Rock);
    const glm::vec3 offset(static_cast<float>(id) * 7.31f, 3.7f, static_cast<float>(id) * -2.9f);
    // The bump is read on the unit sphere, so the shape doesn't depend on the radius, and points
    // that share a place move together and leave no seam open.
    for (auto& p : stone.positions) {
        const float bump =
            0.78f + 0.3f * noise.gradient(p * 1.3f + offset) + 0.1f * noise.gradient(p * 3.1f + offset);
        p = p * radius * glm::vec3(1.0f, 0.75f, 0.9f) * bump;
        // Flat-ish faces where the stone broke.
        p.y = std::max(p.y, -0.55f * radius);
    }
    // The points have moved, so the sphere's normals no longer fit; they must be redone before the
    // loop below, which picks each texture plane from them.
    stone.smoothNormals();
    for (std::size_t i = 0; i < stone.positions.size(); ++i) {
        const glm::vec3 n = glm::abs(stone.normals[i]), p = stone.positions[i];
        stone.uvs[i] = n.x > n.y && n.x > n.z ? brickUv(p.z, p.y)
                       : n.y > n.z            ? brickUv(p.x, p.z)
                                              : brickUv(p.x, p.y);
    }
    return stone;
}

} // namespace

glm::vec3 portalTorchSpot(int side) {
    // Side 0 is the left and any other value the right. The spot is 2.2 + 0.6 + 0.75 = 3.55 from
    // the middle, on the wall's face.
    return {(side ? 1.0f : -1.0f) * (archRadius + archRing + 0.75f), 3.6f, 0.0f};
}

MeshData makePortal(std::uint32_t seed) {
    MeshData portal;
    // The wall face: rows of small cells, leaving out those wholly inside the arch (the ring covers
    // the ragged edge).
    const float cell = 0.2f, left = -portalHalfWidth, right = portalHalfWidth, bottom = -0.6f,
                top = portalTop;
    // Adding a half rounds to the nearest count; a quotient a hair under a whole number would
    // otherwise lose a column or row.
    const int columns = static_cast<int>((right - left) / cell + 0.5f),
              rows = static_cast<int>((top - bottom) / cell + 0.5f);
    for (int r = 0; r < rows; ++r) {
        const float y0 = bottom + cell * static_cast<float>(r), y1 = y0 + cell;
        int c = 0;
        while (c < columns) {
            // The outline is convex, so four corners inside mean the whole cell is. A cell kept at
            // the edge reaches at most its diagonal, 0.28, into the ring's width of 0.6, so the
            // ragged rim stays hidden; a cell above 0.42 could show.
            const auto covered = [&](int column) {
                const float x0 = left + cell * static_cast<float>(column), x1 = x0 + cell;
                return insideArchOutline(x0, y0) && insideArchOutline(x1, y0) && insideArchOutline(x0, y1) &&
                       insideArchOutline(x1, y1);
            };
            if (covered(c)) {
                ++c;
                continue;
            }
            // A run of cells becomes one quad, so a row that the arch cuts gives two. Cell c is
            // known to be uncovered, so the run is never empty and c moves on.
            int end = c;
            while (end < columns && !covered(end))
                ++end;
            const float x0 = left + cell * static_cast<float>(c), x1 = left + cell * static_cast<float>(end);
            const glm::vec3 n(0.0f, 0.0f, 1.0f);
            const std::uint32_t a = portal.addVertex({x0, y0, 0.0f}, n, brickUv(x0, y0));
            const std::uint32_t b = portal.addVertex({x1, y0, 0.0f}, n, brickUv(x1, y0));
            const std::uint32_t d = portal.addVertex({x1, y1, 0.0f}, n, brickUv(x1, y1));
            const std::uint32_t e = portal.addVertex({x0, y1, 0.0f}, n, brickUv(x0, y1));
            portal.addTriangle(a, b, d);
            portal.addTriangle(a, d, e);
            c = end;
        }
    }
    portal.append(makeArchRing());
    // A plinth course along the foot of the wall and a keystone at the crown.
    for (const float side : {-1.0f, 1.0f}) {
        MeshData plinth = makeBox({4.0f, 0.5f, 0.3f}, Surface::Rock);
        // The texture is worked out where the plinth will stand, using the same offset as the
        // append below, so its courses line up with the wall's. Change both together.
        for (std::size_t i = 0; i < plinth.positions.size(); ++i) {
            const glm::vec3 p = plinth.positions[i] + glm::vec3(side * 4.9f, 0.25f, 0.15f);
            const glm::vec3 n = glm::abs(plinth.normals[i]);
            plinth.uvs[i] = n.z > 0.5f   ? brickUv(p.x, p.y)
                            : n.y > 0.5f ? brickUv(p.x, p.z)
                                         : brickUv(p.z, p.y);
        }
        portal.append(plinth, at(side * 4.9f, 0.25f, 0.15f));
    }
    MeshData keystone = makeBox({0.7f, 0.9f, 0.35f}, Surface::Rock);
    for (std::size_t i = 0; i < keystone.positions.size(); ++i) {
        const glm::vec3 p = keystone.positions[i], n = glm::abs(keystone.normals[i]);
        keystone.uvs[i] = n.z > 0.5f ? brickUv(p.x, p.y) : n.y > 0.5f ? brickUv(p.x, p.z) : brickUv(p.z, p.y);
    }
    // Centred at 3.4 + 2.2 + 0.3 = 5.9 and 0.9 tall, it overlaps the ring by 0.15 above and below.
    portal.append(keystone, at(0.0f, archSpring + archRadius + archRing * 0.5f, ringProud + 0.1f));

    // The arch came down: clumps of brickwork still mortared together, heaped in the opening up to
    // the crown and spilling out at the foot; a brick face behind them shuts off the view.
    const Noise noise(seed);
    Sequence random(seed ^ 0xb01de5U);
    std::uint32_t id = 0;
    const glm::vec3 back(0.0f, 0.0f, 1.0f);
    // The triangles count on the next three vertices following this index directly, so nothing may
    // be added in between. The face is 6.0 wide and reaches 6.0 up, past the opening's 4.4 and
    // 5.6.
    const std::uint32_t first = portal.addVertex({-3.0f, -0.2f, -2.6f}, back, brickUv(-3.0f, -0.2f));
    portal.addVertex({3.0f, -0.2f, -2.6f}, back, brickUv(3.0f, -0.2f));
    portal.addVertex({3.0f, 6.0f, -2.6f}, back, brickUv(3.0f, 6.0f));
    portal.addVertex({-3.0f, 6.0f, -2.6f}, back, brickUv(-3.0f, 6.0f));
    portal.addTriangle(first, first + 1, first + 2);
    portal.addTriangle(first, first + 2, first + 3);
    for (int layer = 0; layer < 11; ++layer) {
        // Layer heights run from 0.15 to 5.15. Seven layers fill the straight part at half width
        // 2.2; above, the width follows the circle, down to sqrt(4.84 - 3.06) = 1.33. The lower
        // bound of 0.15 keeps the square root real should a layer rise past the crown.
        const float y = 0.15f + 0.5f * static_cast<float>(layer);
        const float halfWidth =
            y <= archSpring
                ? archRadius
                : std::sqrt(std::max(archRadius * archRadius - (y - archSpring) * (y - archSpring), 0.15f));
        const int count = 3 + static_cast<int>(halfWidth * 2.6f);
        // Each layer's front lies 0.32 further back, from 1.0 before the wall to -2.2 at the top,
        // which makes the slope. A twelfth layer would give -2.52, behind the clumps' rear limit
        // of -2.3.
        const float front = 1.0f - 0.32f * static_cast<float>(layer);
        for (int i = 0; i < count; ++i) {
            const glm::vec3 size(random.range(0.5f, 1.1f), random.range(0.3f, 0.6f),
                                 random.range(0.4f, 0.9f));
            const float x = random.range(-halfWidth + 0.2f, halfWidth - 0.2f);
            const float z = random.range(-2.3f, front);
            MeshData clump = makeBox(size, Surface::Rock);
            // Brick courses across each face, as if broken off the wall.
            for (std::size_t v = 0; v < clump.positions.size(); ++v) {
                // Shifting by the clump's place, unevenly scaled, gives each its own piece of the
                // texture. It happens before the clump is turned, so the courses tilt with the
                // block.
                const glm::vec3 q = clump.positions[v] + glm::vec3(x * 1.7f, y, z * 1.3f);
                const glm::vec3 n = glm::abs(clump.normals[v]);
                clump.uvs[v] = n.z > 0.5f   ? brickUv(q.x, q.y)
                               : n.y > 0.5f ? brickUv(q.x, q.z)
                                            : brickUv(q.z, q.y);
            }
            portal.append(clump, at(x, y + random.range(-0.1f, 0.1f), z) *
                                     turn(random.range(-0.7f, 0.7f), yAxis) *
                                     turn(random.range(-0.45f, 0.45f), xAxis) *
                                     turn(random.range(-0.45f, 0.45f), zAxis));
        }
        // A few rounder stones from the fill behind the brickwork.
        if (layer % 3 == 0)
            portal.append(
                makeBoulder(noise, id++, random.range(0.4f, 0.6f)),
                at(random.range(-halfWidth * 0.8f, halfWidth * 0.8f), y + 0.2f, random.range(-1.5f, front)));
    }
    return portal;
}
