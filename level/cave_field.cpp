/*
 * Models a cave as a signed field, negative in air and positive in rock, from a layout of
 * chambers, tunnels and rock features. The constructor turns chambers and tunnels into pieces,
 * bounds each feature by a sphere and sorts both into ground-plan bins. A query first prepares a
 * column for its x and z, which settles the floor and the distances across passages, then joins
 * the volumes at one height. Roughening, floor and features are added last, in that order. The
 * column carries state between the steps, so columnShape needs one that prepareColumn of the same
 * field has filled.
 */
#include "level/cave_field.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Stands for "nothing near". As a shape it is positive, so a point with no piece around it counts
// as solid rock; as a feature distance it is too far to change anything.
const float bigDistance = 1.0e6f;
// How far a piece reaches into its neighbours' business: the smooth union and the floor blend.
const float influence = 7.0f;
const float blendRadius = 2.5f;
// featureDistance looks only at a bin's own features when asked about no more than this, and a
// feature goes into a bin's list with this much to spare for rounding.
const float featureListReach = 6.0f;
const float featureListSlack = 0.05f;

// The smaller of the two, lowered where they are close: at a == b by k / 4, which is 0.625 for a
// blend radius of 2.5, and by nothing once they differ by k or more. Lowering means more air, so
// volumes open into each other without a crease.
float smoothMin(float a, float b, float k) {
    const float h = std::max(k - std::fabs(a - b), 0.0f) / k;
    return std::min(a, b) - h * h * k * 0.25f;
}

