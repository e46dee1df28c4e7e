#!/usr/bin/env bash
# Renders the benchmark scenes with build/zorvex (or the binary named by $ZORVEX) and
# prints the whole-process time of each run. Builds the release binary first only when
# it is missing.
#
# Then the peer scenes (bench/peer_scenes.py), each rendered by Zorvex and by tachyon
# (tachyon-nox, installed with apt-get when it is missing and we are root), on one
# thread and on all threads: the median of 5 timed runs after one warm-up for each
# program, the ratios zorvex / tachyon, Zorvex's speed-up over its own one-thread run,
# and the mean absolute difference per channel between the two one-thread images, with
# the split parse / hierarchy / trace of each program (ours from ZORVEX_TIMES) and the
# peak resident size per object (GNU time); then the first three antialiased (+A0.1)
# by Zorvex on one and on all threads. BENCH_PEERS names the peer scenes to run (all by
# default) and BENCH_OWN=0 leaves out Zorvex's own scenes.
# With BENCH_KEEP=DIR the scenes and images are written to DIR and kept; a program whose
# warm-up run takes more than BENCH_SLOW seconds (default 60) is timed by that run alone.
#
#   bash bench/run.sh        (or make bench)
#   ZORVEX=/path/to/zorvex BENCH_KEEP=/tmp/bench bash bench/run.sh
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/script_options.sh"
script_options 0 "$@"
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

# BENCH_OWN=0 leaves out Zorvex's own scenes (the peer tables alone).
if [ "${BENCH_OWN:-1}" != 0 ]; then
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
time_run "100 bicubic patches of type 1, 640x480" \
    +W640 +H480 +Ipatches.zorv +Opatches.tga
time_run "The same patches of type 0, 640x480" \
    +W640 +H480 +Ipatches_type0.zorv +Opatches_type0.tga
time_run "Torus and quartic, one light, shadows, 640x480" \
    +W640 +H480 "+I$root/bench/curved_surfaces.zorv" +Ocurved_surfaces.tga
time_run "The same on one thread (+MT1)" \
    +W640 +H480 +MT1 "+I$root/bench/curved_surfaces.zorv" +Ocurved_surfaces_one.tga
time_run "Blob of 50 components, floor, shadows, 640x480" \
    +W640 +H480 "+I$root/bench/blob50.zorv" +Oblob50.tga
time_run "The same on one thread (+MT1)" \
    +W640 +H480 +MT1 "+I$root/bench/blob50.zorv" +Oblob50_one.tga

time_run "Height field 1024x1024, smooth, 640x480" \
    +W640 +H480 +Iterrain.zorv +Oterrain.tga
time_run "Read and build that height field alone (+W1 +H1 -F)" \
    +W1 +H1 -F +Iterrain.zorv
# The 4096 x 4096 build also reports its peak resident size, with GNU time when it is there.
if [ -x /usr/bin/time ]; then
    timed /usr/bin/time -f "%M" -o "$work/rss.txt" "$zorvex" +W1 +H1 -F +Iterrain_4096.zorv
    printf '%-52s %8s s  (peak resident %s MB)\n' "Read and build a 4096x4096 height field, smooth" \
        "$seconds" "$(awk '{ printf "%.0f", $1 / 1024 }' "$work/rss.txt")"
else
    time_run "Read and build a 4096x4096 height field, smooth" +W1 +H1 -F +Iterrain_4096.zorv
fi
fi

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

# one_run NAME COMMAND...: one run of the command with GNU time (when it is there); sets
# $peak to its peak resident size in kB (or "-") and keeps its error stream in NAME.err.
one_run() {
    local name=$1
    shift
    peak=-
    if [ -x /usr/bin/time ]; then
        (cd "$work" && /usr/bin/time -f "%M" -o "$work/rss.txt" "$@" >"$work/$name.out" 2>"$work/$name.err" \
            </dev/null) || true
        peak=$(tail -n 1 "$work/rss.txt")
    else
        (cd "$work" && "$@" >"$work/$name.out" 2>"$work/$name.err" </dev/null) || true
    fi
}

# memory KB OBJECTS: "MB bytes-per-object" of a peak resident size.
memory() {
    if [ "$1" = - ]; then echo "- -"; else awk -v k="$1" -v n="$2" 'BEGIN { printf "%.0f %.0f", k / 1024, k * 1024 / n }'; fi
}

cpus=$(nproc)
echo
echo "Peer scenes: median of $RUNS runs after a warm-up (3 for scenes of more than 100,000 objects),"
echo "whole-process seconds; one thread, then all $cpus (zorvex +MT0, tachyon's default);"
echo "speed-up = zorvex one thread / zorvex all threads; the split parse / hierarchy / trace and the"
echo "peak resident size (MB, bytes per object) of one more one-thread run of each; zorvex-N p/h/t"
echo "the split of one more all-thread run, trace-x its trace speed-up over the one-thread split."
printf '%-16s %8s %8s %8s %6s %8s %8s %6s %7s  %-20s %-20s %-20s %7s %6s %5s %6s %5s  %s\n' scene objects zorvex-1 \
    tachyon-1 ratio zorvex-N tachyon-N ratio speedup "zorvex p/h/t" "tachyon p/h/t" "zorvex-N p/h/t" trace-x \
    "z-MB" "z-B" "t-MB" "t-B" "image difference (0-255 per channel)"
