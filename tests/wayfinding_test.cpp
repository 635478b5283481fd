// How a newcomer finds the keys and the door: the walked floor, what has been seen, the chime's
// first hearing, the locked door's prompt, the map's sizes and the keys' glints. No window.
#include "level/cave_build.h"
#include "level/level_model.h"
#include "render/hud.h"
#include "render/run_messages.h"
#include "support/screen_fonts.h"
#include "world/particles.h"
#include "world/physics_environment.h"
#include "world/session.h"
#include "world/tuning.h"
#include "world/wayfinding.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

// A point on the map's ground plan, `x` and `z` metres in from its corner.
glm::vec3 onMap(float x, float z) {
    // The height is fixed at 1, so callers choose only the ground position.
    return {caveMap::minX + x, 1.0f, caveMap::minZ + z};
}

} // namespace

TEST(ExploredFloor, AWalkLightsTheFloorAroundItsPathAndNothingElse) {
    ExploredFloor floor;
    EXPECT_EQ(floor.exploredCount(), 0u);
    // The result tells whether any new floor was lit, not merely whether the point was valid.
    EXPECT_TRUE(floor.markAround(onMap(50.0f, 50.0f)));
    const std::size_t first = floor.exploredCount();
    EXPECT_GT(first, 0u);
    EXPECT_TRUE(floor.isExplored(caveMap::minX + 50.0f, caveMap::minZ + 50.0f));
    // These three checks bracket the lit radius: 2.5 m from the point is lit, while 6 m along
    // either axis is not.
    EXPECT_TRUE(floor.isExplored(caveMap::minX + 52.5f, caveMap::minZ + 50.0f));
    EXPECT_FALSE(floor.isExplored(caveMap::minX + 56.0f, caveMap::minZ + 50.0f));
    EXPECT_FALSE(floor.isExplored(caveMap::minX + 50.0f, caveMap::minZ + 44.0f));

    // Standing still adds nothing; each stretch of a walk adds floor, and walking back adds none.
    EXPECT_FALSE(floor.markAround(onMap(50.1f, 50.1f)));
    std::size_t before = floor.exploredCount();
    // Twenty steps of 1 m. The count may stay level on a single step but must never fall; the
    // total afterwards has to exceed three times the first patch.
    for (float x = 51.0f; x <= 70.0f; x += 1.0f) {
        floor.markAround(onMap(x, 50.0f));
        EXPECT_GE(floor.exploredCount(), before);
        before = floor.exploredCount();
    }
    EXPECT_GT(floor.exploredCount(), first * 3);
    // One metre beside the path and well past the first patch, so only the walk can have lit it.
    EXPECT_TRUE(floor.isExplored(caveMap::minX + 62.0f, caveMap::minZ + 51.0f));
    // Whole-metre steps are exact in float, so the way back revisits precisely the points already
    // marked, x = 50 included, and every call must report no change.
    for (float x = 70.0f; x >= 50.0f; x -= 1.0f) {
        EXPECT_FALSE(floor.markAround(onMap(x, 50.0f))) << x;
    }

    // Clearing has to reset both the count and the cells themselves, so each is checked.
    floor.clear();
    EXPECT_EQ(floor.exploredCount(), 0u);
    EXPECT_FALSE(floor.isExplored(caveMap::minX + 50.0f, caveMap::minZ + 50.0f));
}