float smoothStep(float edge0, float edge1, float x) {
    const float t = std::clamp((x - edge0) / (edge1 - edge0), 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

// Close to the true distance near the surface of an ellipse or ellipsoid, which is all the
// polygoniser and the roughening need.
float ellipseDistance(const glm::vec2& q, const glm::vec2& radii) {
    // k0 is 1 on the outline, so the result is zero there, negative inside and positive outside.
    // At the very centre both lengths are zero and the quotient has no value, hence the fallback
    // to the shorter radius.
    const float k0 = glm::length(q / radii);
    const float k1 = glm::length(q / (radii * radii));
    return k1 > 0.0f ? k0 * (k0 - 1.0f) / k1 : -std::min(radii.x, radii.y);
}

float ellipsoidDistance(const glm::vec3& q, const glm::vec3& radii) {
    const float k0 = glm::length(q / radii);
    const float k1 = glm::length(q / (radii * radii));
    return k1 > 0.0f ? k0 * (k0 - 1.0f) / k1 : -std::min(radii.x, std::min(radii.y, radii.z));
}

// Dome proportions: the ellipsoid's centre sits this fraction of its height above the floor.
const float chamberLift = 0.3f;
// Must be changed together with chamberLift, since it is worked out from it by hand; otherwise the
// outline at floor level no longer matches the chamber's halfSize.
const float chamberFloorScale = 0.9539392f; // sqrt(1 - lift^2): floor outline / widest outline
// Passage cross-section: an upright ellipse whose centre sits this fraction of its half height above the
// floor.
const float tunnelLift = 0.4f;
const float tunnelFloorScale = 0.9165151f; // sqrt(1 - lift^2)

} // namespace

// Points along a tunnel from its first control to its last, roughly `step` apart in plan. Needs at
// least one control and a positive step; a single control gives a single point, from which the
// constructor makes no piece.
std::vector<glm::vec3> tunnelCentreLine(const Tunnel& tunnel, float step) {
    const auto& c = tunnel.controls;
    std::vector<glm::vec3> line;
    const int count = static_cast<int>(c.size());
    for (int i = 0; i + 1 < count; ++i) {
        // The first and last stretches have no outer neighbour, so the end control is used twice.
        const glm::vec2 p0(c[std::max(i - 1, 0)].x, c[std::max(i - 1, 0)].z), p1(c[i].x, c[i].z);
        const glm::vec2 p2(c[i + 1].x, c[i + 1].z),
            p3(c[std::min(i + 2, count - 1)].x, c[std::min(i + 2, count - 1)].z);
        // The curve is longer than its chord, which the 1.15 allows for: controls 4 m apart at a
        // step of 0.5 give ceil(9.2) = 10 steps. Controls at the same place still get two.
        const int steps = std::max(2, static_cast<int>(std::ceil(glm::length(p2 - p1) * 1.15f / step)));
        for (int s = 0; s < steps; ++s) {
            const float t = static_cast<float>(s) / static_cast<float>(steps);
            const float t2 = t * t, t3 = t2 * t;
            // A Catmull-Rom spline: it passes through p1 at t = 0 and would reach p2 at t = 1,
            // with matching directions where stretches meet.
            const glm::vec2 xz =
                0.5f * ((2.0f * p1) + (-p0 + p2) * t + (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3) * t2 +
                        (-p0 + 3.0f * p1 - 3.0f * p2 + p3) * t3);
            // Height is eased apart from the spline, so it stays between the two controls' heights
            // and runs level at each control instead of overshooting.
            const float ease = t * t * (3.0f - 2.0f * t);
            line.emplace_back(xz.x, c[i].y + (c[i + 1].y - c[i].y) * ease, xz.y);
        }
    }
    // Each stretch stops short of t = 1, so inner controls come once, as the start of the next
    // stretch, and the last one has to be added here.
    line.push_back(c.back());
    return line;
}

CaveField::CaveField(const CaveLayout& layout, std::uint32_t seed)
    : chambers(layout.chambers), features(layout.features), noise(seed) {
    // Gradient noise stays within [-2, 2]: each corner's dot product does, and the blend is convex.
    // A centimetre covers the rounding of the distances themselves.
    const float noiseBound = 2.0f, slack = 0.01f;
    // featureBounds runs parallel to features, one entry for each in the same order. A bound must
    // never claim a feature is farther than it is, or featureDistance skips rock that matters; a
    // change to a shape or its noise there needs the same change here.
    for (const RockFeature& feature : features) {
        FeatureBound bound;
        switch (feature.kind) {
        case RockFeature::Kind::Column:
            bound.centre = feature.a + glm::vec3(0.0f, feature.b.y * 0.5f, 0.0f);
            bound.radius = glm::length(glm::vec2(feature.b.x, feature.b.y * 0.5f));
            break;
        case RockFeature::Kind::Block:
            bound.centre = feature.a;
            bound.radius = glm::length(feature.b + glm::vec3(0.0f, 0.4f, 0.0f));
            bound.roughening = (0.3f + 0.1f) * noiseBound;
            break;
        case RockFeature::Kind::Spike: {
            const float length = glm::length(feature.b - feature.a);
            bound.centre = 0.5f * (feature.a + feature.b);
            bound.radius = 0.5f * length + feature.radius;
            // featureDistance multiplies a spike's distance by this slant, so the sphere's
            // distance has to shrink by it too. A spike 4 long with a base radius of 3 has 4 / 5 =
            // 0.8.
            bound.scale = length / std::sqrt(length * length + feature.radius * feature.radius);
            bound.roughening = 0.12f * noiseBound;
            break;
        }
        }
        bound.radius += slack;
        bound.roughening += slack;
        featureBounds.push_back(bound);
    }
    // Starts inside out so that the first piece sets both corners. The layout must yield at least
    // one piece, because the grid's size comes from this box.
    glm::vec2 planMin(bigDistance), planMax(-bigDistance);
    float lowY = bigDistance, highY = -bigDistance;
    for (std::size_t i = 0; i < chambers.size(); ++i) {
        const Chamber& chamber = chambers[i];
        Piece piece;
        piece.isChamber = true;
        piece.chamber = static_cast<int>(i);
        piece.owner = static_cast<int>(i);
        // The dome's top is lift plus one half height above the floor, so this makes it reach the
        // ceiling exactly: for a ceiling of 13 the half height is 10, the centre sits at 3 and the
        // top at 13.
        piece.semiHeight = chamber.ceiling / (1.0f + chamberLift);
        piece.centreLift = chamberLift * piece.semiHeight;
        // halfSize is the outline at floor level, while the dome is widest at its centre, so the
        // box has to take the larger outline.
        const glm::vec2 reach = chamber.halfSize / chamberFloorScale;
        piece.boxMin = chamber.centre - reach;
        piece.boxMax = chamber.centre + reach;
        lowY = std::min(lowY, chamber.floorY);
        highY = std::max(highY, chamber.floorY + chamber.ceiling);
        pieces.push_back(piece);
    }
    for (std::size_t t = 0; t < layout.tunnels.size(); ++t) {
        const Tunnel& tunnel = layout.tunnels[t];
        const std::vector<glm::vec3> line = tunnelCentreLine(tunnel, 0.5f);
        const float semiHeight = tunnel.clearHeight / (1.0f + tunnelLift);
        const float semiWidth = tunnel.floorWidth * 0.5f / tunnelFloorScale;
        // Short runs keep each box tight round a bending passage; 17 segments become runs of 8, 8
        // and 1. The length is not only a matter of speed: runs are joined by smoothMin, which
        // widens the passage where two meet, so another value gives other rock.
        const std::size_t chunk = 8;
        for (std::size_t start = 0; start + 1 < line.size(); start += chunk) {
            Piece piece;
            // Numbered after the chambers and shared by all runs of one tunnel, so that
            // prepareColumn counts the tunnel once in the floor blend.
            piece.owner = static_cast<int>(chambers.size() + t);
            piece.semiWidth = semiWidth;
            piece.semiHeight = semiHeight;
            piece.centreLift = tunnelLift * semiHeight;
            piece.boxMin = glm::vec2(bigDistance);
            piece.boxMax = glm::vec2(-bigDistance);
            for (std::size_t i = start; i < std::min(start + chunk, line.size() - 1); ++i) {
                const Segment segment{
                    {line[i].x, line[i].z}, {line[i + 1].x, line[i + 1].z}, line[i].y, line[i + 1].y};
                piece.segments.push_back(segment);
                piece.boxMin =
                    glm::min(piece.boxMin, glm::min(segment.from, segment.to) - glm::vec2(semiWidth));
                piece.boxMax =
                    glm::max(piece.boxMax, glm::max(segment.from, segment.to) + glm::vec2(semiWidth));
                lowY = std::min(lowY, std::min(segment.floorFrom, segment.floorTo));
                highY = std::max(highY, std::max(segment.floorFrom, segment.floorTo) + tunnel.clearHeight);
            }
            pieces.push_back(piece);
        }
    }
    for (const Piece& piece : pieces) {
        planMin = glm::min(planMin, piece.boxMin);
        planMax = glm::max(planMax, piece.boxMax);
    }
    // The margin leaves closed rock around the outermost pieces, with room for the roughening to
    // move the walls.
    lower = glm::vec3(planMin.x - 3.0f, lowY - 3.0f, planMin.y - 3.0f);
    upper = glm::vec3(planMax.x + 3.0f, highY + 3.0f, planMax.y + 3.0f);

    binOrigin = glm::vec2(lower.x, lower.z);
    binsX = static_cast<int>(std::ceil((upper.x - lower.x) / binSize)) + 1;
    binsZ = static_cast<int>(std::ceil((upper.z - lower.z) / binSize)) + 1;
    bins.assign(static_cast<std::size_t>(binsX) * binsZ, {});
    // Pieces enter each bin in ascending order. smoothMin depends on the order when three or more
    // volumes meet, so the same order in every bin keeps the surface continuous across bin edges.
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        const glm::vec2 lo = (pieces[i].boxMin - glm::vec2(influence) - binOrigin) / binSize;
        const glm::vec2 hi = (pieces[i].boxMax + glm::vec2(influence) - binOrigin) / binSize;
        for (int z = std::max(0, static_cast<int>(std::floor(lo.y)));
             z <= std::min(binsZ - 1, static_cast<int>(hi.y)); ++z)
            for (int x = std::max(0, static_cast<int>(std::floor(lo.x)));
                 x <= std::min(binsX - 1, static_cast<int>(hi.x)); ++x)
                bins[static_cast<std::size_t>(z) * binsX + x].push_back(static_cast<int>(i));
    }
    // A feature left out of a bin lies so far from all of it that featureDistance would skip it for
    // any point there (its bound is checked against the bin's ground-plan rectangle, closer than
    // any point inside it), so the lists give every result to the bit.
    featureBins.assign(bins.size(), {});
    for (int z = 0; z < binsZ; ++z)
        for (int x = 0; x < binsX; ++x) {
            const glm::vec2 lo =
                binOrigin + binSize * glm::vec2(static_cast<float>(x), static_cast<float>(z));
            const glm::vec2 hi = lo + glm::vec2(binSize);
            for (std::size_t i = 0; i < features.size(); ++i) {
                const FeatureBound& bound = featureBounds[i];
                const glm::vec2 centre(bound.centre.x, bound.centre.z);
                // The same test as the skip in featureDistance, at the largest distance the lists
                // serve. A spike with scale 0.8 and roughening 0.25 is listed up to a gap of (6 +
                // 0.25) / 0.8, about 7.8 m.
                const float gap = glm::length(glm::max(glm::max(lo - centre, centre - hi), glm::vec2(0.0f))) -
                                  bound.radius - featureListSlack;
                if (gap <= 0.0f || gap * bound.scale - bound.roughening <= featureListReach)
                    featureBins[static_cast<std::size_t>(z) * binsX + x].push_back(static_cast<int>(i));
            }
        }
}

