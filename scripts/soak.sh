#!/usr/bin/env bash
# A long run of the real game under a chaos input script, to catch leaks and GL errors that only
# show after thousands of frames. Not part of the test suite.
#   scripts/soak.sh MINUTES
# A tiny window (160 x 100) at a fixed step of 0.25 s plays cycles of Start, random keys and mouse
# sweeps until the time runs out, then Menu back to the title. Every 10 s the game's resident
# memory is sampled. After MINUTES the game is stopped with SIGTERM (the orderly end a signal
# gives) and the figures are printed: RSS at the start (the first sample after a minute of
# warm-up: loading and the first frames) and the end, the largest, the slope of a least-squares
# line over the samples after the warm-up, and every GL error line.
# Everything the run wrote stays in build/soak/.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"

minutes="${1:-}"
if ! [[ "$minutes" =~ ^[0-9]+$ ]] || [ "$minutes" -eq 0 ]; then
    echo "usage: scripts/soak.sh MINUTES (a whole number above 0)" >&2
    exit 2
fi
if [ -z "${DISPLAY:-}" ]; then
    exec xvfb-run -a -s "-screen 0 640x480x24 -noreset" "$0" "$@"
fi

build_dir="$root/build"
if [ ! -x "$build_dir/bin/pellix" ] || [ ! -x "$build_dir/tests/chaos_script" ]; then
    "$root/scripts/setup.sh" "$build_dir" -DPELLIX_BUILD_TESTS=ON
fi

width=160
height=100
seed=20261214
out="$build_dir/soak"
rm -rf "$out"
mkdir -p "$out"

# A project tree of its own: the root marker, the game three levels down so its fixed
# "../../../assets" paths work, the project's asset folders linked in, and a tiny window.
tree="$(mktemp -d /tmp/pellix_soak.XXXXXX)"
game_pid=""
cleanup() {
    if [ -n "$game_pid" ] && kill -0 "$game_pid" 2>/dev/null; then
        kill -KILL "$game_pid" 2>/dev/null || true
    fi
    rm -rf "$tree"
}
trap cleanup EXIT
touch "$tree/CMakeLists.txt"
mkdir -p "$tree/build/soak/bin" "$tree/assets/settings"
cp "$build_dir/bin/pellix" "$tree/build/soak/bin/"
for folder in shaders fonts meshes textures; do
    ln -s "$root/assets/$folder" "$tree/assets/$folder"
done
cp "$root/assets/settings/camera_front.ini" "$root/assets/settings/renderer_standard.ini" "$tree/assets/settings/"
printf '[window]\nwidth = %d\nheight = %d\n' "$width" "$height" >"$tree/assets/settings/window_pellix.ini"

# More cycles than any soak plays (one is 740 frames, a few minutes here); SIGTERM ends it.
cycles=$((minutes * 2 + 10))
"$build_dir/tests/chaos_script" "$seed" "$width" "$height" "$cycles" >"$out/chaos.txt"

cd "$tree/build/soak/bin"
./pellix --input_script "$out/chaos.txt" --fixed_dt 0.25 >"$out/game.log" 2>"$out/game.err" </dev/null &
game_pid=$!
echo "Soak: game $game_pid, $minutes min, chaos script $out/chaos.txt (seed $seed, $cycles cycles)"

: >"$out/rss.txt"
started=$(date +%s)
deadline=$((started + minutes * 60))
while kill -0 "$game_pid" 2>/dev/null && [ "$(date +%s)" -lt "$deadline" ]; do
    rss=$(awk '/^VmRSS:/ {print $2}' "/proc/$game_pid/status" 2>/dev/null || true)
    if [ -n "$rss" ]; then
        echo "$(($(date +%s) - started)) $rss" >>"$out/rss.txt"
    fi
    sleep 10
done

status=0
if kill -0 "$game_pid" 2>/dev/null; then
    kill -TERM "$game_pid"
    wait "$game_pid" || status=$?
    echo "Soak: stopped with SIGTERM after $minutes min, exit status $status (143 is the orderly end)"
else
    wait "$game_pid" || status=$?
    echo "Soak: the game ended by itself with status $status before the $minutes minutes were over"
fi
game_pid=""

awk '
    NR == 1 { first = $2 }
    { last = $2; if ($2 > max) max = $2 }
    $1 >= 60 { if (n == 0) warm = $2; n++; x = $1 / 60; y = $2 / 1024; sx += x; sy += y; sxx += x * x; sxy += x * y }
    END {
        if (NR == 0) { print "Soak: no memory samples"; exit }
        if (n == 0) warm = first
        slope = (n > 1 && n * sxx - sx * sx != 0) ? (n * sxy - sx * sy) / (n * sxx - sx * sx) : 0
        printf "Soak: RSS start %.1f MB (after 1 min), end %.1f MB, max %.1f MB, slope %+.3f MB/min over %d samples (%d in all)\n",
            warm / 1024, last / 1024, max / 1024, slope, n, NR
    }' "$out/rss.txt"
echo "Soak: $(grep -c 'Script stopped\|Script finished' "$out/game.log" || true) summary line(s): $(grep 'Script' "$out/game.log" | tail -1)"
gl_errors=$(grep -c "OpenGL Error" "$out/game.log" || true)
echo "Soak: $gl_errors GL error line(s)"
grep "OpenGL Error" "$out/game.log" | sort | uniq -c | sort -rn | head -20 || true
echo "Soak: logs in $out (game.log, game.err, rss.txt, chaos.txt)"
