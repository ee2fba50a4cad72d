#!/usr/bin/env bash
# The compiler launcher of the fuzz build:
#   relative-paths.sh SOURCE_DIR COMPILER ARGS...
# runs the compiler with every mention of the checkout's folder written
# relative to the folder it runs in, so that the programs it builds are the
# same wherever the checkout lies.
set -euo pipefail
root=$1
shift
relative=$(realpath --relative-to=. "$root")
args=()
for arg in "$@"; do args+=("${arg//"$root/"/"$relative/"}"); done
exec "${args[@]}"
