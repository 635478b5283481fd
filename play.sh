#!/usr/bin/env bash
# Builds Tobolt Pellix (installing what it needs) and starts it. Arguments go to the game.
set -euo pipefail
root="$(cd "$(dirname "$0")" && pwd)"
"$root/scripts/setup.sh" "$root/build" -DPELLIX_BUILD_TESTS=OFF

# The game opens its fonts and meshes relative to where it runs; start it beside its binary.
cd "$root/build/bin"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "No display found: running the game on a virtual screen (xvfb-run)."
    exec xvfb-run -a -s "-screen 0 2600x1600x24 -noreset" ./pellix "$@"
fi
exec ./pellix "$@"
