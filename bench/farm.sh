#!/usr/bin/env bash
# Times a farm render against one process: the 1920x1080 antialiased spheres_area scene
# as one zorvex run with every thread, as zorvex-farm --local --bands 4 and, when a Slurm
# cluster answers (SLURM_CONF set, e.g. under tests/cluster/with_cluster.sh), as
# zorvex-farm --slurm --bands 4 --wait. Prints wall seconds (median of RUNS, default 3),
# the band files' bytes per pixel and the merge's times per megapixel.
#
#   bash bench/farm.sh [build dir]
#   tests/cluster/with_cluster.sh bash bench/farm.sh "$PWD/build"
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/script_options.sh"
script_options 1 "$@"
build=$(cd "${1:-$root/build}" && pwd)
runs=${RUNS:-3}
source "$root/bench/bench_setup.sh"
bench_work farm
options=(+Ispheres_area.zorv +W1920 +H1080 +A0.1)
pixels=$((1920 * 1080))

median() { sort -n | awk '{ a[NR] = $1 } END { printf "%.2f", a[int((NR + 1) / 2)] }'; }
timed() { # label, then the command; each run starts from an empty work directory
  local label=$1
  shift
  local times=()
  for _ in $(seq "$runs"); do
    rm -rf farm.work
    times+=("$(seconds "$@")")
  done
  printf '%-40s %s s\n' "$label" "$(printf '%s\n' "${times[@]}" | median)"
}

"$build/zorvex" "${options[@]}" +Oone.tga >/dev/null 2>&1
timed "one process, every thread" "$build/zorvex" "${options[@]}" +Oone.tga
timed "zorvex-farm --local --bands 4" "$build/zorvex-farm" --local --bands 4 --work farm.work -- \
  "${options[@]}" +Ofarm.tga
cmp -s one.tga farm.tga || { echo "the farm's image differs" >&2; exit 1; }
if [ -n "${SLURM_CONF:-}" ] && command -v sbatch >/dev/null; then
  timed "zorvex-farm --slurm --bands 4 --wait" "$build/zorvex-farm" --slurm --bands 4 --wait \
    --work "$work/farm.work" -- "${options[@]}" +Ofarm.tga
  cmp -s one.tga farm.tga || { echo "the Slurm farm's image differs" >&2; exit 1; }
fi

# The band files and the merge, from a last local farm run's files.
rm -rf farm.work
"$build/zorvex-farm" --local --bands 4 --work farm.work -- "${options[@]}" +Ofarm.tga >/dev/null 2>&1
bytes=$(cat farm.work/band-*.zvb | wc -c)
awk -v b="$bytes" -v p="$pixels" 'BEGIN { printf "band files: %d bytes, %.1f bytes per pixel\n", b, b / p }'
for _ in $(seq "$runs"); do
  "$build/zorvex" "${options[@]}" +BDfarm.work +BM +Omerged.tga 2>&1 >/dev/null | grep '^Merged'
done | python3 -c '
import statistics, sys
megapixels = '"$pixels"' / 1e6
runs = [line.split() for line in sys.stdin]
median = lambda i: statistics.median(float(run[i]) for run in runs) / megapixels
print("merge per megapixel: reading %.4f s, scan %.4f s, %s unforeseen supersamples %.4f s, writing %.4f s"
      % (median(5), median(8), runs[0][10], median(13), median(16)))'