// The pieces whose boxes, widened by the influence, touch this point's bin; an empty list outside
// the grid, which makes the point solid rock with a floor height of 0.
const std::vector<int>& CaveField::piecesNear(float x, float z) const {
    const int bx = static_cast<int>(std::floor((x - binOrigin.x) / binSize));
    const int bz = static_cast<int>(std::floor((z - binOrigin.y) / binSize));
    if (bx < 0 || bz < 0 || bx >= binsX || bz >= binsZ)
        return noPieces;
    return bins[static_cast<std::size_t>(bz) * binsX + bx];
}

void CaveField::blend(const glm::vec3& p, float& shape, float& floorY) const {
    // One line's scratch per thread, so a sample allocates nothing once it has grown.
    thread_local Column column;
    prepareColumn(p.x, p.z, column);
    shape = columnShape(column, p.y);
    floorY = column.floorY;
}

// The amount added to the smooth shape, so positive values push rock into the air and negative
// ones hollow it out. The offsets shift the layers against each other, as gradient noise is zero
// at its lattice points and these would otherwise coincide at the origin.
float CaveField::roughness(const glm::vec3& p) const {
    const float large = noise.fractal(p * (1.0f / 9.0f), 2);
    const float medium = noise.fractal(p * (1.0f / 3.2f) + glm::vec3(31.7f), 2);
    const float small = noise.gradient(p * (1.0f / 1.3f) + glm::vec3(-13.1f));
    // Folded noise makes sharp-edged ridges and cracks rather than soft lumps.
    const float ridges = 0.5f - std::fabs(noise.gradient(p * (1.0f / 2.4f) + glm::vec3(7.7f, -3.1f, 2.9f)));
    // Faint bedding planes, bent by the large lumps, read as layered rock.
    const float strata = std::sin(p.y * 2.6f + 1.5f * large);
    return 1.1f * large + 0.5f * medium + 0.16f * small + 0.35f * ridges + 0.1f * strata;
}