TEST(ExploredFloor, PointsOffTheMapOrNotFiniteMarkNothingAndTheEdgeStaysInside) {
    ExploredFloor floor;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Two points lie 30 m outside, one past the low x edge and one past the high z edge. The
    // others put a non-finite value in all axes, in x alone and in z alone, so a check of a single
    // axis would not be enough.
    for (const glm::vec3& p : {onMap(-30.0f, 10.0f), onMap(10.0f, caveMap::size + 30.0f), glm::vec3(nan),
                               glm::vec3(inf, 0.0f, 0.0f), glm::vec3(0.0f, 0.0f, -inf)}) {
        EXPECT_FALSE(floor.markAround(p));
    }
    EXPECT_EQ(floor.exploredCount(), 0u);
    // At a corner only the cells on the map are lit.
    EXPECT_TRUE(floor.markAround(onMap(0.0f, 0.0f)));
    EXPECT_TRUE(floor.isExplored(caveMap::minX + 0.5f, caveMap::minZ + 0.5f));
    // Half a metre outside the map is reported as unexplored, although the lit patch around the
    // corner would reach that far.
    EXPECT_FALSE(floor.isExplored(caveMap::minX - 0.5f, caveMap::minZ + 0.5f));
    // One centimetre inside the far corner still counts as on the map, so the last row and column
    // of cells must be usable.
    EXPECT_TRUE(floor.markAround(onMap(caveMap::size - 0.01f, caveMap::size - 0.01f)));
}

TEST(SeenLandmarks, ATargetIsSeenInFrontNearEnoughAndNotBehindRock) {
    const glm::vec3 eye(0.0f, 1.5f, 0.0f);
    const glm::vec3 front(0.0f, 0.0f, -1.0f);
    // Every row changes only the door's target. The last one is about 0.78 m from the eye and
    // slightly behind the look direction, yet is seen, so very close targets skip the facing test.
    struct Case {
        const char* what;
        glm::vec3 target;
        bool rockBetween;
        bool seen;
    } cases[] = {
        {"straight ahead", {0.0f, 1.0f, -10.0f}, false, true},
        {"ahead, off to the side", {6.0f, 1.0f, -10.0f}, false, true},
        {"ahead behind rock", {0.0f, 1.0f, -10.0f}, true, false},
        {"behind the eye", {0.0f, 1.0f, 10.0f}, false, false},
        {"beside the eye", {10.0f, 1.5f, 0.0f}, false, false},
        {"too far down the passage", {0.0f, 1.0f, -(sightDistance + 1.0f)}, false, false},
        {"underfoot, whatever the look", {0.3f, 0.9f, 0.4f}, false, true},
    };
    for (const Case& c : cases) {
        SeenLandmarks marks;
        // The array order is door, first key, second key. Both keys sit 50 m behind the eye, so
        // the returned change can come only from the door.
        const std::array<glm::vec3, landmarkCount> targets{c.target, glm::vec3(0.0f, 1.5f, 50.0f),
                                                           glm::vec3(0.0f, 1.5f, 50.0f)};
        // The callback answers whether the line is clear, hence the negation of rockBetween.
        const bool changed = noteSeenLandmarks(
            marks, eye, front, targets, [&](const glm::vec3&, const glm::vec3&) { return !c.rockBetween; });
        EXPECT_EQ(marks.isSeen(Landmark::Door), c.seen) << c.what;
        EXPECT_EQ(changed, c.seen) << c.what;
        EXPECT_FALSE(marks.isSeen(Landmark::Key1)) << c.what;
    }
}

TEST(SeenLandmarks, OnceSeenStaysSeenAndTheRockIsNotAskedAgain) {
    SeenLandmarks marks;
    const std::array<glm::vec3, landmarkCount> targets{
        glm::vec3(0.0f, 1.0f, -5.0f), glm::vec3(0.0f, 1.0f, -8.0f), glm::vec3(0.0f, 1.0f, 9.0f)};
    int asked = 0;
    // Counts the rays asked for, which makes skipped checks visible as well as wrong answers.
    const auto clear = [&](const glm::vec3&, const glm::vec3&) {
        ++asked;
        return true;
    };
    EXPECT_TRUE(
        noteSeenLandmarks(marks, glm::vec3(0.0f, 1.5f, 0.0f), glm::vec3(0.0f, 0.0f, -1.0f), targets, clear));
    EXPECT_EQ(asked, 2); // the third lies behind: not in sight, no ray
    // The look is now reversed and the third target moved to z = -9, so it is behind once more.
    // The first two are already marked, so nothing changes and the count of rays stays at 2.
    EXPECT_FALSE(noteSeenLandmarks(marks, glm::vec3(0.0f, 1.5f, 0.0f), glm::vec3(0.0f, 0.0f, 1.0f),
                                   {targets[0], targets[1], glm::vec3(0.0f, 1.0f, -9.0f)}, clear));
    EXPECT_EQ(asked, 2);
    EXPECT_TRUE(marks.isSeen(Landmark::Door));
    EXPECT_TRUE(marks.isSeen(Landmark::Key1));
    EXPECT_FALSE(marks.isSeen(Landmark::Key2));
}

