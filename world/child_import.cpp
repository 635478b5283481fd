#include "world/child_import.h"

#include <cstring>
#include <type_traits>
#include <utility>

namespace {

// Writer and Reader walk a model the same way (transferModel), one into bytes, one out of them.
class Writer {
public:
    template <typename T> bool value(const T& value) {
        static_assert(std::is_trivially_copyable<T>::value, "plain values only");
        bytes.append(reinterpret_cast<const char*>(&value), sizeof value);
        return true;
    }
    bool flag(bool flag) { return value<std::uint8_t>(flag ? 1 : 0); }
    bool text(const std::string& text) {
        value<std::uint64_t>(text.size());
        bytes += text;
        return true;
    }
    template <typename T> bool array(const std::vector<T>& items) {
        value<std::uint64_t>(items.size());
        if (!items.empty()) {
            bytes.append(reinterpret_cast<const char*>(items.data()), items.size() * sizeof(T));
        }
        return true;
    }
    template <typename T> bool count(const std::vector<T>& items) {
        return value<std::uint64_t>(items.size());
    }
    std::string bytes;
};

class Reader {
public:
    Reader(const char* bytes, std::size_t size) : at_(bytes), end_(bytes + size) {}
    template <typename T> bool value(T& value) {
        static_assert(std::is_trivially_copyable<T>::value, "plain values only");
        return take(&value, sizeof value);
    }
    bool flag(bool& flag) {
        std::uint8_t value = 0;
        flag = take(&value, 1) && value != 0;
        return value <= 1;
    }
    bool text(std::string& text) {
        std::uint64_t size = 0;
        if (!value(size) || size > left()) {
            return false;
        }
        text.assign(at_, size);
        at_ += size;
        return true;
    }
    template <typename T> bool array(std::vector<T>& items) {
        std::uint64_t count = 0;
        if (!value(count) || count > left() / sizeof(T)) {
            return false;
        }
        items.resize(count);
        return take(items.data(), count * sizeof(T));
    }
    // A count of records each at least a byte long.
    template <typename T> bool count(std::vector<T>& items) {
        std::uint64_t count = 0;
        if (!value(count) || count > left()) {
            return false;
        }
        items.resize(count);
        return true;
    }
    bool atEnd() const { return at_ == end_; }

private:
    std::size_t left() const { return static_cast<std::size_t>(end_ - at_); }
    bool take(void* out, std::size_t size) {
        if (size > left()) {
            return false;
        }
        if (size == 0) {
            return true; // an empty array's data() may be null, which memcpy must not see
        }
        std::memcpy(out, at_, size);
        at_ += size;
        return true;
    }
    const char* at_;
    const char* end_;
};

// Every field of a model, in one order for both ways. `ModelType` is Model or const Model.
template <typename Stream, typename ModelType> bool transferModel(Stream& io, ModelType& model) {
    if (!io.count(model.meshes)) {
        return false;
    }
    for (auto& mesh : model.meshes) {
        if (!io.text(mesh.name) || !io.value(mesh.indexCount) || !io.value(mesh.modelMatrix) ||
            !io.value(mesh.centroid) || !io.array(mesh.positions) || !io.array(mesh.normals) ||
            !io.array(mesh.uvs) || !io.array(mesh.indices) || !io.array(mesh.tangents)) {
            return false;
        }
    }
    if (!io.count(model.lights)) {
        return false;
    }
    for (auto& light : model.lights) {
        if (!io.value(light.color) || !io.value(light.position) || !io.value(light.attenuation) ||
            !io.text(light.name)) {
            return false;
        }
    }
    return io.value(model.interactionRadius) && io.value(model.doorPosition) &&
           io.value(model.key1Position) && io.value(model.key2Position) && io.flag(model.hasDoor) &&
           io.flag(model.hasKey1) && io.flag(model.hasKey2) && io.flag(model.key1Taken) &&
           io.flag(model.key2Taken);
}

} // namespace

