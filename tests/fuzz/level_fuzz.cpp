// A level file on arbitrary bytes, the way the game takes it in: the importer's crash check, the importer
// with the game's post-processing, our conversion into plain meshes, then the physics' check of every mesh.
// Whatever the file holds, it is refused with a reason or becomes meshes whose indices stay inside their
// vertices, and the physics takes or refuses each without harm.

#include "fuzz/fuzz_check.h"
#include "world/child_import.h"
#include "world/model.h"
#include "world/physics_environment.h"

#include <cstddef>
#include <cstdint>
#include <string>

// A file that makes the importer ask for ever more memory is refused once it reaches the cap; the
// game's cap is 512 MB, a quarter of it shows the same and fills four times less memory first (the
// committed input that grows a vector to the cap took a minute on a busy machine with the full one).
// Under AddressSanitizer (the fuzzer's build) such a request ends in a report; elsewhere the address
// space is capped, and the importing child keeps the tighter cap.
constexpr std::size_t fuzzHeadroom = importerHeadroom / 4;
extern "C" const char* __asan_default_options() {
    return "max_allocation_size_mb=128";
}

// An input the importer takes longer than this on is left to the game's own time limit: the
// fuzzer's time per input stays for our code.
constexpr int importerSeconds = 5;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool capped = limitAddressSpace(fuzzHeadroom);
    (void)capped;
    // The game never imports a file the importer does not come through in a child process.
    if (!importCrashReason(data, size, "dae", importerSeconds).empty()) {
        return 0;
    }
    Model model;
    std::string error;
    if (!model.loadFromMemory(data, size, "dae", error)) {
        FUZZ_CHECK(!error.empty());
        FUZZ_CHECK(model.meshes.empty());
        return 0;
    }
    for (const ModelMesh& mesh : model.meshes) {
        FUZZ_CHECK(mesh.indices.size() % 3 == 0);
        FUZZ_CHECK(mesh.indexCount == static_cast<std::int32_t>(mesh.indices.size()));
        FUZZ_CHECK(mesh.normals.size() == mesh.positions.size() && mesh.uvs.size() == mesh.positions.size());
        for (const std::uint32_t index : mesh.indices) {
            FUZZ_CHECK(index < mesh.positions.size());
        }
    }
    PhysicsEnvironment physics;
    physics.addStaticModel(model);
    missingLevelNodes(model);
    return 0;
}
