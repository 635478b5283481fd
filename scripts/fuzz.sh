#!/usr/bin/env bash
# Runs one of the game's fuzz targets with clang's libFuzzer under AddressSanitizer and
# UndefinedBehaviorSanitizer. Not part of the test suite: the suite replays the committed corpus.
#   scripts/fuzz.sh TARGET SECONDS      TARGET: dds, settings, input_script or level
# New inputs collect in build-fuzz/corpus/TARGET. A crash or broken property stops the run and
# saves the input as tests/fuzz/corpus/TARGET/crash-...: fix the fault and commit the input, so
# the replay keeps it fixed. To keep new interesting inputs (small ones, please):
#   build-fuzz/tests/fuzz/fuzz_TARGET -merge=1 tests/fuzz/corpus/TARGET build-fuzz/corpus/TARGET
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"

target="${1:-}"
seconds="${2:-}"
case "$target" in
dds | settings | input_script | level) ;;
*)
    echo "usage: scripts/fuzz.sh dds|settings|input_script|level SECONDS" >&2
    exit 2
    ;;
esac
if ! [[ "$seconds" =~ ^[0-9]+$ ]] || [ "$seconds" -eq 0 ]; then
    echo "usage: scripts/fuzz.sh $target SECONDS (a whole number above 0)" >&2
    exit 2
fi

if ! command -v clang++ >/dev/null 2>&1; then
    if [ "$(id -u)" -eq 0 ]; then
        DEBIAN_FRONTEND=noninteractive apt-get install -y -qq clang
    else
        echo "clang is needed for libFuzzer. Run as root:  apt-get install -y clang" >&2
        exit 1
    fi
fi

# The game's own build installs every other package it needs; this adds nothing to it.
build_dir="$root/build-fuzz"
sanitizers="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
cmake -S "$root" -B "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_CXX_FLAGS="$sanitizers" -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
    -DPELLIX_FUZZ=ON -DPELLIX_BUILD_TESTS=ON -DPELLIX_BUILD_TOOLS=OFF >/dev/null
cmake --build "$build_dir" --parallel "$(nproc)" --target "fuzz_$target"

work="$build_dir/corpus/$target"
seeds="$root/tests/fuzz/corpus/$target"
mkdir -p "$work"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}"
# Leaks inside third-party libraries (Assimp on some malformed files) are theirs, not ours.
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$root/tests/lsan.supp:print_suppressions=0}"
# New inputs go to the work folder; the committed corpus is only read.
exec "$build_dir/tests/fuzz/fuzz_$target" -max_total_time="$seconds" -max_len=4096 -timeout=30 \
    -print_final_stats=1 -artifact_prefix="$seeds/" "$work" "$seeds"
