# Sourced by the measuring scripts (soak.sh, idle_cpu.sh): a project tree of the game's own in /tmp,
# so a run never reads or writes the project's settings. The root marker, the game three levels down
# (build/NAME/bin/pellix) so its fixed "../../../assets" paths work, the asset folders linked in and
# the settings files named after NAME copied. Sets `tree`; a game started later is to be kept in
# `game_pid`, which the exit trap kills before the tree is removed.
#   make_game_tree NAME GAME [SETTINGS_FILE...]
make_game_tree() {
    local name="$1" game="$2"
    shift 2
    tree="$(mktemp -d "/tmp/pellix_$name.XXXXXX")"
    game_pid=""
    trap remove_game_tree EXIT
    touch "$tree/CMakeLists.txt"
    mkdir -p "$tree/build/$name/bin" "$tree/assets/settings"
    cp "$game" "$tree/build/$name/bin/pellix"
    local folder file
    for folder in shaders fonts meshes textures sounds demos; do
        if [ -e "$root/assets/$folder" ]; then
            ln -s "$root/assets/$folder" "$tree/assets/$folder"
        fi
    done
    for file in "$@"; do
        cp "$root/assets/settings/$file" "$tree/assets/settings/"
    done
}

remove_game_tree() {
    if [ -n "${game_pid:-}" ] && kill -0 "$game_pid" 2>/dev/null; then
        kill -KILL "$game_pid" 2>/dev/null || true
    fi
    rm -rf "$tree"
}