TEST(SeenLandmarks, TheRayThroughThePhysicsWorldStopsAtRockButNotAtTheTargetsOwnCollider) {
    PhysicsEnvironment physics;
    // A wall across z = -5, and a small block where the target stands at z = -10.
    const std::vector<glm::vec3> wall{
        {-5.0f, -5.0f, -5.0f}, {5.0f, -5.0f, -5.0f}, {5.0f, 5.0f, -5.0f}, {-5.0f, 5.0f, -5.0f}};
    // Two triangles sharing the diagonal from corner 0 to corner 2; the same indices serve the
    // wall and the block.
    const std::vector<std::uint32_t> quad{0, 1, 2, 0, 2, 3};
    ASSERT_TRUE(physics.addStaticMesh(wall, quad));
    const std::vector<glm::vec3> block{
        {-0.3f, -0.3f, 9.7f}, {0.3f, -0.3f, 9.7f}, {0.3f, 0.3f, 9.7f}, {-0.3f, 0.3f, 9.7f}};
    ASSERT_TRUE(physics.addStaticMesh(block, quad));
    const glm::vec3 eye(0.0f, 0.0f, 0.0f);
    // The wall at z = -5 is five metres short of this target, far more than the 1.0 allowed at the
    // end of the line.
    EXPECT_FALSE(physics.isLineClear(eye, glm::vec3(0.0f, 0.0f, -10.0f), 1.0f));
    // This ray goes the other way and meets the block at z = 9.7. That is 0.3 before the target,
    // inside the final 1.0 that is ignored, so the target's own collider does not hide it.
    EXPECT_TRUE(physics.isLineClear(eye, glm::vec3(0.0f, 0.0f, 10.0f), 1.0f));
    // On the way to x = 14 the line crosses z = -5 at x = 7, beyond the wall's edge at x = 5.
    EXPECT_TRUE(physics.isLineClear(eye, glm::vec3(14.0f, 0.0f, -10.0f), 1.0f)); // past the wall's end
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_FALSE(physics.isLineClear(eye, glm::vec3(nan), 1.0f));
    physics.cleanup();
    // The same line was clear a moment ago; once the world is cleaned up the answer is false, so
    // nothing can be sighted through an absent cave.
    EXPECT_FALSE(physics.isLineClear(eye, glm::vec3(0.0f, 0.0f, 10.0f), 1.0f));
}

