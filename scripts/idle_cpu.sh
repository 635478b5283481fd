#!/usr/bin/env bash
# How much processor the game uses on its still screens, where nothing moves: the title, the pause
# screen, the won and the lost screen. Not part of the test suite.
#   scripts/idle_cpu.sh [GAME] [SECONDS] [SCREEN...]
#     GAME     the built game (default build/bin/pellix); an older build measures the figures before
#     SECONDS  how long each screen is measured (default 20)
#     SCREEN   title, paused, won or lost (default all four). "won" walks the shipped escape in real
#              time (about 90 s), "lost" waits out a whole run (3 minutes) before its screen shows.
# The game runs in a 480 x 300 window (see PELLIX_IDLE_WINDOW below) on a virtual screen (its own when DISPLAY is unset), driven by
# an input script on the real clock, without a fixed step, as a player would meet the screens. The
# script ends SECONDS + 3 s after its screen showed; the game's user + system time (its driver
# threads included, from /proc/PID/stat) is taken over SECONDS of that, ending a second before the
# game closes. One line per screen: "title: 1.2 % of one core over 20 s (state Title)".
# PELLIX_IDLE_PAD=1 connects the script's own gamepad first: a still screen then looks at the pad
# 60 times a second (the window system posts no event for a pad), and the line says "with a pad".
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"

game="${1:-$root/build/bin/pellix}"
seconds="${2:-20}"
shift $(($# > 2 ? 2 : $#))
screens=("$@")
if [ ${#screens[@]} -eq 0 ]; then
    screens=(title paused won lost)
fi
if [ ! -x "$game" ] || ! [[ "$seconds" =~ ^[0-9]+$ ]] || [ "$seconds" -lt 2 ]; then
    echo "usage: scripts/idle_cpu.sh [GAME] [SECONDS (2 or more)] [title|paused|won|lost ...]" >&2
    exit 2
fi
for screen in "${screens[@]}"; do
    case "$screen" in
    title | paused | won | lost) ;;
    *)
        echo "unknown screen '$screen' (screens: title paused won lost)" >&2
        exit 2
        ;;
    esac
done
if [ -z "${DISPLAY:-}" ]; then
    exec xvfb-run -a -s "-screen 0 640x480x24 -noreset" "$0" "$game" "$seconds" "${screens[@]}"
fi

clicks_tool="$root/build/tests/screen_clicks"
if [ ! -x "$clicks_tool" ]; then
    cmake --build "$root/build" --target screen_clicks >/dev/null
fi
# PELLIX_IDLE_WINDOW=WIDTHxHEIGHT picks another window: a small one keeps the frames of the walk to the won
# screen short on a busy machine, where frames over 0.25 s would count less play than the script's clock.
window_size="${PELLIX_IDLE_WINDOW:-480x300}"
if ! [[ "$window_size" =~ ^([0-9]+)x([0-9]+)$ ]]; then
    echo "PELLIX_IDLE_WINDOW must be WIDTHxHEIGHT, not '$window_size'" >&2
    exit 2
fi
width="${BASH_REMATCH[1]}"
height="${BASH_REMATCH[2]}"
start_click="$("$clicks_tool" "$width" "$height" | awk '$1 == "start" { print $2, $3, $4 }')"
ticks_per_second="$(getconf CLK_TCK)"

# A project tree of its own (scripts/game_tree.sh), a small window and no preview.
source "$root/scripts/game_tree.sh"
make_game_tree idle "$game" camera_front.ini renderer_standard.ini
printf '[window]\nwidth = %d\nheight = %d\nattract_idle_seconds = 0\n' "$width" "$height" \
    >"$tree/assets/settings/window_pellix.ini"

# The script that brings the game to a screen; its last wait is the time on that screen.
script_for() {
    local hold=$((seconds + 3))
    if [ "${PELLIX_IDLE_PAD:-0}" = 1 ]; then
        echo "pad connect"
    fi
    case "$1" in
    title) echo "wait $hold" ;;
    paused) printf '%s\nwait 2\ntap P\nwait %d\n' "$start_click" "$hold" ;;
    lost) printf '%s\nwait 190\nwait %d\n' "$start_click" "$hold" ;;
    won)
        # The shipped escape, without its last look at the won screen.
        printf '%s\n' "$start_click"
        grep -v '^#' "$root/assets/demos/escape.txt" | sed '$d'
        echo "wait $hold"
        ;;
    esac
}

expected_state() {
    case "$1" in
    title) echo Title ;;
    paused) echo Paused ;;
    won) echo Won ;;
    lost) echo Lost ;;
    esac
}

for screen in "${screens[@]}"; do
    script="$tree/$screen.txt"
    script_for "$screen" >"$script"
    samples="$tree/$screen.samples"
    : >"$samples"
    (cd "$tree/build/idle/bin" && exec ./pellix --input_script "$script" --mute) \
        >"$tree/$screen.log" 2>&1 </dev/null &
    game_pid=$!
    # Every quarter second: the uptime and the game's user + system ticks.
    while kill -0 "$game_pid" 2>/dev/null; do
        if stat_line="$(cat "/proc/$game_pid/stat" 2>/dev/null)"; then
            up="$(cut -d' ' -f1 /proc/uptime)"
            echo "$up $(echo "${stat_line##*) }" | awk '{ print $12 + $13 }')" >>"$samples"
        fi
        sleep 0.25
    done
    wait "$game_pid" || true
    game_pid=""
    state="$(grep -o 'Script finished: state [A-Za-z]*' "$tree/$screen.log" | awk '{ print $4 }' || true)"
    awk -v seconds="$seconds" -v hz="$ticks_per_second" -v screen="$screen" -v state="${state:-unknown}" \
        -v wanted="$(expected_state "$screen")" -v pad="$([ "${PELLIX_IDLE_PAD:-0}" = 1 ] && echo ' with a pad')" '
        { time[NR] = $1; ticks[NR] = $2 }
        END {
            if (NR < 2) { printf "%s: no samples\n", screen; exit }
            last = NR
            while (last > 1 && time[NR] - time[last] < 1.0) last--
            first = last
            while (first > 1 && time[last] - time[first] < seconds) first--
            span = time[last] - time[first]
            if (span <= 0) { printf "%s: no samples\n", screen; exit }
            note = state == wanted ? "" : " -- the run did not end on the " wanted " screen"
            printf "%s: %.1f %% of one core over %.0f s (state %s)%s%s\n", screen,
                100 * (ticks[last] - ticks[first]) / hz / span, span, state, pad, note
        }' "$samples"
done
