#pragma once

#include "world/model.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The importer we ship (Debian's Assimp) crashes, rather than fails, on some malformed Collada
// files, and would take the whole game down with it. So the level's files are imported by a
// short-lived child process, and the models come back through a memory file: a file the importer
// crashes on is refused with a reason like any other refused file. The child imports while the game
// opens its window and compiles its shaders, so on two cores the import costs less start-up time
// than before, not more.
class ChildImport {
public:
    // Forks the child, which imports `paths` in order. Call it before any thread is started.
    explicit ChildImport(std::vector<std::string> paths, int timeoutSeconds = 120);
    ~ChildImport();
    ChildImport(const ChildImport&) = delete;
    ChildImport& operator=(const ChildImport&) = delete;

    // Model::load's answer for one of the paths, as the child imported it. An importer that crashed
    // or hung on the file is a refusal: "the importer crashed on it (Segmentation fault)". A path
    // not given at construction, or no child at all (the fork failed), is imported here.
    bool load(const std::string& path, Model& model, std::string& error);

private:
    struct Result {
        bool crashed = false; // the importer did not come through: `error` says how
        bool loaded = false;
        bool transferred = false; // the model is in the memory file
        std::string error;
        std::uint64_t begin = 0, end = 0; // the model's bytes in the memory file
    };

    void startChildAt(std::size_t first);
    // Reads the child's next report, or learns how it ended; false when no child runs.
    bool awaitNextResult();
    void endChild(bool kill, const std::string& reason);

    std::vector<std::string> paths_;
    std::vector<std::optional<Result>> results_;
    std::size_t next_ = 0; // the path the running child is on
    int timeoutSeconds_;
    int child_ = -1;            // process id
    int reports_ = -1;          // read end of the pipe the child reports on
    int models_ = -1;           // the memory file the child writes the models to
    std::uint64_t written_ = 0; // where the running child's next model begins
};

// A broken file can make the importer ask for gigabytes (one asked for 3 GB at once and went on
// filling 12 GB for minutes before giving up). Caps this process's address space at what it uses
// now plus `headroom`, so such a request fails at once with std::bad_alloc, which the importer turns
// into its reason. The child does this itself. Does nothing under AddressSanitizer, whose shadow
// memory is address space; false when the cap could not be set.
constexpr std::size_t importerHeadroom = std::size_t(512) << 20;
bool limitAddressSpace(std::size_t headroom);

// Whether the importer survives a file's bytes in memory, tried in a child process; `formatHint`
// is its extension ("dae"). Empty when it does, else how the importer ended; a child still at work
// after `timeoutSeconds` is killed and counts as not coming through.
std::string importCrashReason(const void* bytes, std::size_t size, const char* formatHint,
                              int timeoutSeconds = 20);

// A model as bytes and back, the way it travels from the child (exposed for its test).
std::string serializeModel(const Model& model);
bool deserializeModel(const char* bytes, std::size_t size, Model& model);