TEST(Wayfinding, ANewRunForgetsWhatTheLastOneFoundAndAChimeIsHeardOnce) {
    Wayfinding found;
    // The argument is the run's elapsed time. The first call starts a run, and a later time
    // continues it.
    EXPECT_TRUE(found.followRun(0.0f));
    EXPECT_FALSE(found.followRun(0.25f));
    found.floor.markAround(onMap(40.0f, 40.0f));
    found.landmarks.seen[0] = true;
    // The first key is 5 m beyond hearing from z = 40 and 5 m within it from z = 50, which is why
    // the second call below is the first to hear it.
    const std::array<glm::vec3, 2> keys{onMap(40.0f, 40.0f + keyChimeHearingDistance + 5.0f),
                                        onMap(40.0f, 80.0f)};
    EXPECT_FALSE(noteChimesHeard(found, onMap(40.0f, 40.0f), keys, {true, true}));
    EXPECT_TRUE(noteChimesHeard(found, onMap(40.0f, 50.0f), keys, {true, true}));
    EXPECT_FALSE(noteChimesHeard(found, onMap(40.0f, 51.0f), keys, {true, true})) << "heard already";
    // Standing right at the second key with its flag false hears nothing, and does not use up the
    // first hearing: the same call with the flag true succeeds next.
    EXPECT_FALSE(noteChimesHeard(found, keys[1], keys, {true, false})) << "a taken key is silent";
    EXPECT_TRUE(noteChimesHeard(found, keys[1], keys, {true, true}));

    // Time moving forward to 30 keeps the explored floor. Falling back to 0 is taken as a new run,
    // which clears the floor, the landmarks and the chimes already heard.
    found.followRun(30.0f);
    EXPECT_GT(found.floor.exploredCount(), 0u);
    EXPECT_TRUE(found.followRun(0.0f));
    EXPECT_EQ(found.floor.exploredCount(), 0u);
    EXPECT_FALSE(found.landmarks.seen[0]);
    EXPECT_TRUE(noteChimesHeard(found, onMap(40.0f, 50.0f), keys, {true, true}));
}

TEST(LockedDoor, ThePromptSaysHowManyKeysAreMissing) {
    // In the very words E's knock gives, so the player reads one message, not two.
    for (const int keys : {0, 1}) {
        SessionState atDoor;
        atDoor.nearDoor = true;
        atDoor.keyCount = keys;
        WorldEvents knock;
        knock.doorKnock = true;
        RunMessages messages;
        // Exactly one message must appear, so text(0) below is the knock's own text.
        ASSERT_EQ(messages.notePlayingFrame(atDoor, knock, 0.016f, false), 1u);
        ASSERT_NE(lockedDoorPrompt(true, keys), nullptr);
        EXPECT_STREQ(lockedDoorPrompt(true, keys), messages.text(0)) << keys << " keys";
    }
    EXPECT_STREQ(lockedDoorPrompt(true, 1), "The door is locked: one key is missing");
    // With both keys there is nothing missing, and away from the door there is nothing to say;
    // both cases give null instead of an empty string.
    EXPECT_EQ(lockedDoorPrompt(true, 2), nullptr);
    EXPECT_EQ(lockedDoorPrompt(false, 0), nullptr);

    const FaceMetrics& metrics = screenFonts().standard;
    for (const glm::ivec2 size : {glm::ivec2(2600, 1600), glm::ivec2(1280, 720), glm::ivec2(731, 450)}) {
        // All positions are compared in the interface's own units, so the checks use ui.width and
        // ui.height and not the window's pixels.
        const UiSize ui = hudUiSize(size.x, size.y, 1.0f, metrics);
        SessionState session;
        session.nearDoor = true;
        session.keyCount = 1;
        const PromptLines locked = lockedDoorPromptLine(session, true, ui, metrics);
        ASSERT_EQ(locked.count, 1u);
        const TextBox box = measureText(metrics, locked.texts[0], locked.x[0], locked.y, locked.scale);
        EXPECT_TRUE(insideWindow(box, ui.width, ui.height)) << size.x;
        // The middle of the text may be off the middle of the screen by at most 2 units.
        EXPECT_NEAR(box.x + box.width * 0.5f, ui.width * 0.5f, 2.0f) << size.x;
        // Below a key's prompt at the same place, not over it.
        session.nearKey1 = true;
        const PromptLines keyPrompt = promptLines(session, ui, metrics);
        ASSERT_EQ(keyPrompt.count, 1u);
        EXPECT_FALSE(overlaps(
            box, measureText(metrics, keyPrompt.texts[0], keyPrompt.x[0], keyPrompt.y, keyPrompt.scale)))
            << size.x;
        // The second argument switches the cue off, which must yield no line even though the
        // player is at the door with one key.
        EXPECT_EQ(lockedDoorPromptLine(session, false, ui, metrics).count, 0u) << "the cue off";
    }
}

