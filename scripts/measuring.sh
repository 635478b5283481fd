# shellcheck shell=bash
# Sourced by the scripts that run built games side by side (frame_speed.sh, picture_distance.sh):
# their options, the check that a tree is built and one run of a tree's own game.

# read_options "NAME ..." ARGUMENT...: --NAME VALUE sets the variable NAME, -h or --help prints the
# script's header comment; the other arguments are left in `arguments`.
read_options() {
    local names=" $1 "
    shift
    arguments=()
    while [ $# -gt 0 ]; do
        case "$1" in
        -h | --help)
            sed -n '2,/^set -euo/p' "$0" | sed '$d; s/^# \{0,1\}//'
            exit 0
            ;;
        --*)
            if [[ "$names" != *" ${1#--} "* ]]; then
                echo "unknown option '$1' (see --help)" >&2
                exit 2
            fi
            if [ $# -lt 2 ]; then
                echo "$1 needs a value (see --help)" >&2
                exit 2
            fi
            printf -v "${1#--}" '%s' "$2"
            shift 2
            ;;
        *)
            arguments+=("$1")
            shift
            ;;
        esac
    done
}

# need_built_games TREE...: each a source tree with its game built in build/bin/pellix.
need_built_games() {
    local tree
    for tree in "$@"; do
        if [ ! -x "$tree/build/bin/pellix" ]; then
            echo "no built game at $tree/build/bin/pellix (build that tree first)" >&2
            exit 2
        fi
    done
}

# run_tree_game TREE FOLDER ARGUMENT...: the tree's game, so it reads the tree's own shaders, with the
# player's folders in FOLDER and its output in FOLDER/log; the tree is not written to. The exit status
# says nothing (a cut demo does not escape): the caller reads the log.
run_tree_game() {
    local tree="$1" folder="$2"
    shift 2
    mkdir -p "$folder"
    (cd "$tree" && XDG_CONFIG_HOME="$folder/config" XDG_DATA_HOME="$folder/data" timeout 1800 \
        build/bin/pellix "$@") >"$folder/log" 2>&1 </dev/null || true
}

# fail_with_log FOLDER MESSAGE: the message and the end of the run's output, then exit.
fail_with_log() {
    echo "$2; the end of its output:" >&2
    tail -n 20 "$1/log" >&2
    exit 1
}
