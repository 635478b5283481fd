#!/usr/bin/env bash
# A long run of the real game under a chaos input script, to catch leaks and GL errors that only
# show after thousands of frames. Not part of the test suite.
#   scripts/soak.sh MINUTES
# A tiny window (160 x 100) at a fixed step of 0.25 s plays cycles of a wait on the title (the
# escape demo starts as its preview and a key ends it), Start, random keys (screenshots, pause and
# the map among them) and mouse sweeps until the time runs out, then Menu back to the title. The
# game runs with every file it ships (sounds, demos, the controls and audio settings), its sound
# mixed by OpenAL's null device, a cue line per sound (--log_sound) and the whole run recorded as a
# video. Every 10 s the game's resident memory is sampled. After MINUTES the game is stopped with
# SIGTERM (the orderly end a signal gives) and the figures are printed: RSS at the start (the first
# sample after a minute of warm-up: loading and the first frames) and the end, the largest, the
# slope of a least-squares line over the samples after the warm-up, what the run exercised (sound
# cues, screenshots, the video) and every GL error line.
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

# A project tree of its own (scripts/game_tree.sh) with a tiny window and the player's folders inside.
source "$root/scripts/game_tree.sh"
make_game_tree soak "$build_dir/bin/pellix" camera_front.ini renderer_standard.ini controls_standard.ini \
    audio_standard.ini
mkdir -p "$tree/home"
# The preview starts after a second on the title, so every cycle's wait there plays the demo.
printf '[window]\nwidth = %d\nheight = %d\nattract_idle_seconds = 1\n' "$width" "$height" \
    >"$tree/assets/settings/window_pellix.ini"
# The player's own folders (settings, pictures, videos) inside the tree, never the user's.
export HOME="$tree/home" XDG_CONFIG_HOME="$tree/home/.config" XDG_DATA_HOME="$tree/home/.local/share"
# Sound without a sound card: OpenAL's null device mixes every source and throws the result away.
export ALSOFT_DRIVERS=null

# More cycles than any soak plays (one is about 1000 frames, a few minutes here); SIGTERM ends it.
cycles=$((minutes * 2 + 10))
"$build_dir/tests/chaos_script" "$seed" "$width" "$height" "$cycles" >"$out/chaos.txt"

cd "$tree/build/soak/bin"
./pellix --input_script "$out/chaos.txt" --fixed_dt 0.25 --log_sound --record_video "$out/soak.mp4" \
    >"$out/game.log" 2>"$out/game.err" </dev/null &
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
cues=$(grep -c '^Sound: mix' "$out/game.log" || true)
kinds=$(grep -o '^Sound: mix [^:]*: [a-z_]*' "$out/game.log" | awk '{print $NF}' | sort -u | wc -l || true)
echo "Soak: sound: $(grep -m1 '^Sound is off' "$out/game.log" || echo "on"), $cues cue line(s) of $kinds kind(s)"
shots=$(find "$tree" -name '*.png' -newer "$out/chaos.txt" 2>/dev/null | wc -l)
echo "Soak: $shots screenshot(s); $(grep -c 'Screenshot saved' "$out/game.log" || true) 'Screenshot saved' line(s)"
video_line=$(grep -m1 'Recorded\|video' "$out/game.log" || true)
frames=""
if command -v ffprobe >/dev/null 2>&1 && [ -s "$out/soak.mp4" ]; then
    frames=$(ffprobe -v error -count_packets -select_streams v:0 -show_entries stream=nb_read_packets \
        -of csv=p=0 "$out/soak.mp4" 2>/dev/null || true)
fi
echo "Soak: video $out/soak.mp4, $(stat -c %s "$out/soak.mp4" 2>/dev/null || echo 0) bytes, ${frames:-?} frames; the game said: ${video_line:-nothing}"
echo "Soak: controls and audio files: $(grep -c "controls_standard.ini\|audio_standard.ini" "$out/game.log" || true) complaint line(s)"
gl_errors=$(grep -c "OpenGL Error" "$out/game.log" || true)
echo "Soak: $gl_errors GL error line(s)"
grep "OpenGL Error" "$out/game.log" | sort | uniq -c | sort -rn | head -20 || true
echo "Soak: logs in $out (game.log, game.err, rss.txt, chaos.txt)"
