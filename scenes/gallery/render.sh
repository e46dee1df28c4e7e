#!/usr/bin/env bash
# Renders every gallery scene into a small PNG: render.sh <zorvex> <picture directory>.
# The scenes read their pictures from scenes/pictures through +L.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../../scripts/script_options.sh"
script_options 2 "$@"
zorvex=$(realpath "$1")
out=$(realpath -m "$2")
mkdir -p "$out"
for scene in "$here"/*.zorv; do
  name=$(basename "$scene" .zorv)
  if ! "$zorvex" +I"$scene" +L"$here/.." +O"$out/$name.png" +FP +W240 +H180 +A0.2 -V >"$out/$name.log" 2>&1; then
    cat "$out/$name.log" >&2
    rm -f "$out/$name.log"
    exit 1
  fi
  rm -f "$out/$name.log"
  echo "Wrote $out/$name.png"
done
