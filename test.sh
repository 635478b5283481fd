#!/usr/bin/env bash
# Builds Tobolt Pellix with its tests (installing what it needs) and runs the whole suite.
#   ./test.sh              Release build in build/
#   ./test.sh --sanitize   AddressSanitizer + UndefinedBehaviorSanitizer build in build-sanitize/
#   ./test.sh --tsan       ThreadSanitizer build in build-tsan/, running the tests of the parts that
#                          share the game with other threads (sound, video capture, the level loaded
#                          and the next cave made on threads, the proof's two threads, Bullet's worlds
#                          made on several, the records' and settings' writers); any -R replaces them
# Extra arguments after the options go to ctest (for example -R Settings).
set -euo pipefail
root="$(cd "$(dirname "$0")" && pwd)"

build_dir="$root/build"
cmake_args=()
if [ "${1:-}" = "--sanitize" ]; then
    shift
    build_dir="$root/build-sanitize"
    cmake_args+=(-DPELLIX_SANITIZE=ON)
    export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}"
    export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$root/tests/lsan.supp:print_suppressions=0}"
    export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
elif [ "${1:-}" = "--tsan" ]; then
    shift
    build_dir="$root/build-tsan"
    cmake_args+=(-DPELLIX_SANITIZE_THREADS=ON)
    # The uninstrumented driver and OpenAL are left out in tests/sanitizer/thread_suppressions.cpp.
    export TSAN_OPTIONS="${TSAN_OPTIONS:-halt_on_error=0:second_deadlock_stack=1}"
    if [[ " $* " != *" -R "* ]]; then
        set -- -R 'AudioSystem|AudioFeed|Video|Encoder|FrameReadback|PhysicsEnvironment|RouteProof|SeedProof|LevelGeneratorTest|WholeFileWrite|BestEscapesKept|SavingKilled|CaveChoiceEndToEnd|SeededCaveTest|Findable|FirstMinute' "$@"
    fi
fi

"$root/scripts/setup.sh" "$build_dir" -DPELLIX_BUILD_TESTS=ON "${cmake_args[@]}"

run_ctest=(ctest --test-dir "$build_dir" --output-on-failure --parallel "$(nproc)" "$@")
if [ -z "${DISPLAY:-}" ]; then
    echo "No display found: running the tests on a virtual screen (xvfb-run)."
    # -noreset: by default the X server resets when its last client leaves, and a test connecting
    # during that moment fails with "Failed to open display".
    exec xvfb-run -a -s "-screen 0 1920x1200x24 -noreset" "${run_ctest[@]}"
fi
exec "${run_ctest[@]}"
