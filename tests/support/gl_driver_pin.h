#pragma once

#include <dlfcn.h>
#include <link.h>

#include <cstring>

// Mesa's software driver keeps a few small blocks from the first draw call in its own globals and
// frees them nowhere; when glfwTerminate unloads the driver those blocks turn into a leak report
// under LeakSanitizer that names no module. Keeping the loaded DRI driver resident until the process
// ends leaves them reachable, so the sanitizer build reports only leaks of our own.
// Call once a context exists (the driver is loaded by then); harmless to call more than once.
inline void pinGlDriver() {
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void*) {
            if (info->dlpi_name && std::strstr(info->dlpi_name, "_dri.so")) {
                dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
            }
            return 0;
        },
        nullptr);
}
