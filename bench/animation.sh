#!/usr/bin/env bash
# Times an animation: 48 frames of the antialiased spheres_area scene at 640x360 (with a
# sphere that crosses it as the clock runs) as 48 zorvex runs one after the other, each on
# every thread, against zorvex-farm --frames 0:47 --local, interleaved RUNS times (default
# 1), and, when a Slurm cluster answers (SLURM_CONF set, e.g. under
# tests/cluster/with_cluster.sh), as zorvex-farm --frames 0:47 --slurm --wait. Prints wall
# seconds of each run and checks that the frames are the same.
#
#   bash bench/animation.sh [build dir]
#   tests/cluster/with_cluster.sh bash bench/animation.sh "$PWD/build"
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/script_options.sh"
script_options 1 "$@"
build=$(cd "${1:-$root/build}" && pwd)
runs=${RUNS:-1}
frames=${FRAMES:-48}
source "$root/bench/bench_setup.sh"
bench_work animation
cp spheres_area.zorv moving.zorv
echo 'sphere { <-3 + 6 * clock, 1, -2>, 0.6 pigment { colour rgb <0.9, 0.2, 0.1> } finish { phong 0.8 } }' >>moving.zorv
options=(+Imoving.zorv +W640 +H360 +A0.1 +FP)
last=$((frames - 1))

sequential() { # frame f with the farm's clock, one zorvex run after the other
  local f clock
  mkdir -p one
  for f in $(seq 0 "$last"); do
    clock=$(python3 -c "print(repr(0.0 + (1.0 - 0.0) * ($f - 0) / ($last - 0)))")
    "$build/zorvex" "${options[@]}" "+K$clock" "+Oone/frame-$(printf %04d "$f").png"
  done
}
same_frames() {
  local f
  for f in one/*.png; do cmp -s "$f" "$1/${f#one/}" || { echo "$1/${f#one/} differs" >&2; exit 1; }; done
}

for run in $(seq "$runs"); do
  rm -rf one local
  printf 'run %d: %d sequential zorvex runs, every thread: %s s\n' "$run" "$frames" "$(seconds sequential)"
  printf 'run %d: zorvex-farm --frames 0:%d --local:       %s s\n' "$run" "$last" \
    "$(seconds "$build/zorvex-farm" --frames "0:$last" --work local/w -- "${options[@]}" +Olocal/frame.png)"
  same_frames local
  if [ -n "${SLURM_CONF:-}" ] && command -v sbatch >/dev/null; then
    rm -rf slurm
    printf 'run %d: zorvex-farm --frames 0:%d --slurm --wait: %s s\n' "$run" "$last" \
      "$(seconds "$build/zorvex-farm" --frames "0:$last" --slurm --wait --work "$work/slurm/w" -- "${options[@]}" \
        "+O$work/slurm/frame.png")"
    same_frames slurm
  fi
done