std::string serializeModel(const Model& model) {
    Writer out;
    std::size_t size = 1024;
    for (const ModelMesh& mesh : model.meshes) {
        size += 256 + mesh.name.size() + mesh.positions.size() * (2 * sizeof(glm::vec3) + sizeof(glm::vec2)) +
                mesh.tangents.size() * sizeof(glm::vec3) + mesh.indices.size() * sizeof(std::uint32_t);
    }
    out.bytes.reserve(size + model.lights.size() * (64 + sizeof(PointLight)));
    transferModel(out, model);
    return std::move(out.bytes);
}

bool deserializeModel(const char* bytes, std::size_t size, Model& model) {
    Reader in(bytes, size);
    return transferModel(in, model) && in.atEnd();
}

#if defined(_WIN32)

// No fork here: the files are imported in the game itself.
ChildImport::ChildImport(std::vector<std::string> paths, int timeoutSeconds)
    : paths_(std::move(paths)), timeoutSeconds_(timeoutSeconds) {}

ChildImport::~ChildImport() = default;

bool ChildImport::load(const std::string& path, Model& model, std::string& error) {
    return model.load(path, error);
}

std::string importCrashReason(const void*, std::size_t, const char*, int) {
    return {};
}

bool limitAddressSpace(std::size_t) {
    return false;
}

#else

#if defined(__SANITIZE_ADDRESS__)
#define PELLIX_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PELLIX_ADDRESS_SANITIZER 1
#endif
#endif

#if defined(PELLIX_ADDRESS_SANITIZER)
#include <sanitizer/common_interface_defs.h>
#endif

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <poll.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

bool writeAll(int fd, const char* bytes, std::size_t size) {
    while (size > 0) {
        const ssize_t done = write(fd, bytes, size);
        if (done < 0 && errno == EINTR) {
            continue;
        }
        if (done <= 0) {
            return false;
        }
        bytes += done;
        size -= static_cast<std::size_t>(done);
    }
    return true;
}

// In the child a crash must end the child, not run the parent's handlers (a sanitizer's or a
// fuzzer's would report the crash as the parent's own).
void restoreCrashSignals() {
    for (const int signal : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) {
        std::signal(signal, SIG_DFL);
    }
    // A file size limit (the memory file counts) must fail the write, not end the child.
    std::signal(SIGXFSZ, SIG_IGN);
#if defined(PELLIX_ADDRESS_SANITIZER)
    // A sanitizer's death callback (the fuzzer saves the input as its own crash) is the parent's.
    __sanitizer_set_death_callback(nullptr);
#endif
}

// Forks a child that runs `importOne(i)` for i in [0, count), writing what each returns to the
// pipe as its report; `readEnd` is the parent's end of that pipe.
template <typename ImportOne> pid_t startChild(std::size_t count, ImportOne importOne, int& readEnd) {
    int ends[2];
    if (pipe(ends) != 0) {
        return -1;
    }
    const pid_t parent = getpid();
    const pid_t child = fork();
    if (child == 0) {
        close(ends[0]);
        // The importer ends with the process that asked for it (a game stopped hard, a fuzzer that
        // gave up on an input), never left running on its own.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != parent) {
            _exit(1);
        }
        restoreCrashSignals();
        limitAddressSpace(importerHeadroom);
        for (std::size_t i = 0; i < count; ++i) {
            const std::string report = importOne(i);
            if (!writeAll(ends[1], report.data(), report.size())) {
                _exit(1);
            }
        }
        // _exit: the parent's buffered output and exit handlers stay the parent's.
        _exit(0);
    }
    close(ends[1]);
    if (child < 0) {
        close(ends[0]);
        return -1;
    }
    readEnd = ends[0];
    return child;
}

} // namespace