TEST(Crosshair, BrightensOnlyWhereEWouldDoSomething) {
    struct Case {
        const char* what;
        SessionState session;
        bool bright;
    };
    SessionState nothing;
    SessionState atKey;
    atKey.nearKey1 = true;
    // Copies the state before it and changes only the collected key, so the two rows differ just
    // in what should turn the crosshair dim. The open door is built from the locked one in the
    // same way.
    SessionState atTakenKey = atKey;
    atTakenKey.key1Collected = true;
    atTakenKey.keyCount = 1;
    SessionState atLockedDoor;
    atLockedDoor.nearDoor = true;
    atLockedDoor.key1Collected = true;
    atLockedDoor.keyCount = 1;
    SessionState atOpenDoor = atLockedDoor;
    atOpenDoor.key2Collected = true;
    atOpenDoor.keyCount = 2;
    const Case cases[] = {{"nothing near", nothing, false},
                          {"a key in reach", atKey, true},
                          {"a taken key's place", atTakenKey, false},
                          {"the door locked", atLockedDoor, false},
                          {"the door with both keys", atOpenDoor, true}};
    for (const Case& c : cases) {
        EXPECT_EQ(somethingToUse(c.session), c.bright) << c.what;
    }
}

TEST(MinimapSizes, LargeIsAFifthOfTheHeightAtLeastAndFullFillsTheMiddleBothInsideTheWindow) {
    // The list includes a tall window and a very wide one, so both the width and the height get to
    // be the tighter limit.
    for (const glm::ivec2 size : {glm::ivec2(2600, 1600), glm::ivec2(1280, 720), glm::ivec2(731, 450),
                                  glm::ivec2(800, 1200), glm::ivec2(3840, 1080)}) {
        const float w = static_cast<float>(size.x);
        const float h = static_cast<float>(size.y);
        const MinimapRect small = minimapRect(size.x, size.y, MinimapView::Small);
        const MinimapRect large = minimapRect(size.x, size.y, MinimapView::Large);
        const MinimapRect full = minimapRect(size.x, size.y, MinimapView::Full);
        // Leaving the view out must mean the small map.
        EXPECT_EQ(small.topRight, minimapRect(size.x, size.y).topRight);
        // At 2600 x 1600 the large map must be at least 320 high and, further down, the full one
        // at least 1280.
        EXPECT_GE(large.topRight.y - large.bottomLeft.y, h / 5.0f) << size.x << " x " << size.y;
        EXPECT_GT(large.topRight.x - large.bottomLeft.x, small.topRight.x - small.bottomLeft.x);
        EXPECT_GE(full.topRight.y - full.bottomLeft.y, h * 0.8f);
        for (const MinimapRect& r : {small, large, full}) {
            EXPECT_GE(r.bottomLeft.x, 0.0f);
            EXPECT_GE(r.bottomLeft.y, 0.0f);
            EXPECT_LE(r.topRight.x, w);
            EXPECT_LE(r.topRight.y, h);
        }
        // The model matrix stretches the map's own rectangle onto each.
        const glm::vec4 corner = minimapModelMatrix(size.x, size.y, MinimapView::Full) *
                                 glm::vec4(minimapWidth, minimapHeight, 0.0f, 1.0f);
        // The map's far corner, (minimapWidth, minimapHeight), has to land on the rectangle's top
        // right; the small tolerance allows for float rounding.
        EXPECT_NEAR(corner.x, full.topRight.x, 1e-3f);
        EXPECT_NEAR(corner.y, full.topRight.y, 1e-3f);
    }
}

