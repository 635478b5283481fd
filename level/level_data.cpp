#include "level/level_data.h"

#include "level/noise.h"

MeshData collisionMesh(const LevelData& level) {
    MeshData all;
    for (const SceneFile* file : {&level.cave, &level.entrance})
        for (const NamedMesh& named : file->meshes)
            all.append(named.mesh);
    return all;
}

std::uint32_t subSeed(std::uint32_t seed, std::uint32_t attempt) {
    if (attempt == 0)
        return seed;
    // Two rounds of mixing keep neighbouring seeds' retries apart; zero is the shipped cave, never a retry.
    const std::uint32_t derived = mixBits(mixBits(seed ^ 0x9e3779b9U) + attempt * 0x85ebca6bU);
    return derived == shippedCaveSeed ? 1U : derived;
}
