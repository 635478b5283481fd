#!/usr/bin/env bash
# A long run of the real game under a chaos input script, to catch leaks and GL errors that only
# show after thousands of frames. Not part of the test suite.
#   scripts/soak.sh MINUTES
# A tiny window (160 x 100) at a fixed step of 0.25 s plays cycles of a wait on the title (the
# escape demo starts as its preview and a key ends it), Options changed by a pad, Start, random keys
# (screenshots, pauses and the map among them) and mouse sweeps until the time runs out, or every
# third cycle the route to a won escape, kept in a records file; then Menu back to the title. Once a
# minute the window changes size for a moment (every fifth time to 32767 x 32767). The game runs with every file
# it ships (sounds, demos, the controls and audio settings), its sound mixed by OpenAL's null device,
# a cue line per sound (--log_sound) and the whole run recorded as a video. A game that reaches the
# end of its script before the time is up starts again on the next one. Every 10 s the game's
# resident memory is sampled. After MINUTES the game is stopped with SIGTERM (the orderly end a
# signal gives) and the figures are printed for each run: RSS at the start (the first sample after
# a minute of warm-up: loading and the first frames) and the end, the largest, the slope of a
# least-squares line over the samples after the warm-up; then what the soak exercised (sound cues,
# screenshots, videos, resizes, records, Options, pauses) and every GL error line.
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

# A cycle takes about 1000 frames, 6 to 7 s of this tiny window here: twenty a minute are more than
# a machine plays (a script that ran out once ended a 12-minute soak after 4). A game that still
# reaches the end of its script is started again on a new one, so the soak fills its whole time;
# each game is a run of its own in the figures. The cap keeps a script within the game's 8 MiB.
cycles=$((minutes * 20 + 10))
[ "$cycles" -gt 1200 ] && cycles=1200

: >"$out/rss.txt"
: >"$out/started"
started=$(date +%s)
deadline=$((started + minutes * 60))
run=1
samples=0
resizes=0
game_pid=""
start_game() {
    "$build_dir/tests/chaos_script" "$((seed + run - 1))" "$width" "$height" "$cycles" >"$out/chaos$run.txt"
    (cd "$tree/build/soak/bin" &&
        exec ./pellix --input_script "$out/chaos$run.txt" --fixed_dt 0.25 --log_sound \
            --record_video "$out/soak$run.mp4" --records "$out/records.txt" >"$out/game$run.log" \
            2>"$out/game$run.err" </dev/null) &
    game_pid=$!
    run_started=$(date +%s)
    echo "Soak: run $run, game $game_pid, chaos script $out/chaos$run.txt (seed $((seed + run - 1)), $cycles cycles)"
}
start_game
echo "Soak: $minutes min in all"
while [ "$(date +%s)" -lt "$deadline" ]; do
    if ! kill -0 "$game_pid" 2>/dev/null; then
        status=0
        wait "$game_pid" || status=$?
        echo "Soak: run $run ended by itself after $(($(date +%s) - run_started)) s with status $status; its script played out"
        run=$((run + 1))
        start_game
    fi
    rss=$(awk '/^VmRSS:/ {print $2}' "/proc/$game_pid/status" 2>/dev/null || true)
    if [ -n "$rss" ]; then
        echo "$(($(date +%s) - run_started)) $rss $run" >>"$out/rss.txt"
    fi
    # Once a minute the window changes size under the game for a moment, as a player drags it; every
    # fifth time it is made 32767 x 32767, more than the driver can draw, and the game makes it smaller.
    samples=$((samples + 1))
    if command -v xdotool >/dev/null 2>&1 && [ $((samples % 6)) -eq 0 ]; then
        window=$(xdotool search --pid "$game_pid" 2>/dev/null | head -1 || true)
        resizes=$((resizes + 1))
        if [ -n "$window" ]; then
            # Back to its size soon after, so the script's clicks meet their buttons again.
            if [ $((resizes % 5)) -eq 0 ]; then
                xdotool windowsize "$window" 32767 32767 || true
                sleep 2
            else
                xdotool windowsize "$window" $((width * 5 / 4)) $((height * 5 / 4)) || true
                sleep 1
            fi
            xdotool windowsize "$window" "$width" "$height" || true
        fi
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
    echo "Soak: run $run ended by itself with status $status as the $minutes minutes ran out"
