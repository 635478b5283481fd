// Linked into ThreadSanitizer builds only. The GL driver (Mesa's llvmpipe and the LLVM it compiles
// shaders with) and OpenAL Soft run threads of their own and are not built with the sanitizer: it
// sees only half of their synchronisation and would report their internals. Only those libraries
// are left out, with libgcc's lock around its table of unwinding frames (reported as locked twice
// in _Unwind_Find_FDE when the driver registers frames); every access of ours stays checked. The
// driver stays loaded (keep_gl_driver_loaded.cpp): the sanitizer stops when a library named here
// is unloaded.
extern "C" const char* __tsan_default_suppressions() {
    return "called_from_lib:swrast_dri.so\n"
           "called_from_lib:libLLVM-15.so.1\n"
           "called_from_lib:libopenal.so.1\n"
           "race:swrast_dri.so\n"
           "race:libLLVM-15.so.1\n"
           "race:libopenal.so.1\n"
           "mutex:libgcc_s.so.1\n";
}