bool limitAddressSpace(std::size_t headroom) {
#if defined(PELLIX_ADDRESS_SANITIZER)
    (void)headroom;
    return false;
#else
    unsigned long pages = 0;
    std::FILE* statm = std::fopen("/proc/self/statm", "r");
    const bool known = statm && std::fscanf(statm, "%lu", &pages) == 1;
    if (statm) {
        std::fclose(statm);
    }
    if (!known) {
        return false;
    }
    const rlim_t cap = static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + headroom;
    rlimit limit{};
    if (getrlimit(RLIMIT_AS, &limit) != 0) {
        return false;
    }
    if ((limit.rlim_max != RLIM_INFINITY && limit.rlim_max < cap) ||
        (limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur <= cap)) {
        return true; // already tighter (a cap the caller set keeps its word in the child)
    }
    limit.rlim_cur = cap;
    return setrlimit(RLIMIT_AS, &limit) == 0;
#endif
}

namespace {

std::string describeEnd(int status) {
    if (WIFSIGNALED(status)) {
        return std::string("the importer crashed on it (") + strsignal(WTERMSIG(status)) + ")";
    }
    return "the importer crashed on it (exit status " + std::to_string(WEXITSTATUS(status)) + ")";
}

void reap(pid_t child, int& status) {
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
}

// The child's report on one file: whether it loaded, the importer's reason, and where its model
// ends in the memory file.
struct Report {
    std::uint8_t loaded = 0;
    std::uint8_t transferred = 0; // 0: the model could not be written (a file size limit, a full memory)
    std::uint64_t end = 0;
    std::uint64_t errorSize = 0;
};

} // namespace

ChildImport::ChildImport(std::vector<std::string> paths, int timeoutSeconds)
    : paths_(std::move(paths)), results_(paths_.size()), timeoutSeconds_(timeoutSeconds) {
    models_ = memfd_create("pellix-models", MFD_CLOEXEC);
    if (models_ >= 0) {
        startChildAt(0);
    }
}

ChildImport::~ChildImport() {
    next_ = paths_.size(); // nothing more to import
    endChild(true, {});
    if (models_ >= 0) {
        close(models_);
    }
}

void ChildImport::startChildAt(std::size_t first) {
    next_ = first;
    if (first >= paths_.size()) {
        return;
    }
    // The child appends at the memory file's end: models of earlier children stay where they are.
    const off_t end = lseek(models_, 0, SEEK_END);
    written_ = end < 0 ? 0 : static_cast<std::uint64_t>(end);
    child_ = startChild(
        paths_.size() - first,
        [this, first](std::size_t i) {
            Model model;
            std::string error;
            Report report;
            report.loaded = model.load(paths_[first + i], error) ? 1 : 0;
            const std::string bytes = serializeModel(model);
            report.transferred = writeAll(models_, bytes.data(), bytes.size()) ? 1 : 0;
            const off_t end = lseek(models_, 0, SEEK_CUR);
            report.end = end < 0 ? written_ : static_cast<std::uint64_t>(end);
            written_ = report.end;
            report.errorSize = error.size();
            return std::string(reinterpret_cast<const char*>(&report), sizeof report) + error;
        },
        reports_);
}

void ChildImport::endChild(bool kill, const std::string& reason) {
    if (reports_ >= 0) {
        close(reports_);
        reports_ = -1;
    }
    if (child_ <= 0) {
        return;
    }
    if (kill) {
        ::kill(child_, SIGKILL);
    }
    int status = 0;
    reap(child_, status);
    child_ = -1;
    // The file the child was on when it ended early is the one it did not survive; the files after
    // it get a child of their own.
    if (next_ < paths_.size()) {
        Result crashed;
        crashed.crashed = true;
        crashed.error = reason.empty() ? describeEnd(status) : reason;
        results_[next_] = std::move(crashed);
        startChildAt(next_ + 1);
    }
}

