#!/usr/bin/env bash
# zorvex-farm on a one-node Slurm cluster: four bands give the bytes of one zorvex run,
# also when a band is cancelled (retried by the merge job); a six-frame animation gives
# the frames of six zorvex runs, also when a frame task is cancelled (retried by the
# finish job), and its video holds six frames. Run it on a cluster:
#
#   tests/cluster/with_cluster.sh tests/cluster/farm_slurm_test.sh <build dir> <fixtures dir>
set -uo pipefail
source "$(dirname "$0")/../../scripts/script_options.sh"
script_options 2 "$@"

build=$1
fixtures=$2
scratch=$(mktemp -d /tmp/zorvex-farm-test.XXXXXX)
trap 'rm -rf "$scratch"' EXIT
cd "$scratch" || exit 1

fail() {
  echo "FAILED: $*"
  for log in "$scratch"/w*/*.log; do [ -f "$log" ] && { echo "--- $log"; cat "$log"; }; done
  exit 1
}

options=("+I$fixtures/threads/glass.zorv" +W48 +H36 +A0.1 +J0.5)
"$build/zorvex" "${options[@]}" +Oone.tga >/dev/null 2>&1 || fail "zorvex alone"

"$build/zorvex-farm" --slurm --bands 4 --wait --work w1 -- "${options[@]}" +Ofarm1.tga >farm1.out 2>&1 ||
  fail "zorvex-farm --slurm --bands 4 --wait: status $?: $(cat farm1.out)"
cmp -s one.tga farm1.tga || fail "the farm's image differs from zorvex's"
grep -q "Pixels Supersampled" farm1.out || fail "no statistics report: $(cat farm1.out)"

# A band cancelled while the node takes no jobs: the merge job submits it again, with a
# new merge job, and the image is the same.
# Runs zorvex-farm (the arguments after the first three) with the node drained, cancels
# array task <task> of the job the line "<jobs line>: <id>" names, resumes the node and
# waits for the farm; its output goes to <out>.
farm_with_a_cancelled_task() {
  local out=$1 jobs_line=$2 task=$3 farm array
  shift 3
  scontrol update nodename=localhost state=drain reason=farm-test || fail "cannot drain the node"
  "$build/zorvex-farm" "$@" >"$out" 2>&1 &
  farm=$!
  # The merge or finish job's line comes after the array's.
  for _ in $(seq 100); do grep -q "^[A-Z][a-z]* job: " "$out" && break; sleep 0.1; done
  array=$(sed -n "s/^$jobs_line: //p" "$out")
  [ -n "$array" ] || fail "no job id: $(cat "$out")"
  scancel "${array}_$task" || fail "scancel ${array}_$task"
  scontrol update nodename=localhost state=resume || fail "cannot resume the node"
  wait "$farm" || fail "zorvex-farm $* after a cancelled task: status $?: $(cat "$out")"
}

farm_with_a_cancelled_task farm2.out "Band jobs" 2 --slurm --bands 4 --wait --work w2 -- "${options[@]}" +Ofarm2.tga
cmp -s one.tga farm2.tga || fail "the image after a retried band differs from zorvex's"
grep -q "submitting them again" w2/merge-*.log || fail "band 2 was not submitted again"

# A band that fails again when retried (a directory holds its name, so it cannot be
# renamed into place): the second merge job ends with the merge's message and status 1.
mkdir -p w3/band-2-of-4.zvb
"$build/zorvex-farm" --slurm --bands 4 --wait --work w3 -- "${options[@]}" +Ofarm3.tga >farm3.out 2>&1
status=$?
[ "$status" -eq 1 ] || fail "a band failing twice: status $status, not 1: $(cat farm3.out)"
grep -q "Band file $scratch/w3/band-2-of-4.zvb is not a regular file" farm3.out || fail "no message: $(cat farm3.out)"
[ ! -e farm3.tga ] || fail "an image was written although a band is missing"
[ "$(ls w3/merge-*.status | wc -l)" -eq 2 ] || fail "not one retry: $(ls w3)"

# A six-frame animation: each frame the bytes of zorvex with +K of its clock; a frame task
# cancelled while the node takes no jobs is submitted again by the finish job.
frame_options=("+I$fixtures/animation/moving_sphere.zorv" +W64 +H48 +A0.1 +FP)
clocks=(0.0 0.2 0.4 0.6 0.8 1.0)
for frame in 0 1 2 3 4 5; do
  "$build/zorvex" "${frame_options[@]}" "+K${clocks[$frame]}" +Oone-$frame.png >/dev/null 2>&1 || fail "zorvex frame $frame"
done
video=()
command -v ffmpeg >/dev/null && video=(--video "$scratch/ball.mp4")
farm_with_a_cancelled_task frames.out "Frame jobs" 3 --frames 0:5 --clock 0:1 --slurm --wait "${video[@]}" \
  --work w4 -- "${frame_options[@]}" +Oball.png
for frame in 0 1 2 3 4 5; do
  cmp -s one-$frame.png ball-000$frame.png || fail "frame $frame differs from zorvex's"
done
grep -q "frames 3 are missing; submitting them again" w4/finish-*.log || fail "frame 3 was not submitted again"
if [ ${#video[@]} -gt 0 ]; then
  count=$(ffprobe -v error -count_frames -select_streams v:0 -show_entries stream=nb_read_frames -of csv=p=0 ball.mp4)
  [ "$count" = 6 ] || fail "the video has '$count' frames, not 6"
fi

echo "zorvex-farm on Slurm: the same bytes as zorvex, also with a cancelled band or frame; a band failing twice ends the merge"