while IFS=$'\t' read -r name raydepth width height objects label; do
    # BENCH_PEERS="lattice torus_2m ...": only the scenes named.
    if [ -n "${BENCH_PEERS:-}" ] && [[ " $BENCH_PEERS " != *" $name "* ]]; then continue; fi
    runs_kept=$RUNS
    [ "$objects" -le 100001 ] || RUNS=3
    size=("+W$width" "+H$height")
    median_time "$zorvex" "${size[@]}" -A +MT1 "+I$name.zorv" "+O$name.tga"
    zorvex_one=${median:-failed}
    zorvex_failure=$failure
    median_time "$zorvex" "${size[@]}" -A +MT0 "+I$name.zorv" "+O${name}_all.tga"
    zorvex_all=${median:-failed}
    ZORVEX_TIMES=1 one_run zorvex "$zorvex" "${size[@]}" -A +MT1 "+I$name.zorv" "+O$name.tga"
    zorvex_split=$(grep -a '^Times:' "$work/zorvex.err" | awk '{ printf "%s/%s/%s", $3, $6, $9 }')
    read -r zorvex_mb zorvex_bytes <<<"$(memory "$peak" "$objects")"
    ZORVEX_TIMES=1 one_run zorvex_all "$zorvex" "${size[@]}" -A +MT0 "+I$name.zorv" "+O${name}_all.tga"
    zorvex_split_all=$(grep -a '^Times:' "$work/zorvex_all.err" | awk '{ printf "%s/%s/%s", $3, $6, $9 }')
    trace_speedup=$(awk -v a="${zorvex_split##*/}" -v b="${zorvex_split_all##*/}" \
        'BEGIN { if (a > 0 && b > 0) printf "%.1f", a / b; else print "-" }')
    tachyon_one=- tachyon_all=- ratio_one=- ratio_all=- speedup=- difference=- tachyon_split=-
    tachyon_mb=- tachyon_bytes=-
    if [ "$zorvex_one" != failed ] && [ "$zorvex_all" != failed ]; then
        speedup=$(awk -v a="${zorvex_one%\*}" -v b="${zorvex_all%\*}" 'BEGIN { printf "%.2f", a / b }')
    fi
    if [ -n "$tachyon" ]; then
        tachyon_args=("$name.dat" -shade_phong -raydepth "$raydepth" -res "$width" "$height" -format TARGA)
        median_time "$tachyon" "${tachyon_args[@]}" -numthreads 1 -o "${name}_tachyon.tga"
        tachyon_one=${median:-failed}
        [ -z "$failure" ] || echo "  tachyon failed on $name: $failure"
        median_time "$tachyon" "${tachyon_args[@]}" -o "${name}_tachyon_all.tga"
        tachyon_all=${median:-failed}
        one_run tachyon "$tachyon" "${tachyon_args[@]}" -numthreads 1 -o "${name}_tachyon.tga"
        tachyon_split=$(tr '\r' '\n' <"$work/tachyon.out" | awk '
            /Parsing Time/ { p = $4 } /Preprocessing Time/ { h = $3 } /Ray Tracing Time/ { t = $4 }
            END { printf "%.3f/%.3f/%.3f", p, h, t }')
        read -r tachyon_mb tachyon_bytes <<<"$(memory "$peak" "$objects")"
        if [ "$zorvex_one" != failed ] && [ "$tachyon_one" != failed ]; then
            ratio_one=$(awk -v z="${zorvex_one%\*}" -v t="${tachyon_one%\*}" 'BEGIN { printf "%.2f", z / t }')
            difference=$(python3 "$root/bench/compare_images.py" "$work/$name.tga" \
                "$work/${name}_tachyon.tga" 2>&1) || true
        fi
        if [ "$zorvex_all" != failed ] && [ "$tachyon_all" != failed ]; then
            ratio_all=$(awk -v z="${zorvex_all%\*}" -v t="${tachyon_all%\*}" 'BEGIN { printf "%.2f", z / t }')
        fi
    fi
    printf '%-16s %8s %8s %8s %6s %8s %8s %6s %7s  %-20s %-20s %-20s %7s %6s %5s %6s %5s  %s\n' "$name" \
        "$objects" "$zorvex_one" "$tachyon_one" "$ratio_one" "$zorvex_all" "$tachyon_all" "$ratio_all" \
        "$speedup" "$zorvex_split" "$tachyon_split" "$zorvex_split_all" "$trace_speedup" "$zorvex_mb" \
        "$zorvex_bytes" "$tachyon_mb" "$tachyon_bytes" "$difference"
    [ -z "$zorvex_failure" ] || echo "  zorvex failed on $name ($label): $zorvex_failure"
    RUNS=$runs_kept
done <"$work/peer_scenes.tsv"

echo
echo "The first three peer scenes with antialiasing (+A0.1), 640x480, zorvex only: one thread, all $cpus"
printf '%-12s %8s %8s %8s\n' scene "+MT1" "+MT0" speed-up
while IFS=$'\t' read -r name raydepth width height objects label; do
    median_time "$zorvex" +W640 +H480 +A0.1 +MT1 "+I$name.zorv" "+O${name}_aa.tga"
    aa_one=${median:-failed}
    median_time "$zorvex" +W640 +H480 +A0.1 +MT0 "+I$name.zorv" "+O${name}_aa_all.tga"
    aa_all=${median:-failed}
    speedup=-
    if [ "$aa_one" != failed ] && [ "$aa_all" != failed ]; then
        speedup=$(awk -v a="${aa_one%\*}" -v b="${aa_all%\*}" 'BEGIN { printf "%.2f", a / b }')
    fi
    printf '%-12s %8s %8s %8s\n' "$name" "$aa_one" "$aa_all" "$speedup"
done < <(head -n 3 "$work/peer_scenes.tsv")
[ "$one_run_only" = no ] || echo "* one run only: its warm-up took more than $SLOW s (BENCH_SLOW sets the bound)"
