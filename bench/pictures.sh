#!/usr/bin/env bash
# Times reading a 4096 x 4096 picture of each kind (GIF, IFF, Targa, dump, PNG) through
# build/zorvex (or the binary named by $ZORVEX), whole process: an 8 x 8 render of a
# plane whose pigment is an image map of the picture, less the same render with a plain
# pigment. The pictures are written by bench/write_pictures.py into a scratch directory
# (kept in $BENCH_KEEP when that is set). PICTURE_SIZE changes the size.
#
#   bash bench/pictures.sh
#   PICTURE_SIZE=1024 BENCH_KEEP=/tmp/pictures bash bench/pictures.sh
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/script_options.sh"
script_options 0 "$@"
zorvex=${ZORVEX:-$root/build/zorvex}
size=${PICTURE_SIZE:-4096}
[ -x "$zorvex" ] || make -C "$root" release

if [ -n "${BENCH_KEEP:-}" ]; then
    mkdir -p "$BENCH_KEEP"
    work=$(cd "$BENCH_KEEP" && pwd)
else
    work=$(mktemp -d)
    trap 'rm -rf "$work"' EXIT
fi
python3 -B "$root/bench/write_pictures.py" "$work" "$size"

# scene NAME PIGMENT: a plane under the camera with that pigment.
scene() {
    cat >"$work/$1.zorv" <<SCENE
camera { location <0, 2, -2> look_at <0, 0, 0> }
light_source { <0, 10, -5> color red 1 green 1 blue 1 }
plane { y, 0 pigment { $2 } }
SCENE
}

# seconds NAME: the whole-process time of rendering NAME.zorv (stderr in NAME.err).
seconds() {
    local start end status=0
    start=$(date +%s.%N)
    (cd "$work" && "$zorvex" "+I$1.zorv" +W8 +H8 -F -V >/dev/null 2>"$1.err" </dev/null) || status=$?
    end=$(date +%s.%N)
    if [ "$status" -ne 0 ]; then
        echo "failed (exit status $status): $(tail -n 1 "$work/$1.err")"
        return
    fi
    awk -v s="$start" -v e="$end" 'BEGIN { printf "%.3f", e - s }'
}

scene plain "color red 1 green 0.5 blue 0.25"
base=$(seconds plain)
printf '%-6s %12s %10s %10s\n' kind "file bytes" "seconds" "reading"
printf '%-6s %12s %10s\n' none - "$base"
for kind in gif iff tga dump png; do
    scene "$kind" "image_map { $kind \"picture.$kind\" }"
    time=$(seconds "$kind")
    bytes=$(wc -c <"$work/picture.$kind")
    reading=$(awk -v t="$time" -v b="$base" 'BEGIN { if (t + 0 == t) printf "%.3f", t - b; else print "-" }')
    printf '%-6s %12s %10s %10s\n' "$kind" "$bytes" "$time" "$reading"
done