fi
game_pid=""

cat "$out"/game[0-9]*.log >"$out/game.log"
# The figures of each run: its RSS a minute in (after loading and the first frames), at its end, the
# largest, and the slope of a least-squares line over its samples after that minute.
awk '
    { r = $3; if (!(r in count)) order[++runs] = r; count[r]++; last[r] = $2; if ($2 > max[r]) max[r] = $2
      if ($1 >= 60) { if (!(r in warm)) warm[r] = $2; n[r]++; x = $1 / 60; y = $2 / 1024
                      sx[r] += x; sy[r] += y; sxx[r] += x * x; sxy[r] += x * y; span[r] = $1 } }
    END {
        if (NR == 0) { print "Soak: no memory samples"; exit }
        for (i = 1; i <= runs; i++) {
            r = order[i]; k = n[r]
            slope = (k > 1 && k * sxx[r] - sx[r] * sx[r] != 0) ? (k * sxy[r] - sx[r] * sy[r]) / (k * sxx[r] - sx[r] * sx[r]) : 0
            printf "Soak: run %s: RSS start %.1f MB (after 1 min), end %.1f MB, max %.1f MB, slope %+.3f MB/min over %d samples (%.1f min; %d in all)\n",
                r, (r in warm ? warm[r] : last[r]) / 1024, last[r] / 1024, max[r] / 1024, slope, k, span[r] / 60, count[r]
        }
    }' "$out/rss.txt"
echo "Soak: $(grep -c 'Script stopped\|Script finished' "$out/game.log" || true) summary line(s): $(grep 'Script' "$out/game.log" | tail -1)"
cues=$(grep -c '^Sound: mix' "$out/game.log" || true)
kinds=$(grep -o '^Sound: mix [^:]*: [a-z_]*' "$out/game.log" | awk '{print $NF}' | sort -u | wc -l || true)
echo "Soak: sound: $(grep -m1 '^Sound is off' "$out/game.log" || echo "on"), $cues cue line(s) of $kinds kind(s)"
shots=$(find "$tree" -name '*.png' -newer "$out/started" 2>/dev/null | wc -l)
echo "Soak: $shots screenshot(s); $(grep -c 'Screenshot saved' "$out/game.log" || true) 'Screenshot saved' line(s)"
for video in "$out"/soak[0-9]*.mp4; do
    frames=""
    if command -v ffprobe >/dev/null 2>&1 && [ -s "$video" ]; then
        frames=$(ffprobe -v error -count_packets -select_streams v:0 -show_entries stream=nb_read_packets \
            -of csv=p=0 "$video" 2>/dev/null || true)
    fi
    echo "Soak: video $video, $(stat -c %s "$video" 2>/dev/null || echo 0) bytes, ${frames:-?} frames"
done
echo "Soak: the game said: $(grep -c '^Recorded' "$out/game.log" || true) 'Recorded' line(s), $(grep -c 'more than the graphics driver can draw' "$out/game.log" || true) huge window(s) made smaller"
echo "Soak: records: $(grep -c '^New best\|^Your escape' "$out/game.log" || true) escape(s) won, $(grep -vc '^;' "$out/records.txt" 2>/dev/null || echo 0) kept in $out/records.txt"
echo "Soak: options: $(grep -c '^Kept ' "$out/game.log" || true) change(s) kept; pauses: $(cat "$out"/chaos[0-9]*.txt | grep -c '^tap P' || true) taps of P in the scripts (not all of them played)"
echo "Soak: controls and audio files: $(grep -c "controls_standard.ini\|audio_standard.ini" "$out/game.log" || true) complaint line(s)"
gl_errors=$(grep -c "OpenGL Error" "$out/game.log" || true)
echo "Soak: $gl_errors GL error line(s)"
grep "OpenGL Error" "$out/game.log" | sort | uniq -c | sort -rn | head -20 || true
echo "Soak: logs in $out (gameN.log, gameN.err, chaosN.txt for each run N; game.log all of them; rss.txt)"
