#!/usr/bin/env bash
# Renders the benchmark scenes with build/zorvex (or the binary named by $ZORVEX) and
# prints the whole-process time of each run. Builds the release binary first only when
# it is missing.
#
# Then the peer scenes (bench/peer_scenes.py), each rendered by Zorvex and by tachyon
# (tachyon-nox, installed with apt-get when it is missing and we are root): the median
# of 5 timed runs after one warm-up for each program, the ratio zorvex / tachyon, and
# the mean absolute difference per channel between the two images.
# With BENCH_KEEP=DIR the scenes and images are written to DIR and kept; a program whose
# warm-up run takes more than BENCH_SLOW seconds (default 60) is timed by that run alone.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
zorvex=${ZORVEX:-$root/build/zorvex}
[ -x "$zorvex" ] || make -C "$root" release

if [ -n "${BENCH_KEEP:-}" ]; then
    mkdir -p "$BENCH_KEEP"
    work=$(cd "$BENCH_KEEP" && pwd)
else
    work=$(mktemp -d)
    trap 'rm -rf "$work"' EXIT
fi
python3 -B "$root/bench/generate_scenes.py" "$work"  # -B: no __pycache__ in bench/

# timed COMMAND...: runs the command in the scratch directory; sets $seconds to its
# whole-process time and $status to its exit status (stderr kept in stderr.txt).
timed() {
    local start end
    status=0
    start=$(date +%s.%N)
    (cd "$work" && "$@" >/dev/null 2>"$work/stderr.txt" </dev/null) || status=$?
    end=$(date +%s.%N)
    seconds=$(awk -v s="$start" -v e="$end" 'BEGIN { printf "%.3f", e - s }')
}

# failure_text: the exit status and the last line of the error stream of the last run.
failure_text() {
    printf 'exit status %d: %s' "$status" "$(tail -n 1 "$work/stderr.txt")"
}

# time_run LABEL ARGS...: runs zorvex once and prints the seconds.
time_run() {
    local label=$1
    shift
    timed "$zorvex" "$@"
    if [ "$status" -eq 0 ]; then
        printf '%-52s %8s s\n' "$label" "$seconds"
    else
        printf '%-52s %8s s  (%s)\n' "$label" "$seconds" "$(failure_text)"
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

RUNS=5
SLOW=${BENCH_SLOW:-60}  # seconds: a warm-up slower than this is the only run (marked *)
one_run_only=no

# median_time COMMAND...: one warm-up run, then $RUNS timed runs; sets $median to the
# median seconds, or leaves it empty and sets $failure when a run fails.
median_time() {
    local times=() run
    median='' failure=''
    for run in warm-up $(seq "$RUNS"); do
        timed "$@"
        if [ "$status" -ne 0 ]; then
            failure=$(failure_text)
            return
        fi
        if [ "$run" = warm-up ]; then
            if awk -v s="$seconds" -v slow="$SLOW" 'BEGIN { exit !(s > slow) }'; then
                median="$seconds*"
                one_run_only=yes
                return
            fi
        else
            times+=("$seconds")
        fi
    done
    median=$(printf '%s\n' "${times[@]}" | sort -n | sed -n "$(((RUNS + 1) / 2))p")
}

tachyon=$(command -v tachyon-nox || true)
if [ -z "$tachyon" ]; then
    reason="apt-get install tachyon-bin-nox needs root"
    if [ "$(id -u)" -eq 0 ] && command -v apt-get >/dev/null; then
        echo "Installing tachyon-bin-nox for the peer benchmark..."
        { apt-get install -y tachyon-bin-nox || { apt-get update && apt-get install -y tachyon-bin-nox; }; } \
            >"$work/apt.txt" 2>&1 || true
        tachyon=$(command -v tachyon-nox || true)
        reason="apt-get install tachyon-bin-nox failed: $(tail -n 1 "$work/apt.txt")"
    fi
    [ -n "$tachyon" ] || echo "tachyon-nox is missing and could not be installed ($reason): Zorvex times only."
fi

echo
echo "Peer scenes, 640x480, one thread: median of $RUNS runs after a warm-up (seconds)"
printf '%-12s %9s %9s %7s  %s\n' scene zorvex tachyon ratio "image difference (0-255 per channel)"
while IFS=$'\t' read -r name raydepth label; do
    median_time "$zorvex" +W640 +H480 -A "+I$name.zorv" "+O$name.tga"
    zorvex_time=${median:-failed}
    zorvex_failure=$failure
    tachyon_time=- ratio=- difference=-
    if [ -n "$tachyon" ]; then
        median_time "$tachyon" "$name.dat" -shade_phong -numthreads 1 -raydepth "$raydepth" \
            -res 640 480 -format TARGA -o "${name}_tachyon.tga"
        tachyon_time=${median:-failed}
        [ -z "$failure" ] || echo "  tachyon failed on $name: $failure"
        if [ "$zorvex_time" != failed ] && [ "$tachyon_time" != failed ]; then
            ratio=$(awk -v z="${zorvex_time%\*}" -v t="${tachyon_time%\*}" 'BEGIN { printf "%.2f", z / t }')
            difference=$(python3 "$root/bench/compare_images.py" "$work/$name.tga" \
                "$work/${name}_tachyon.tga" 2>&1) || true
        fi
    fi
    printf '%-12s %9s %9s %7s  %s\n' "$name" "$zorvex_time" "$tachyon_time" "$ratio" "$difference"
    [ -z "$zorvex_failure" ] || echo "  zorvex failed on $name ($label): $zorvex_failure"
done <"$work/peer_scenes.tsv"
[ "$one_run_only" = no ] || echo "* one run only: its warm-up took more than $SLOW s (BENCH_SLOW sets the bound)"
