#!/usr/bin/env bash
# How fast this tree's game draws a frame against another build's, run beside it. Not part of the
# test suite.
#   scripts/frame_speed.sh [--runs N] [--sizes "WxH[@FPS] ..."] [--seconds S] [--quality Q] BASE [CURRENT]
# BASE and CURRENT are roots of source trees, each with its own build (build/bin/pellix), so each
# game reads its own shaders; CURRENT defaults to this tree. Both play the same cut of the shipped
# escape (its first S game seconds, default 9: 36 playing frames) at --fixed_dt 0.25 --mute
# --benchmark, quality Q (default auto; full or fast to compare those). Each size is run N times
# (default 3) per build, the builds interleaved (base, current, base, current, ...) and the sizes
# taken in turn, so a change in the machine's load falls on both. A size is WIDTHxHEIGHT with
# target_fps 0 (a fixed scale), or WIDTHxHEIGHT@FPS with target_fps FPS (the scale follows the frame
# rate). Default sizes:
#   1280x720 800x450 1920x1181 1920x1181@30   (1920x1181: the default window on a 1920x1200 screen)
# The figure to compare is the processor time per playing frame (user + system of the whole game,
# the renderer's threads included): unlike the wall clock it hardly moves with other programs' load.
# A base that does not print it is compared by its wall figures, and the table says so. Below the
# table: the median of each pass of --benchmark's passes line, per build and size.
# Window and renderer settings, the player's folders (XDG_CONFIG_HOME, XDG_DATA_HOME) and the logs
# live in a temporary folder; neither tree is written to. Without DISPLAY the runs get their own
# virtual screen (1920x1200).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
source "$root/scripts/measuring.sh"

runs=3
seconds=9
sizes="1280x720 800x450 1920x1181 1920x1181@30"
quality=auto
read_options "runs sizes seconds quality" "$@"
base="${arguments[0]:-}"
current="${arguments[1]:-$root}"
if [ -z "$base" ] || [ ${#arguments[@]} -gt 2 ] || ! [[ "$runs" =~ ^[1-9][0-9]*$ ]] ||
    ! [[ "$seconds" =~ ^[0-9]+(\.[0-9]+)?$ ]] || ! [[ "$quality" =~ ^(auto|fast|full)$ ]]; then
    echo "usage: scripts/frame_speed.sh [--runs N] [--sizes \"WxH[@FPS] ...\"] [--seconds S] [--quality auto|fast|full] BASE [CURRENT]" >&2
    exit 2
fi
for size in $sizes; do
    if ! [[ "$size" =~ ^[0-9]+x[0-9]+(@[0-9]+)?$ ]]; then
        echo "a size is WIDTHxHEIGHT or WIDTHxHEIGHT@FPS, not '$size'" >&2
        exit 2
    fi
done
need_built_games "$base" "$current"
if [ -z "${DISPLAY:-}" ]; then
    exec xvfb-run -a -s "-screen 0 1920x1200x24 -noreset" "$0" "$@"
fi
base="$(cd "$base" && pwd)"
current="$(cd "$current" && pwd)"

work="$(mktemp -d /tmp/pellix_frame_speed.XXXXXX)"
trap 'rm -rf "$work"' EXIT
: >"$work/passes"

# The escape up to the wait that reaches S game seconds, that wait cut short.
awk -v limit="$seconds" '
    /^#/ || NF == 0 { next }
    $1 == "wait" {
        if (elapsed + $2 >= limit - 1e-9) { printf "wait %g\n", limit - elapsed; exit }
        elapsed += $2
    }
    { print }' "$root/assets/demos/escape.txt" >"$work/demo.txt"

# run_game TREE WIDTH HEIGHT FPS LABEL: a line "LABEL processor wall_median scale load" in results.
run_game() {
    local tree="$1" width="$2" height="$3" fps="$4" label="$5" folder load
    folder="$(mktemp -d "$work/run.XXXXXX")"
    printf '[window]\nwidth = %d\nheight = %d\nvsync = false\nattract_idle_seconds = 0\n' \
        "$width" "$height" >"$folder/window.ini"
    printf '[renderer]\nquality = %s\ntarget_fps = %d\n' "$quality" "$fps" >"$folder/renderer.ini"
    load="$(cut -d' ' -f1 /proc/loadavg)"
    run_tree_game "$tree" "$folder" --demo "$work/demo.txt" --fixed_dt 0.25 --mute --benchmark \
        --init_window "$folder/window.ini" --init_renderer "$folder/renderer.ini"
    if ! grep -q 'playing frames, mean' "$folder/log"; then
        fail_with_log "$folder" "The run of $tree at ${width}x$height printed no benchmark figures"
    fi
    awk -v label="$label" -v load="$load" '
        /processor time/ { for (i = 1; i < NF; i++) if ($(i + 1) == "ms" && $(i + 2) == "per") cpu = $i }
        /playing frames, mean/ { for (i = 1; i < NF; i++) if ($i == "median") { wall = $(i + 1); sub(/,$/, "", wall) } }
        /^Benchmark: quality/ { scale = $6 }
        END { printf "%s %s %s %s %s\n", label, cpu == "" ? "-" : cpu, wall, scale, load }' \
        "$folder/log" >>"$work/results"
    # "LABEL PASS MS" for each pass of the passes line ("scene 60.27 ms, text 0.58 ms, ...; ...").
    awk -v label="$label" '/passes, each finished on its own/ {
            sub(/.*frames\): /, ""); sub(/;.*/, "")
            n = split($0, part, ", ")
            for (i = 1; i <= n; i++) {
                k = split(part[i], word, " "); name = word[1]
                for (j = 2; j < k - 1; j++) name = name "_" word[j]
                print label, name, word[k - 1]
            }
        }' "$folder/log" >>"$work/passes"
}

