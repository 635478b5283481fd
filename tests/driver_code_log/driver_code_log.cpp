// Preloaded into the game (LD_PRELOAD): every time the GL driver starts building machine code
// (llvmpipe makes an LLVM module for each shader variant it compiles), writes one line
// "frame K NAME" to the file named by PELLIX_DRIVER_CODE_LOG, K being the frames the game's loop had
// begun (its event polls; 0 while it loads). A test can then tell whether anything was compiled
// during play, the hitch a player sees the first time something new is drawn.
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace {

std::atomic<long> framesBegun{0};

template <typename Function> Function next(const char* name) {
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

int logFile() {
    static const int fd = [] {
        const char* path = std::getenv("PELLIX_DRIVER_CODE_LOG");
        return path != nullptr ? open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644) : -1;
    }();
    return fd;
}

} // namespace

extern "C" {

void* LLVMModuleCreateWithNameInContext(const char* name, void* context) {
    using Create = void* (*)(const char*, void*);
    static const Create real = next<Create>("LLVMModuleCreateWithNameInContext");
    if (const int fd = logFile(); fd >= 0) {
        char line[256];
        const int length = std::snprintf(line, sizeof line, "frame %ld %s\n", framesBegun.load(),
                                         name != nullptr ? name : "?");
        if (length > 0) {
            // One write per line: the driver compiles on more than one thread.
            [[maybe_unused]] const ssize_t written =
                write(fd, line,
                      static_cast<std::size_t>(length) < sizeof line ? static_cast<std::size_t>(length)
                                                                     : sizeof line - 1);
        }
    }
    return real != nullptr ? real(name, context) : nullptr;
}

void glfwPollEvents() {
    using Poll = void (*)();
    static const Poll real = next<Poll>("glfwPollEvents");
    ++framesBegun;
    real();
}

void glfwWaitEventsTimeout(double timeout) {
    using Wait = void (*)(double);
    static const Wait real = next<Wait>("glfwWaitEventsTimeout");
    ++framesBegun;
    real(timeout);
}
}