// Distance to the nearest feature, negative inside one. It is exact where it is no more than
// `relevant`; anything farther may be left out, and with nothing left the result is bigDistance. A
// negative `relevant`, from a point already in rock, is allowed.
float CaveField::featureDistance(const glm::vec3& p, float relevant) const {
    float nearest = bigDistance;
    // Only the bin's features where they are all that can matter; else every one.
    const int bx = static_cast<int>(std::floor((p.x - binOrigin.x) / binSize));
    const int bz = static_cast<int>(std::floor((p.z - binOrigin.y) / binSize));
    const std::vector<int>* listed = nullptr;
    if (relevant <= featureListReach && bx >= 0 && bz >= 0 && bx < binsX && bz < binsZ)
        listed = &featureBins[static_cast<std::size_t>(bz) * binsX + bx];
    const std::size_t count = listed ? listed->size() : features.size();
    for (std::size_t k = 0; k < count; ++k) {
        const std::size_t i = listed ? static_cast<std::size_t>((*listed)[k]) : k;
        const FeatureBound& bound = featureBounds[i];
        const float outside = glm::length(p - bound.centre) - bound.radius;
        // The left side is the least distance the feature could have: the sphere's distance,
        // scaled, less the most its noise can take off. Inside the sphere nothing can be
        // concluded, so the feature is measured.
        if (outside > 0.0f && outside * bound.scale - bound.roughening > relevant)
            continue;
        const RockFeature& feature = features[i];
        float d = bigDistance;
        switch (feature.kind) {
        case RockFeature::Kind::Column: {
            const float radius = feature.b.x, height = feature.b.y;
            const float across = glm::length(glm::vec2(p.x - feature.a.x, p.z - feature.a.z)) - radius;
            const float up = std::fabs(p.y - (feature.a.y + height * 0.5f)) - height * 0.5f;
            d = std::min(std::max(across, up), 0.0f) +
                glm::length(glm::max(glm::vec2(across, up), glm::vec2(0.0f)));
            break;
        }
        case RockFeature::Kind::Block: {
            // Rough sides, a flat top to put things on.
            const glm::vec3 offset = p - feature.a;
            // Turns the offset into the block's own axes, so that the box can be measured as if it
            // were not rotated.
            const float c = std::cos(feature.yaw), s = std::sin(feature.yaw);
            const glm::vec3 local(c * offset.x - s * offset.z, offset.y, s * offset.x + c * offset.z);
            // The box is made 0.4 taller than wanted so that the cut at feature.b.y, after the
            // noise, removes the rounded top and leaves a level one. Taking the radius off the
            // size and again off the distance rounds the edges without enlarging the box.
            const glm::vec3 size = feature.b + glm::vec3(0.0f, 0.4f, 0.0f);
            const glm::vec3 q = glm::abs(local) - (size - glm::vec3(feature.radius));
            d = glm::length(glm::max(q, glm::vec3(0.0f))) +
                std::min(std::max(q.x, std::max(q.y, q.z)), 0.0f) - feature.radius +
                0.3f * noise.gradient(p * 1.4f) + 0.1f * noise.gradient(p * 4.1f);
            d = std::max(d, local.y - feature.b.y);
            break;
        }
        case RockFeature::Kind::Spike: {
            const glm::vec3 axis = feature.b - feature.a;
            const float length = glm::length(axis);
            const float t = std::clamp(glm::dot(p - feature.a, axis) / (length * length), 0.0f, 1.0f);
            // The radius shrinks from full at a to nothing at b. The distance is measured straight
            // out from the axis, and the slant turns it into the shorter one square to the sloping
            // side. The length divides here, so a and b must differ.
            const float slant = length / std::sqrt(length * length + feature.radius * feature.radius);
            d = (glm::length(p - (feature.a + axis * t)) - feature.radius * (1.0f - t)) * slant +
                0.12f * noise.gradient(p * 2.2f);
            break;
        }
        }
        nearest = std::min(nearest, d);
    }
    return nearest;
}