bool ChildImport::awaitNextResult() {
    if (child_ <= 0) {
        return false;
    }
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(timeoutSeconds_);
    // Reads exactly `size` bytes of the report before the deadline.
    auto readReport = [&](char* out, std::size_t size) {
        while (size > 0) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            pollfd waiting{reports_, POLLIN, 0};
            const int ready = left.count() > 0 ? poll(&waiting, 1, static_cast<int>(left.count())) : 0;
            if (ready < 0 && errno == EINTR) {
                continue;
            }
            if (ready == 0) {
                return 0; // too late
            }
            const ssize_t got = ready > 0 ? read(reports_, out, size) : -1;
            if (got < 0 && errno == EINTR) {
                continue;
            }
            if (got <= 0) {
                return -1; // the child ended
            }
            out += got;
            size -= static_cast<std::size_t>(got);
        }
        return 1;
    };
    Report report;
    int got = readReport(reinterpret_cast<char*>(&report), sizeof report);
    Result result;
    if (got == 1) {
        result.error.resize(report.errorSize);
        got = readReport(&result.error[0], report.errorSize);
    }
    if (got == 0) {
        endChild(true, "the importer did not finish it within " + std::to_string(timeoutSeconds_) + " s");
        return true;
    }
    if (got < 0) {
        endChild(false, {});
        return true;
    }
    result.loaded = report.loaded != 0;
    result.transferred = report.transferred != 0;
    result.begin = written_;
    result.end = report.end;
    written_ = report.end;
    results_[next_++] = std::move(result);
    if (next_ == paths_.size()) {
        endChild(false, {});
    }
    return true;
}

bool ChildImport::load(const std::string& path, Model& model, std::string& error) {
    std::size_t index = 0;
    while (index < paths_.size() && paths_[index] != path) {
        ++index;
    }
    if (index < paths_.size()) {
        while (!results_[index] && awaitNextResult()) {
        }
    }
    if (index == paths_.size() || !results_[index]) {
        return model.load(path, error); // no child to import it
    }
    const Result& result = *results_[index];
    if (result.crashed) {
        error = result.error;
        return false;
    }
    if (!result.transferred) {
        return model.load(path, error); // the importer came through it: import it here
    }
    // The models are read where they lie in the memory file.
    const std::size_t size = static_cast<std::size_t>(result.end - result.begin);
    const long page = sysconf(_SC_PAGESIZE);
    const off_t mapBegin = static_cast<off_t>(result.begin - result.begin % static_cast<std::uint64_t>(page));
    const std::size_t lead = static_cast<std::size_t>(static_cast<off_t>(result.begin) - mapBegin);
    void* mapped = mmap(nullptr, lead + size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, models_, mapBegin);
    Model imported;
    const bool whole =
        mapped != MAP_FAILED && deserializeModel(static_cast<const char*>(mapped) + lead, size, imported);
    if (mapped != MAP_FAILED) {
        munmap(mapped, lead + size);
    }
    if (!whole) {
        return model.load(path, error); // the memory file let us down: import it here
    }
    model = std::move(imported);
    error = result.error;
    return result.loaded;
}

std::string importCrashReason(const void* bytes, std::size_t size, const char* formatHint,
                              int timeoutSeconds) {
    int reports = -1;
    const pid_t child = startChild(
        1,
        [&](std::size_t) {
            Model model;
            std::string error;
            model.loadFromMemory(bytes, size, formatHint, error);
            return std::string(1, '\1');
        },
        reports);
    if (child < 0) {
        return {};
    }
    // Bounded, so a file the importer hangs on cannot hold the caller (a fuzzer's run) forever.
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(timeoutSeconds);
    char report = 0;
    ssize_t got = -1;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        pollfd waiting{reports, POLLIN, 0};
        const int ready = left.count() > 0 ? poll(&waiting, 1, static_cast<int>(left.count())) : 0;
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        if (ready <= 0) {
            kill(child, SIGKILL);
            close(reports);
            int status = 0;
            reap(child, status);
            return "the importer did not finish it within " + std::to_string(timeoutSeconds) + " s";
        }
        while ((got = read(reports, &report, 1)) < 0 && errno == EINTR) {
        }
        break;
    }
    close(reports);
    int status = 0;
    reap(child, status);
    return got == 1 ? std::string() : describeEnd(status);
}

#endif
