#!/usr/bin/env bash
# Times writing a 1920x1080 PNG (+FP) of the background scene, whole process, against the
# same render with no file (-F) and as a Targa file: the median of 5 runs after a warm-up.
# Uses build/zorvex (or the binary named by $ZORVEX); builds the release binary when it
# is missing.
#
#   bash bench/png_write.sh
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/script_options.sh"
script_options 0 "$@"
zorvex=${ZORVEX:-$root/build/zorvex}
[ -x "$zorvex" ] || make -C "$root" release
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# median_seconds ARGS...: one warm-up run, then 5 timed runs of zorvex; prints the median.
median_seconds() {
    local times=() start end run
    for run in 0 1 2 3 4 5; do
        start=$(date +%s.%N)
        (cd "$work" && "$zorvex" "$@" >/dev/null 2>&1 </dev/null)
        end=$(date +%s.%N)
        [ "$run" -eq 0 ] || times+=("$(awk -v s="$start" -v e="$end" 'BEGIN { printf "%.3f", e - s }')")
    done
    printf '%s\n' "${times[@]}" | sort -n | sed -n 3p
}

scene="+I$root/bench/background.zorv"
printf '%-44s %8s s\n' "1920x1080 background, no file (-F)" "$(median_seconds +W1920 +H1080 -F "$scene")"
printf '%-44s %8s s\n' "1920x1080 background, Targa (+FT +B64)" \
    "$(median_seconds +W1920 +H1080 +FT +B64 "$scene" +Oout.tga)"
printf '%-44s %8s s\n' "1920x1080 background, PNG (+FP)" "$(median_seconds +W1920 +H1080 +FP "$scene" +Oout.png)"
printf '%-44s %8s bytes\n' "PNG size" "$(stat -c %s "$work/out.png")"
