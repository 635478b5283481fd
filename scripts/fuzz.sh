#!/usr/bin/env bash
# Runs one of the game's fuzz targets with clang's libFuzzer under AddressSanitizer and
# UndefinedBehaviorSanitizer. Not part of the test suite: the suite replays the committed corpus.
#   scripts/fuzz.sh TARGET SECONDS [SECONDS_PER_INPUT]
#   TARGET: dds, settings, input_script or level; SECONDS_PER_INPUT: 10 unless given
# The run ends within SECONDS plus a minute whatever the inputs do: an input slower than
# SECONDS_PER_INPUT is set aside and the fuzzing goes on with the time left; a hard stop ends the
# fuzzer and every process it started (importer children included) if it overruns.
# New inputs collect in build-fuzz/corpus/TARGET, and everything libFuzzer saves in
# build-fuzz/artifacts/TARGET. Only an input that breaks a property (a crash, a sanitizer report, a
# failed check, memory beyond the limit) is copied into tests/fuzz/corpus/TARGET, with its stack
# printed: fix the fault and commit the input, so the replay keeps it fixed. Slow inputs (timeout-,
# slow-unit-) stay in build-fuzz: they are named at the end, to look at, never committed as they are.
# To keep new interesting inputs (small and quick ones, please):
#   build-fuzz/tests/fuzz/fuzz_TARGET -merge=1 tests/fuzz/corpus/TARGET build-fuzz/corpus/TARGET
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"

target="${1:-}"
seconds="${2:-}"
per_input="${3:-10}"
case "$target" in
dds | settings | input_script | level) ;;
*)
    echo "usage: scripts/fuzz.sh dds|settings|input_script|level SECONDS [SECONDS_PER_INPUT]" >&2
    exit 2
    ;;
esac
for number in "$seconds" "$per_input"; do
    if ! [[ "$number" =~ ^[0-9]+$ ]] || [ "$number" -eq 0 ]; then
        echo "usage: scripts/fuzz.sh $target SECONDS [SECONDS_PER_INPUT] (whole numbers above 0)" >&2
        exit 2
    fi
done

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

fuzzer="$build_dir/tests/fuzz/fuzz_$target"
work="$build_dir/corpus/$target"
artifacts="$build_dir/artifacts/$target"
seeds="$root/tests/fuzz/corpus/$target"
mkdir -p "$work" "$artifacts"
# Symbolising a report runs llvm-symbolizer over the game's and Assimp's debug information, which
# took longer than an input's time and left the run waiting; while fuzzing the reports carry bare
# addresses, and a finding is replayed with its stack symbolised (and bounded) at the end.
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:symbolize=0}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1:symbolize=0}"
# Leaks inside third-party libraries (Assimp on some malformed files) are theirs, not ours.
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$root/tests/lsan.supp:print_suppressions=0}"

marker="$artifacts/.started"
touch "$marker"
started=$(date +%s)
deadline=$((started + seconds))
runs=0
finding=""
log="$build_dir/fuzz_$target.log"
: >"$log"
# libFuzzer stops at the first slow input; the time left goes to a fresh run, so one slow input
# cannot end the campaign. Runs shorter than a few seconds are not worth starting.
# The committed inputs, less those found slow in this campaign (libFuzzer names a slow input by its
# SHA-1), so a fresh run does not stop at the same one again.
seed_copy="$build_dir/seeds/$target"
while [ $((deadline - $(date +%s))) -ge 3 ] && [ "$runs" -lt 50 ]; do
    rm -rf "$seed_copy"
    mkdir -p "$seed_copy"
    slow_sums=$(find "$artifacts" -maxdepth 1 -type f -newer "$marker" -name 'timeout-*' -printf '%f\n' | sed 's/^timeout-//')
    for seed in "$seeds"/*; do
        if ! grep -qx "$(sha1sum <"$seed" | cut -d' ' -f1)" <<<"$slow_sums"; then
            cp "$seed" "$seed_copy/"
        fi
    done
    left=$((deadline - $(date +%s)))
    runs=$((runs + 1))
    status=0
    # The hard stop: timeout signals its whole process group, so children and symbolisers go too.
    timeout --kill-after=10 $((left + per_input + 30)) \
        "$fuzzer" -max_total_time="$left" -max_len=4096 -timeout="$per_input" -print_final_stats=1 \
        -artifact_prefix="$artifacts/" "$work" "$seed_copy" >>"$log" 2>&1 || status=$?
    if [ "$status" -eq 0 ]; then
        break
    fi
    if [ "$status" -eq 124 ] || [ "$status" -eq 137 ]; then
        echo "Fuzz: run $runs overran its time and was stopped (status $status)"
        break
    fi
    newest=$(find "$artifacts" -maxdepth 1 -type f -newer "$marker" \( -name 'crash-*' -o -name 'leak-*' -o -name 'oom-*' \) -print -quit)
    if [ -n "$newest" ]; then
        finding="$newest"
        break
    fi
    if [ "$(find "$artifacts" -maxdepth 1 -type f -newer "$marker" -name 'timeout-*' | wc -l)" -eq 0 ]; then
        echo "Fuzz: run $runs ended with status $status and saved nothing; see $log"
        break
    fi
done

elapsed=$(($(date +%s) - started))
stats=$(awk '
    /^stat::/ { name = $1; sub(/^stat::/, "", name); sub(/:$/, "", name); value[name] += $2; if (name == "peak_rss_mb" && $2 > peak) peak = $2 }
    END { printf "%d inputs run, %d new corpus inputs, peak RSS %d MB", value["number_of_executed_units"], value["new_units_added"], peak }' "$log")
echo "Fuzz: $target for ${elapsed} s in $runs run(s) (asked $seconds s, ${per_input} s per input): $stats; corpus $(find "$work" -type f | wc -l) inputs"

slow=$(find "$artifacts" -maxdepth 1 -type f -newer "$marker" \( -name 'timeout-*' -o -name 'slow-unit-*' \) | sort)
if [ -n "$slow" ]; then
    echo "Fuzz: inputs slower than ${per_input} s, kept out of the committed corpus (build-fuzz only):"
    echo "$slow" | sed 's/^/  /'
fi
if [ -n "$finding" ]; then
    committed="$seeds/$(basename "$finding")"
    cp "$finding" "$committed"
    echo "Fuzz: a broken property: $committed (the report, symbolised):"
    ASAN_OPTIONS="detect_leaks=1:symbolize=1" UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:symbolize=1" \
        timeout --kill-after=10 120 "$fuzzer" -runs=1 -timeout=60 "$finding" 2>&1 | grep -vE '^(INFO|MS:|base unit)' | tail -60 || true
    exit 1
fi
echo "Fuzz: nothing broke; the full output is in $log"
