#!/usr/bin/env bash
# Plays the shipped escape demo on a virtual screen: what ./play.sh does without a display.
# Usage: scripts/demo.sh GAME OUTPUT_FOLDER
#   GAME           the built game (build/bin/pellix)
#   OUTPUT_FOLDER  where the video and the stills go (OUTPUT_FOLDER/escape.mp4, OUTPUT_FOLDER/escape_stills/)
# The demo runs in a 960 x 540 window with the fast picture and a fixed step of 1/15 s; the game shows
# its progress and ends with one summary line. Exit status 0 when the demo escaped.
set -euo pipefail
game="$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"
output="$(mkdir -p "$2" && cd "$2" && pwd)"

echo "No display found: playing the escape demo on a virtual screen (960 x 540, fast picture, 15 frames per game second)."
# The game opens its fonts and meshes relative to where it runs; start it beside its binary.
cd "$(dirname "$game")"
status=0
xvfb-run -a -s "-screen 0 1280x720x24 -noreset" "$game" \
    --demo assets/demos/escape.txt \
    --init_window assets/settings/window_demo.ini \
    --init_renderer assets/settings/renderer_fast.ini \
    --fixed_dt 0.0666666667 \
    --stills "$output/escape_stills" \
    --record_video "$output/escape.mp4" \
    --mute || status=$?

echo "Stills of the start, both keys and the door: $output/escape_stills/"
echo "Play it yourself on a machine with a display: ./play.sh"
echo "Or here, on a virtual screen with your own input script (see docs/demos-and-recording.md):"
echo "  xvfb-run -a -s \"-screen 0 2600x1600x24\" build/bin/pellix --input_script my_run.txt --fixed_dt 0.0166667"
exit "$status"
