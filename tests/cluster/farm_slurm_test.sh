#!/usr/bin/env bash
# zorvex-farm on a one-node Slurm cluster: four bands give the bytes of one zorvex run,
# also when a band is cancelled (retried by the merge job). Run it on a cluster:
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
scontrol update nodename=localhost state=drain reason=farm-test || fail "cannot drain the node"
"$build/zorvex-farm" --slurm --bands 4 --wait --work w2 -- "${options[@]}" +Ofarm2.tga >farm2.out 2>&1 &
farm=$!
for _ in $(seq 100); do grep -q "^Merge job" farm2.out && break; sleep 0.1; done
array=$(sed -n 's/^Band jobs: //p' farm2.out)
[ -n "$array" ] || fail "no band job id: $(cat farm2.out)"
scancel "${array}_2" || fail "scancel ${array}_2"
scontrol update nodename=localhost state=resume || fail "cannot resume the node"
wait "$farm" || fail "zorvex-farm after a cancelled band: status $?: $(cat farm2.out)"
cmp -s one.tga farm2.tga || fail "the image after a retried band differs from zorvex's"
grep -q "submitting them again" w2/merge-*.log || fail "band 2 was not submitted again"

# A band that fails again when retried (a directory holds its name, so it cannot be
# renamed into place): the second merge job ends with the merge's message and status 1.
mkdir -p w3/band-2-of-4.zvb
"$build/zorvex-farm" --slurm --bands 4 --wait --work w3 -- "${options[@]}" +Ofarm3.tga >farm3.out 2>&1
status=$?
[ "$status" -eq 1 ] || fail "a band failing twice: status $status, not 1: $(cat farm3.out)"
grep -q "Band file $scratch/w3/band-2-of-4.zvb is incomplete" farm3.out || fail "no message: $(cat farm3.out)"
[ ! -e farm3.tga ] || fail "an image was written although a band is missing"
[ "$(ls w3/merge-*.status | wc -l)" -eq 2 ] || fail "not one retry: $(ls w3)"
echo "zorvex-farm on Slurm: the same bytes as zorvex, also with a cancelled band; a band failing twice ends the merge"