// The smooth volumes alone, without roughening, floor or features.
float CaveField::shapeDistance(const glm::vec3& p) const {
    float shape = 0.0f, floorY = 0.0f;
    blend(p, shape, floorY);
    return shape;
}

float CaveField::floorHeight(float x, float z) const {
    float shape = 0.0f, floorY = 0.0f;
    // The height passed is arbitrary, because the floor depends on x and z alone.
    blend(glm::vec3(x, 0.0f, z), shape, floorY);
    return floorY;
}

float CaveField::evaluate(const glm::vec3& p, bool withFloor) const {
    float shape = 0.0f, floorY = 0.0f;
    blend(p, shape, floorY);
    return finish(p, shape, floorY, withFloor, bigDistance);
}

// The halls and passages near a point: the closest stretch of each decides its floor there, the
// floors blend by how far inside each outline the point lies, and their volumes join in a smooth
// union. All but the volumes are the same at every height, so a column works them out once.
void CaveField::prepareColumn(float x, float z, Column& column) const {
    column.x = x;
    column.z = z;
    column.pieces.clear();
    column.across.clear();
    column.segmentFloor.clear();
    const glm::vec3 p(x, 0.0f, z);
    int owners[64];
    float ownerD2[64], ownerFloor[64];
    int ownerCount = 0;
    for (const int index : piecesNear(x, z)) {
        const Piece& piece = pieces[index];
        // Bins are coarser than the boxes, so the exact reach is checked again; what counts at a
        // point then does not depend on where bin edges fall.
        if (p.x < piece.boxMin.x - influence || p.x > piece.boxMax.x + influence ||
            p.z < piece.boxMin.y - influence || p.z > piece.boxMax.y + influence)
            continue;
        column.pieces.push_back(index);
        float d2 = bigDistance, floorY = 0.0f;
        if (piece.isChamber) {
            const Chamber& chamber = chambers[piece.chamber];
            d2 = ellipseDistance(glm::vec2(p.x - chamber.centre.x, p.z - chamber.centre.y), chamber.halfSize);
            floorY = chamber.floorY;
        } else {
            float nearest = bigDistance;
            const glm::vec2 xz(p.x, p.z);
            for (const Segment& segment : piece.segments) {
                const glm::vec2 along = segment.to - segment.from;
                const float lengthSquared = glm::dot(along, along);
                const float t =
                    lengthSquared > 0.0f
                        ? std::clamp(glm::dot(xz - segment.from, along) / lengthSquared, 0.0f, 1.0f)
                        : 0.0f;
                const float across = glm::length(xz - (segment.from + along * t));
                const float segmentFloor = segment.floorFrom + (segment.floorTo - segment.floorFrom) * t;
                // Stored for every segment of every piece kept, in loop order. columnShape walks
                // them with one running index, so both loops must visit the same segments in the
                // same order.
                column.across.push_back(across);
                column.segmentFloor.push_back(segmentFloor);
                if (across < nearest) {
                    nearest = across;
                    // Measured from the edge of the floor, not the widest part of the passage:
                    // semiWidth times the scale is half the floor's width again.
                    d2 = across - piece.semiWidth * tunnelFloorScale;
                    floorY = segmentFloor;
                }
            }
        }
        int slot = 0;
        while (slot < ownerCount && owners[slot] != piece.owner)
            ++slot;
        if (slot == ownerCount) {
            // Owners past the 64th have no say in the floor, but their volumes are already in the
            // column and still shape the rock.
            if (ownerCount == 64)
                continue;
            owners[ownerCount] = piece.owner;
            ownerD2[ownerCount] = d2;
            ownerFloor[ownerCount] = floorY;
            ++ownerCount;
        } else if (d2 < ownerD2[slot]) {
            ownerD2[slot] = d2;
            ownerFloor[slot] = floorY;
        }
    }
    if (ownerCount == 0) {
        column.floorY = 0.0f;
        return;
    }
    float weightSum = 0.0f, floorSum = 0.0f, outline = bigDistance;
    for (int i = 0; i < ownerCount; ++i) {
        // A point 1 m inside a hall with its floor at 0 and 1 m outside a passage with its floor
        // at 2 gets weights of 4.48 and 0.22, so a floor of about 0.09. The upper clamp keeps each
        // weight above zero, so the division below has a sum to divide by.
        const float weight = std::exp(-1.5f * std::clamp(ownerD2[i], -2.0f, 6.0f));
        weightSum += weight;
        floorSum += weight * ownerFloor[i];
        outline = std::min(outline, ownerD2[i]);
    }
    // The floor curves up towards the walls: level until 1.6 m inside the nearest outline, 0.3
    // higher at 0.4 m inside and the full 0.6 from 0.8 m outside.
    column.floorY = floorSum / weightSum + 0.6f * smoothStep(-1.6f, 0.8f, outline);
}

