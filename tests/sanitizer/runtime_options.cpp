// Linked into sanitizer builds only: options of the sanitizer runtime itself, before ASAN_OPTIONS
// (which may still set them otherwise).
//
// intercept_tls_get_addr=0: the runtime of GCC 12 (up to GCC 13 and LLVM 16) takes a dynamic TLS
// block whose address ends in 0x010 within its page for the header of glibc 2.19 and reads the two
// words before it as the block's place and size. glibc has no such header since 2.25, so a block
// that lands there by chance gives LeakSanitizer's tracer a garbage range, and it dies at exit
// ("Tracer caught signal 11", "DTLS 12 at 0x1b80-0x1800002c82"), after the run itself ended well.
// Leak checking stays whole: the dynamic loader allocates those blocks, and LeakSanitizer takes
// every block the loader allocated as reachable and scans it (its use_ld_allocations), with or
// without the interception.
extern "C" const char* __asan_default_options() {
    return "intercept_tls_get_addr=0";
}
