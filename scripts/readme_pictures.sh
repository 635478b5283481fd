#!/usr/bin/env bash
# Makes the README's pictures of the title screen and of a run's first seconds from the built game, as
# a player sees them at 1280 x 720 (full picture, the classic cave, the default keys and settings).
# Usage: scripts/readme_pictures.sh [GAME [FOLDER]]
#   GAME    the built game (default: build/bin/pellix)
#   FOLDER  where title_1280x720.png and hud_1280x720.png go (default: docs)
# Runs on a virtual screen (xvfb-run) at a fixed step, so the pictures come out the same each time.
# The player's own settings and best escapes are left out: the game runs with an empty config home
# and a records file of its own. Exit status 0 when both pictures were written.
set -euo pipefail
if [ "${1:-}" = "-h" ] || [ "${1:-}" = "--help" ]; then
    sed -n '2,/^set -euo/p' "$0" | sed '$d; s/^# \{0,1\}//'
    exit 0
fi
source_dir="$(cd "$(dirname "$0")/.." && pwd)"
game="${1:-$source_dir/build/bin/pellix}"
folder="${2:-$source_dir/docs}"
if [ ! -x "$game" ]; then
    echo "No built game at '$game': build it first (cmake --build build)." >&2
    exit 2
fi
game="$(cd "$(dirname "$game")" && pwd)/$(basename "$game")"
mkdir -p "$folder"
folder="$(cd "$folder" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

cat >"$work/window.ini" <<'INI'
[window]
width = 1280
height = 720
vsync = false
attract_idle_seconds = 0
[level]
cave = classic
INI
cat >"$work/renderer.ini" <<'INI'
[renderer]
quality = full
INI
# The title with the pointer away from every button: the focus lights Start Game. Then a click on
# Start Game (its middle at 1280 x 720), M for the minimap, and a second and a half of the run: the
# hint, "Time:178".
cat >"$work/script.txt" <<'SCRIPT'
frames 10
tap F12
frames 3
click 650 625
frames 2
tap M
wait 1.5
tap F12
frames 3
SCRIPT

mkdir -p "$work/home" "$work/run"
# The game writes its screenshots under the folder it runs in.
cd "$work/run"
output="$(HOME="$work/home" XDG_CONFIG_HOME="$work/home/config" XDG_DATA_HOME="$work/home/data" \
    xvfb-run -a -s "-screen 0 1920x1200x24 -noreset" "$game" \
    --init_window "$work/window.ini" --init_renderer "$work/renderer.ini" \
    --input_script "$work/script.txt" --fixed_dt 0.0166666667 --records "$work/records.txt" --mute 2>&1)" || {
    echo "$output" >&2
    echo "The game failed; no pictures written." >&2
    exit 1
}
mapfile -t shots < <(ls "$work/run/screenshots/"*.png 2>/dev/null | sort)
if [ "${#shots[@]}" -ne 2 ] || ! grep -q "states Title > Playing" <<<"$output"; then
    echo "$output" >&2
    echo "Expected two screenshots, of the title and of the run; got ${#shots[@]}." >&2
    exit 1
fi
cp "${shots[0]}" "$folder/title_1280x720.png"
cp "${shots[1]}" "$folder/hud_1280x720.png"
echo "Wrote $folder/title_1280x720.png and $folder/hud_1280x720.png"