float CaveField::columnShape(const Column& column, float y) const {
    float shape = bigDistance;
    std::size_t segment = 0;
    for (const int index : column.pieces) {
        const Piece& piece = pieces[index];
        float d3 = bigDistance;
        if (piece.isChamber) {
            const Chamber& chamber = chambers[piece.chamber];
            const glm::vec2 reach = chamber.halfSize / chamberFloorScale;
            const glm::vec3 q(column.x - chamber.centre.x, y - chamber.floorY - piece.centreLift,
                              column.z - chamber.centre.y);
            d3 = ellipsoidDistance(q, glm::vec3(reach.x, piece.semiHeight, reach.y));
        } else {
            // Segments within a run join by a plain minimum, as they share end points and
            // cross-section; the smooth union is for whole pieces.
            for (std::size_t i = 0; i < piece.segments.size(); ++i, ++segment)
                d3 = std::min(d3,
                              ellipseDistance(glm::vec2(column.across[segment],
                                                        y - column.segmentFloor[segment] - piece.centreLift),
                                              glm::vec2(piece.semiWidth, piece.semiHeight)));
        }
        shape = shape >= bigDistance ? d3 : smoothMin(shape, d3, blendRadius);
    }
    return shape;
}

float CaveField::columnDistance(const Column& column, float y, float relevantWithin) const {
    return finish(glm::vec3(column.x, y, column.z), columnShape(column, y), column.floorY, true,
                  relevantWithin);
}