echo "Base:    $base"
echo "Current: $current"
echo "Demo:    the first $seconds s of assets/demos/escape.txt, --fixed_dt 0.25, quality $quality; $runs runs each, interleaved"
for round in $(seq "$runs"); do
    for size in $sizes; do
        fps="${size#*@}"
        [ "$fps" = "$size" ] && fps=0
        dims="${size%@*}"
        run_game "$base" "${dims%x*}" "${dims#*x}" "$fps" "base:$size"
        run_game "$current" "${dims%x*}" "${dims#*x}" "$fps" "current:$size"
        echo "  round $round/$runs: $size done (load $(cut -d' ' -f1 /proc/loadavg))"
    done
done

# Medians of each column per build and size; the ratio is of the medians.
median_awk='
    function median(values,    n, v, i, j, t) {
        n = split(values, v, " ")
        for (i = 2; i <= n; i++) for (j = i; j > 1 && v[j - 1] + 0 > v[j] + 0; j--) { t = v[j]; v[j] = v[j - 1]; v[j - 1] = t }
        return n % 2 ? v[(n + 1) / 2] : (v[n / 2] + v[n / 2 + 1]) / 2
    }'
echo
awk -v sizes="$sizes" "$median_awk"'
    {
        cpu[$1] = cpu[$1] " " $2; wall[$1] = wall[$1] " " $3; scale[$1] = $4
        if (!($1 in lo) || $5 + 0 < lo[$1]) lo[$1] = $5 + 0
        if (!($1 in hi) || $5 + 0 > hi[$1]) hi[$1] = $5 + 0
        if ($2 == "-") nocpu[$1] = 1
    }
    END {
        printf "%-14s %-11s %10s %10s %7s   %-18s %-18s %s\n", "size", "scale", "base cpu", "now cpu", "ratio",
            "base wall (fps)", "now wall (fps)", "load"
        n = split(sizes, list, " ")
        for (i = 1; i <= n; i++) {
            s = list[i]; b = "base:" s; c = "current:" s
            wb = median(wall[b]); wc = median(wall[c])
            if ((b in nocpu) || (c in nocpu)) {
                cb = "-"; cc = "-"; ratio = sprintf("%.2f*", wc / wb); fallback = 1
            } else {
                cb = median(cpu[b]); cc = median(cpu[c]); ratio = sprintf("%.2f", cc / cb)
                cb = sprintf("%.1f ms", cb); cc = sprintf("%.1f ms", cc)
            }
            load = sprintf("%.1f-%.1f", (lo[b] < lo[c] ? lo[b] : lo[c]), (hi[b] > hi[c] ? hi[b] : hi[c]))
            printf "%-14s %-11s %10s %10s %7s   %-18s %-18s %s\n", s, scale[b] "/" scale[c], cb, cc, ratio,
                sprintf("%.1f ms (%.1f)", wb, 1000 / wb), sprintf("%.1f ms (%.1f)", wc, 1000 / wc), load
        }
        print "\ncpu: processor time per playing frame (median); ratio: now / base; wall: median playing frame;"
        print "scale: the render scale each ended on (base/now); load: the 1-minute load average at the runs."
        if (fallback)
            print "* a build printed no processor time (it predates that line): this ratio is of the wall medians, " \
                "which move with the load."
    }' "$work/results"

# The passes on the wall clock (each finished on its own, so they move with the load), medians.
awk -v sizes="$sizes" "$median_awk"'
    {
        key = $1 SUBSEP $2
        if (!(key in ms)) order[$1] = order[$1] " " $2
        ms[key] = ms[key] " " $3
    }
    END {
        if (NR == 0) exit
        print "\npasses, each finished on its own (ms, medians; wall clock, so they move with the load):"
        n = split(sizes, list, " ")
        for (i = 1; i <= n; i++) for (b = 1; b <= 2; b++) {
            label = (b == 1 ? "base:" : "current:") list[i]
            line = ""
            k = split(order[label], name, " ")
            for (j = 1; j <= k; j++) line = line sprintf("%s%s %.1f", j > 1 ? ", " : "", name[j], median(ms[label SUBSEP name[j]]))
            printf "  %-14s %-5s %s\n", list[i], b == 1 ? "base" : "now", line
        }
    }' "$work/passes"
