#!/usr/bin/env bash
# Builds Tobolt Pellix (installing what it needs) and starts it. Arguments go to the game.
# Without a display and without arguments it plays the shipped escape demo on a virtual screen.
set -euo pipefail
root="$(cd "$(dirname "$0")" && pwd)"
"$root/scripts/setup.sh" "$root/build" -DPELLIX_BUILD_TESTS=OFF

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    if [ "$#" -eq 0 ]; then
        exec "$root/scripts/demo.sh" "$root/build/bin/pellix" "$root/build"
    fi
    # Arguments ask for a run of their own (a script, --help, ...): the game as asked, on a virtual screen.
    echo "No display found: running the game on a virtual screen (xvfb-run)."
    cd "$root/build/bin"
    exec xvfb-run -a -s "-screen 0 2600x1600x24 -noreset" ./pellix "$@"
fi
# The game opens its fonts and meshes relative to where it runs; start it beside its binary.
cd "$root/build/bin"
exec ./pellix "$@"
