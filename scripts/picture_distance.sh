#!/usr/bin/env bash
# How far the cheaper pictures are from the full one. Not part of the test suite.
#   scripts/picture_distance.sh [--qualities "fast auto"] [--base TREE] [--keep DIR] [CURRENT]
# CURRENT (default this tree) plays the whole shipped escape (assets/demos/escape.txt) at
# --fixed_dt 0.25 --mute in a 1280x720 window once with quality full and once with each of the
# qualities (default fast and auto; target_fps 0, so the scale does not follow the machine's load),
# saving the pictures F12 saves at four moments (--stills: the start, each key, the door). The
# flames seed their flicker from time(): a small shim built here with cc and preloaded into the game
# makes time() a constant, so every run draws the same flames. Printed: the RMSE of each moment on the
# 0-255 scale (over the red, green and blue of every pixel; ffmpeg's psnr filter gives the mean
# squared error) between each quality and full.
# --base TREE: another source tree with its own build (e.g. the commit before a change) plays the
# same escape with quality full and fast; the table then adds its fast against its full (the
# distance before) and this tree's full against its full (0.00 when the two trees differ only in
# the cheaper pictures; the pictures hold the HUD and the prompts, so any change there shows too).
# --keep DIR: the pictures are kept in DIR (DIR/QUALITY/escape_N_*.png, DIR/base-QUALITY/...).
# Takes several minutes (the full picture is the slow one). Without DISPLAY the runs get their own
# virtual screen.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"

source "$root/scripts/measuring.sh"

qualities="fast auto"
base=""
keep=""
read_options "qualities base keep" "$@"
current="${arguments[0]:-$root}"
if [ ${#arguments[@]} -gt 1 ]; then
    echo "usage: scripts/picture_distance.sh [--qualities \"fast auto\"] [--base TREE] [--keep DIR] [CURRENT]" >&2
    exit 2
fi
for quality in $qualities; do
    case "$quality" in
    fast | auto) ;;
    *)
        echo "the qualities to compare with full are fast and auto, not '$quality'" >&2
        exit 2
        ;;
    esac
done
need_built_games "$current" ${base:+"$base"}
for tool in cc ffmpeg; do
    if ! command -v "$tool" >/dev/null; then
        echo "$tool is needed and not installed" >&2
        exit 2
    fi
done
if [ -z "${DISPLAY:-}" ]; then
    exec xvfb-run -a -s "-screen 0 1920x1200x24 -noreset" "$0" "$@"
fi
current="$(cd "$current" && pwd)"
[ -n "$base" ] && base="$(cd "$base" && pwd)"

work="$(mktemp -d /tmp/pellix_picture_distance.XXXXXX)"
trap 'rm -rf "$work"' EXIT
pictures="${keep:-$work/pictures}"
mkdir -p "$pictures"
pictures="$(cd "$pictures" && pwd)"

printf '#include <time.h>\ntime_t time(time_t *t) { if (t) *t = 1700000000; return 1700000000; }\n' \
    >"$work/timeshim.c"
cc -shared -fPIC -O2 -o "$work/timeshim.so" "$work/timeshim.c"
printf '[window]\nwidth = 1280\nheight = 720\nvsync = false\nattract_idle_seconds = 0\n' >"$work/window.ini"

# stills TREE QUALITY NAME: the four pictures into $pictures/NAME.
stills() {
    local tree="$1" quality="$2" name="$3" out="$pictures/$3"
    rm -rf "$out"
    mkdir -p "$out" "$work/$name"
    printf '[renderer]\nquality = %s\ntarget_fps = 0\n' "$quality" >"$work/$name/renderer.ini"
    LD_PRELOAD="$work/timeshim.so" run_tree_game "$tree" "$work/$name" --demo "$root/assets/demos/escape.txt" \
        --fixed_dt 0.25 --mute --stills "$out" --init_window "$work/window.ini" \
        --init_renderer "$work/$name/renderer.ini"
    if [ "$(find "$out" -name 'escape_*.png' | wc -l)" -ne 4 ]; then
        fail_with_log "$work/$name" "The $quality run of $tree did not save its four pictures"
    fi
    echo "  $name: $(grep -o 'quality [a-z]*, render scale [0-9.]*' "$work/$name/log" | head -n 1)"
}

# rmse A B: the RMSE (0-255) between two pictures of the same size.
rmse() {
    ffmpeg -hide_banner -nostats -i "$1" -i "$2" \
        -lavfi '[0:v]format=rgb24[a];[1:v]format=rgb24[b];[a][b]psnr=stats_file=-' -f null - 2>/dev/null |
        awk -F'mse_avg:' 'NF > 1 { split($2, v, " "); printf "%.2f", sqrt(v[1]); exit }'
}

echo "Pictures of the whole escape at 1280x720 (in $pictures):"
stills "$current" full full
for quality in $qualities; do
    stills "$current" "$quality" "$quality"
done
columns=()
for quality in $qualities; do
    columns+=("$quality:full:$quality against full")
done
if [ -n "$base" ]; then
    stills "$base" full base-full
    stills "$base" fast base-fast
    columns+=("base-fast:base-full:base fast against base full" "full:base-full:full against base full")
fi

echo
printf '%-15s' "RMSE (0-255)"
for column in "${columns[@]}"; do
    printf ' | %s' "${column#*:*:}"
done
echo
for moment in escape_1_start escape_2_key1 escape_3_key2 escape_4_door; do
    printf '%-15s' "$moment"
    for column in "${columns[@]}"; do
        IFS=: read -r a b label <<<"$column"
        printf ' | %*s' "${#label}" "$(rmse "$pictures/$a/$moment.png" "$pictures/$b/$moment.png")"
    done
    echo
done
