#pragma once

#include "level/noise.h"

#include <glm/glm.hpp>

#include <string>
#include <vector>

// The cave as a signed distance field: negative in the air, positive in the rock, about metres.

// A hall shaped like a squashed dome over a flat floor.
struct Chamber {
    std::string name;
    glm::vec2 centre{0.0f};   // x, z
    float floorY = 0.0f;      // a multiple of half a metre, so no grid plane lies on it
    glm::vec2 halfSize{8.0f}; // floor half-widths along x and z
    float ceiling = 9.0f;     // height of the dome's top above the floor
};

// A winding passage through control points (x, floor height, z) with a flat floor.
struct Tunnel {
    std::string name;
    std::vector<glm::vec3> controls;
    float floorWidth = 5.5f;
    float clearHeight = 7.5f;
};

// Solid rock added inside the air: pedestals, ledges, stalactites and stalagmites.
struct RockFeature {
    enum class Kind { Column, Block, Spike } kind = Kind::Column;
    glm::vec3 a{0.0f};   // column: base centre; block: centre; spike: wide root
    glm::vec3 b{0.0f};   // column: (radius, height, 0); block: half sizes; spike: tip
    float radius = 0.0f; // spike: root radius; block: edge rounding
    float yaw = 0.0f;    // block: turn about +Y, radians
};

struct CaveLayout {
    std::vector<Chamber> chambers;
    std::vector<Tunnel> tunnels;
    std::vector<RockFeature> features;
};

class CaveField {
public:
    CaveField(const CaveLayout& layout, std::uint32_t seed);

    // The whole field: smooth union of the halls and passages, roughened walls, flat floors, features.
    float distance(const glm::vec3& p) const { return evaluate(p, true); }
    // The same without the floor: how far the walls, ceiling and features are (for clearance tests).
    float wallDistance(const glm::vec3& p) const { return evaluate(p, false); }
    // The smooth union of halls and passages alone, before roughening: the planner's idea of the cave.
    float shapeDistance(const glm::vec3& p) const;
    // The floor height under (x, z), blended between neighbouring halls and passages.
    float floorHeight(float x, float z) const;
    // Unit normal pointing into the air.
    glm::vec3 airNormal(const glm::vec3& p) const;

    // A vertical line through the field at (x, z): what every height on it shares (the halls and
    // passages near it, their floors, the floor height), worked out once. Reuse one for many lines.
    struct Column {
        float x = 0.0f, z = 0.0f;
        float floorY = 0.0f; // floorHeight(x, z)
        std::vector<int> pieces;
        std::vector<float> across, segmentFloor; // each passage piece's segments in turn
    };
    void prepareColumn(float x, float z, Column& column) const;
    // The same values as distance, wallDistance and shapeDistance at (column.x, y, column.z). Given
    // `relevantWithin`, a value below -relevantWithin may come out as any other value below it (fewer
    // features are looked at): for callers that only ask whether the air reaches that far.
    float columnDistance(const Column& column, float y, float relevantWithin = 1.0e6f) const;
    float columnWallDistance(const Column& column, float y, float relevantWithin = 1.0e6f) const;
    float columnShape(const Column& column, float y) const;

    glm::vec3 boundsMin() const { return lower; }
    glm::vec3 boundsMax() const { return upper; }

private:
    struct Segment {
        glm::vec2 from, to;
        float floorFrom, floorTo;
    };
    struct Piece { // one hall, or one stretch of a passage
        bool isChamber = false;
        int chamber = -1;
        std::vector<Segment> segments;
        float semiWidth = 0.0f, semiHeight = 0.0f, centreLift = 0.0f;
        glm::vec2 boxMin{0.0f}, boxMax{0.0f};
        int owner = -1; // the hall or passage the piece belongs to, for the floor blend
    };

    float evaluate(const glm::vec3& p, bool withFloor) const;
    // The field from the blended shape and floor at a point.
    float finish(const glm::vec3& p, float shape, float floorY, bool withFloor, float relevantWithin) const;
    const std::vector<int>& piecesNear(float x, float z) const;
    float roughness(const glm::vec3& p) const;
    // The nearest feature's distance where it could come closer than `relevant`; features that
    // cannot are skipped (their bound says so), which leaves every result the same to the bit.
    float featureDistance(const glm::vec3& p, float relevant) const;
    void blend(const glm::vec3& p, float& shape, float& floorY) const;

    std::vector<Chamber> chambers;
    std::vector<Piece> pieces;
    std::vector<RockFeature> features;
    // A sphere around each feature and what its distance is scaled and roughened by:
    // distance >= (|p - centre| - radius) * scale - roughening wherever p lies outside the sphere.
    struct FeatureBound {
        glm::vec3 centre{0.0f};
        float radius = 0.0f, scale = 1.0f, roughening = 0.0f;
    };
    std::vector<FeatureBound> featureBounds;
    Noise noise;
    glm::vec3 lower{0.0f}, upper{0.0f};
    // Pieces listed per square bin of the ground plan, so a sample looks only at its neighbours.
    float binSize = 4.0f;
    int binsX = 0, binsZ = 0;
    glm::vec2 binOrigin{0.0f};
    std::vector<std::vector<int>> bins;
    std::vector<int> noPieces;
    // Features listed per bin too: each feature that could matter to a point of the bin when the
    // caller asks about the nearest `featureListReach` metres or less.
    std::vector<std::vector<int>> featureBins;
};

// The dense centre line of a passage: Catmull-Rom through its controls, points about `step` apart,
// with the floor eased between control heights.
std::vector<glm::vec3> tunnelCentreLine(const Tunnel& tunnel, float step);

// Walks from a point along a direction until the field turns solid; returns the distance walked, or -1
// when no rock comes within the limit.
float marchToWall(const CaveField& field, const glm::vec3& from, const glm::vec3& direction, float limit);
