// Preloaded into a program (LD_PRELOAD), writes the path of every file it opens, one a line, to the
// file named by PELLIX_OPEN_LOG_FILE: a test can then tell which files a run read, without strace.
// Our own definitions of open() must not meet the fortified inline ones.
#undef _FORTIFY_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

using OpenFunction = int (*)(const char*, int, ...);
using OpenAtFunction = int (*)(int, const char*, int, ...);
using FopenFunction = FILE* (*)(const char*, const char*);

template <typename Function> Function next(const char* name) {
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

int logFile() {
    static const int fd = [] {
        const char* path = std::getenv("PELLIX_OPEN_LOG_FILE");
        static const OpenFunction realOpen = next<OpenFunction>("open");
        return path != nullptr && realOpen != nullptr
                   ? realOpen(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644)
                   : -1;
    }();
    return fd;
}

void note(const char* path) {
    const int fd = logFile();
    if (fd < 0 || path == nullptr) {
        return;
    }
    char line[4096];
    const std::size_t length = strnlen(path, sizeof line - 1);
    std::memcpy(line, path, length);
    line[length] = '\n';
    // One write per line, O_APPEND: lines of threads and forked children do not interleave.
    [[maybe_unused]] const ssize_t written = ::write(fd, line, length + 1);
}

// Notes the path, then hands over to the function the preload stands in for.
template <typename Function> Function logged(const char* name, const char* path) {
    note(path);
    return next<Function>(name);
}

} // namespace

// The mode argument, which open() reads only with O_CREAT or O_TMPFILE.
#define PELLIX_OPEN_MODE(flags)                                                                              \
    mode_t mode = 0;                                                                                         \
    if (((flags) & (O_CREAT | O_TMPFILE)) != 0) {                                                            \
        va_list arguments;                                                                                   \
        va_start(arguments, flags);                                                                          \
        mode = static_cast<mode_t>(va_arg(arguments, unsigned int));                                         \
        va_end(arguments);                                                                                   \
    }

extern "C" {

int open(const char* path, int flags, ...) {
    PELLIX_OPEN_MODE(flags);
    return logged<OpenFunction>("open", path)(path, flags, mode);
}

int open64(const char* path, int flags, ...) {
    PELLIX_OPEN_MODE(flags);
    return logged<OpenFunction>("open64", path)(path, flags, mode);
}

int openat(int directory, const char* path, int flags, ...) {
    PELLIX_OPEN_MODE(flags);
    return logged<OpenAtFunction>("openat", path)(directory, path, flags, mode);
}

int openat64(int directory, const char* path, int flags, ...) {
    PELLIX_OPEN_MODE(flags);
    return logged<OpenAtFunction>("openat64", path)(directory, path, flags, mode);
}

FILE* fopen(const char* path, const char* mode) {
    return logged<FopenFunction>("fopen", path)(path, mode);
}

FILE* fopen64(const char* path, const char* mode) {
    return logged<FopenFunction>("fopen64", path)(path, mode);
}

} // extern "C"
