// Linked into sanitizer builds only. Mesa's software driver leaks a few bytes per context and is
// unloaded before LeakSanitizer looks, so its frames cannot be named in a suppression. Pinning it
// in memory keeps those frames attributable to the driver (see tests/lsan.supp).
#include <dlfcn.h>

#include <cstdlib>
#include <string>

namespace {

__attribute__((constructor)) void keepGlDriverLoaded() {
    const char* configured = std::getenv("LIBGL_DRIVERS_PATH");
    const std::string directory = configured ? configured : "/usr/lib/x86_64-linux-gnu/dri";
    // Never closed: RTLD_NODELETE is the point.
    dlopen((directory + "/swrast_dri.so").c_str(), RTLD_NOW | RTLD_NODELETE);
}

} // namespace
