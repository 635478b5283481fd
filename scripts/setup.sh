#!/usr/bin/env bash
# Shared set-up for play.sh and test.sh: install the Debian packages the game needs
# (when missing), then configure and build into the given build directory.
# Usage: scripts/setup.sh BUILD_DIR [extra cmake arguments...]
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build_dir="$1"
shift

packages=(
    build-essential cmake pkg-config
    libglfw3-dev libglew-dev libglm-dev libfreetype-dev libinih-dev libassimp-dev libbullet-dev
    libsquish-dev libmeshoptimizer-dev librecast-dev zlib1g-dev libpng-dev libgtest-dev libopenal-dev libsndfile1-dev libasound2
    libx11-dev libgl1-mesa-dri libgl-dev xvfb xauth xdotool x11-apps glslang-tools ffmpeg
    dpkg-dev file desktop-file-utils appstream lintian
)

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$package")
    fi
done

if ((${#missing[@]})); then
    echo "Installing missing packages: ${missing[*]}"
    if [ "$(id -u)" -eq 0 ]; then
        as_root=()
    elif command -v sudo >/dev/null 2>&1; then
        as_root=(sudo)
    else
        echo "These Debian packages are missing and this user cannot install them."
        echo "Run as root:  apt-get install -y ${missing[*]}"
        exit 1
    fi
    export DEBIAN_FRONTEND=noninteractive
    "${as_root[@]}" apt-get update -qq
    "${as_root[@]}" apt-get install -y -qq "${missing[@]}"
fi

cmake -S "$root" -B "$build_dir" -DCMAKE_BUILD_TYPE=Release "$@" >/dev/null
cmake --build "$build_dir" --parallel "$(nproc)"