// As columnDistance but without the floor, so the volume goes on below it to the bottom of the
// ellipse.
float CaveField::columnWallDistance(const Column& column, float y, float relevantWithin) const {
    return finish(glm::vec3(column.x, y, column.z), columnShape(column, y), column.floorY, false,
                  relevantWithin);
}

float CaveField::finish(const glm::vec3& p, float shape, float floorY, bool withFloor,
                        float relevantWithin) const {
    // Far from any wall the roughening cannot change the sign, so it is skipped there.
    if (shape > 3.5f)
        return shape;
    float d = shape > -3.5f ? shape + roughness(p) : shape;
    if (withFloor)
        d = std::max(d, floorY - p.y);
    // A feature changes the maximum only when nearer than -d, so that is as far as the search
    // goes. The caller's limit cuts it further: with d = -5, a limit of 1 and a feature 3 m away,
    // the result may be -5 instead of -3, but values above minus the limit stay exact.
    if (!features.empty())
        d = std::max(d, -featureDistance(p, std::min(-d, relevantWithin)));
    return d;
}

// Unit vector from rock towards air, by central differences over 8 cm each way. The field grows
// into the rock, hence the minus sign; where it is flat in all directions the answer is straight
// up.
glm::vec3 CaveField::airNormal(const glm::vec3& p) const {
    const float h = 0.08f;
    const glm::vec3 gradient(distance(p + glm::vec3(h, 0, 0)) - distance(p - glm::vec3(h, 0, 0)),
                             distance(p + glm::vec3(0, h, 0)) - distance(p - glm::vec3(0, h, 0)),
                             distance(p + glm::vec3(0, 0, h)) - distance(p - glm::vec3(0, 0, h)));
    const float length = glm::length(gradient);
    return length > 0.0f ? -gradient / length : glm::vec3(0.0f, 1.0f, 0.0f);
}

// Distance along the ray to the first rock found, or -1 when none turns up before `limit`. A start
// already in rock gives 0. `direction` must have unit length for the result to be a distance.
float marchToWall(const CaveField& field, const glm::vec3& from, const glm::vec3& direction, float limit) {
    float travelled = 0.0f;
    while (travelled < limit) {
        const float d = field.distance(from + direction * travelled);
        if (d >= 0.0f) {
            // Back up in small steps to the surface.
            float low = std::max(travelled - 0.5f, 0.0f), high = travelled;
            for (int i = 0; i < 20; ++i) {
                const float mid = 0.5f * (low + high);
                (field.distance(from + direction * mid) >= 0.0f ? high : low) = mid;
            }
            return high;
        }
        // Blending and roughening make the field only roughly a distance, so half of it is trusted
        // at a time. The lower limit keeps the march moving near a wall it runs along; rock
        // thinner than a step can be passed over.
        travelled += std::max(0.05f, std::min(-d * 0.5f, 0.5f));
    }
    return -1.0f;
}
