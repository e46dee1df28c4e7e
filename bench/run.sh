#!/usr/bin/env bash
# Renders the benchmark scenes with build/zorvex (or the binary named by $ZORVEX) and
# prints the whole-process time of each run. Builds the release binary first only when
# it is missing.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
zorvex=${ZORVEX:-$root/build/zorvex}
[ -x "$zorvex" ] || make -C "$root" release

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
python3 "$root/bench/generate_scenes.py" "$work"

# time_run LABEL ARGS...: runs zorvex in the scratch directory and prints the seconds.
time_run() {
    local label=$1
    shift
    local start end status=0
    start=$(date +%s.%N)
    (cd "$work" && "$zorvex" "$@" >/dev/null 2>"$work/stderr.txt" </dev/null) || status=$?
    end=$(date +%s.%N)
    local seconds
    seconds=$(awk -v s="$start" -v e="$end" 'BEGIN { printf "%.3f", e - s }')
    if [ "$status" -eq 0 ]; then
        printf '%-52s %8s s\n' "$label" "$seconds"
    else
        printf '%-52s %8s s  (exit status %d: %s)\n' "$label" "$seconds" "$status" \
            "$(tail -n 1 "$work/stderr.txt")"
    fi
}

time_run "Targa 1920x1080 background, +B64" \
    +W1920 +H1080 +B64 "+I$root/bench/background.zorv" +Obuffered.tga
time_run "Targa 1920x1080 background, no +B (reopen per row)" \
    +W1920 +H1080 "+I$root/bench/background.zorv" +Ounbuffered.tga
# The parse runs build no bounding hierarchy (-MB): they time the parser alone.
time_run "Parse 200,000 spheres (+W1 +H1 -F -MB)" \
    +W1 +H1 -F -MB +Ispheres.zorv
time_run "Parse 900 identifiers used 100,000 times (+W1 +H1 -F -MB)" \
    +W1 +H1 -F -MB +Iidentifiers.zorv
time_run "Build the hierarchy over 200,000 spheres (+W1 +H1 -F)" \
    +W1 +H1 -F +Ispheres.zorv
time_run "50 spheres, plane, two lights, shadows, reflection, 640x480" \
    +W640 +H480 +Ispheres_lit.zorv +Ospheres_lit.tga
time_run "The same with a 4x4 area light, 640x480" \
    +W640 +H480 +Ispheres_area.zorv +Ospheres_area.tga
time_run "Marble and wood with turbulence, 640x480" \
    +W640 +H480 +Ipatterns.zorv +Opatterns.tga