TEST(KeyGlint, AHandfulOfSpecksHangAroundTheKeyAndAHiddenGlintStandsStill) {
    const glm::vec3 key(3.0f, 0.5f, -7.0f);
    ParticleEmitter glint(key, EmitterStyle::Glint);
    // The specks are all active straight after construction, before any update.
    EXPECT_EQ(glint.activeCount(), ParticleEmitter::glintCount);
    EXPECT_LE(glint.activeCount(), 16u);
    EXPECT_FALSE(glint.followsArmLight);
    // Six hundred steps of 1/60 s cover ten seconds, long enough to catch specks that drift away
    // slowly or an alpha that leaves 0 to 1.
    for (int frame = 0; frame < 600; ++frame) {
        glint.update(1.0f / 60.0f);
        for (std::size_t i = 0; i < glint.activeCount(); ++i) {
            const Particle& p = glint.getParticles()[i];
            ASSERT_LE(glm::length(p.position - key), 0.6f) << frame;
            ASSERT_GE(p.color.a, 0.0f);
            ASSERT_LE(p.color.a, 1.0f);
        }
    }
    glint.hidden = true;
    // Held by value, not by reference: a reference would follow the update and compare the
    // particle with itself.
    const Particle before = glint.getParticles()[0];
    glint.update(0.5f);
    EXPECT_EQ(glint.getParticles()[0].position, before.position);
    EXPECT_EQ(glint.getParticles()[0].life, before.life);
}

// A newcomer walking the first passage of cave 5150 towards its first key: the line is clear the whole
// way, yet from the passage's far end the key is a speck in the dark and must not be marked yet.
TEST(SeenLandmarks, AKeyDownALongDarkPassageOfARealCaveIsMarkedOnlyOnceNear) {
    // The cave comes from a fixed seed, so the positions below refer to the same passage on every
    // run. If the level cannot be proven, the test stops with the reason.
    const ProvenLevel proven = proveGeneratedSeed(5150);
    ASSERT_TRUE(proven.proven) << proven.proof.reason;
    const LevelModels models = makeLevelModels(proven.level);
    PhysicsEnvironment physics;
    ASSERT_TRUE(physics.addStaticModel(models.cave) && physics.addStaticModel(models.entrance));
    // The order must match the Landmark values: door, first key, second key.
    const std::array<glm::vec3, landmarkCount> targets{models.cave.doorPosition, models.cave.key1Position,
                                                       models.cave.key2Position};
    const auto rayThroughRock = [&physics](const glm::vec3& from, const glm::vec3& to) {
        return physics.isLineClear(from, to, 1.0f);
    };
    const struct {
        glm::vec2 floor; // x, z in the passage north of the start
        bool seen;
    } cases[] = {{{7.0f, -20.0f}, false}, {{7.0f, -8.0f}, false}, {{5.0f, 4.0f}, true}};
    for (const auto& c : cases) {
        // Standing on the floor there (a ray down from chest height), eye at the game's height.
        const glm::vec3 chest(c.floor.x, 2.5f, c.floor.y);
        // The ray starts at height 2.5 and reaches 10 m down; subtracting the distance to the hit
        // gives the floor. A hit after 2.5 m, for example, means a floor at 0.
        const float floorY = chest.y - physics.distanceToStatic(chest, chest - glm::vec3(0.0f, 10.0f, 0.0f));
        const glm::vec3 at(
            chest.x, floorY + tuning::playerRadius + tuning::playerHalfHeight + tuning::eyeHeight, chest.z);
        // Proves the line is free of rock, so in the unseen cases rock cannot be the reason.
        ASSERT_TRUE(rayThroughRock(at, targets[1])) << "the passage is straight: " << c.floor.y;
        // Fresh marks for each position, since a landmark once seen stays seen and would hide the
        // result of a later case.
        SeenLandmarks marks;
        // Looks straight at the key, so the facing test passes as well and only the distance can
        // decide. The direction is passed without being normalised.
        noteSeenLandmarks(marks, at, targets[1] - at, targets, rayThroughRock);
        EXPECT_EQ(marks.isSeen(Landmark::Key1), c.seen) << glm::length(targets[1] - at) << " m away";
    }
}
