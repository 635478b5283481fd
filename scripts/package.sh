#!/usr/bin/env bash
# Builds the Debian package of the game: BUILD_DIR/tobolt-pellix_<version>_amd64.deb (BUILD_DIR is
# build-package/ unless given). Install it with: sudo apt-get install ./build-package/tobolt-pellix_*_amd64.deb
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build_dir="${1:-$root/build-package}"
"$root/scripts/setup.sh" "$build_dir" -DPELLIX_BUILD_TESTS=OFF -DPELLIX_BUILD_TOOLS=OFF
cd "$build_dir"
cpack -G DEB
package="$(ls "$build_dir"/tobolt-pellix_*_amd64.deb)"
# Debian's check of the package: its warnings are shown, an error fails the build.
lintian --fail-on error --tag-display-limit 0 "$package"
echo "$package"
