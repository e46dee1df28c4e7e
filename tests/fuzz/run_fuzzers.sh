#!/usr/bin/env bash
# make fuzz: builds the libFuzzer harnesses with clang in their own build directory and
# runs each for FUZZ_SECONDS seconds (default 60), starting from its seed corpus under
# tests/fixtures/fuzz/<harness>/ (the render harness starts from the scene seeds). What a
# harness finds is kept in <build dir>/artifacts/; new inputs it reached go to
# <build dir>/corpus/<harness>/. The scene harnesses mutate with the scene words
# (tests/fixtures/fuzz/scene.dict). The band and resume seeds are files zorvex wrote: band
# files of an 8 x 6 render with and without antialiasing, and the record of a stopped one.
#
#   make fuzz FUZZ_SECONDS=60      (or: FUZZ_SECONDS=60 bash tests/fuzz/run_fuzzers.sh)
#   FUZZ_HARNESSES="gif png" FUZZ_DIR=build-fuzz JOBS=4 bash tests/fuzz/run_fuzzers.sh
set -uo pipefail
source "$(dirname "$0")/../../scripts/script_options.sh"
script_options 0 "$@"
cd "$(dirname "$0")/../.."

FUZZ_SECONDS=${FUZZ_SECONDS:-60}
FUZZ_DIR=${FUZZ_DIR:-build-fuzz}
JOBS=${JOBS:-4}
HARNESSES=${FUZZ_HARNESSES:-gif iff targa dump png scene render band resume}

# clang with libFuzzer (Debian: clang and libclang-rt-dev), installed when missing.
fuzzer_links() {
  printf 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }\n' |
    clang++ -x c++ -fsanitize=fuzzer -o /dev/null - >/dev/null 2>&1
}
if ! command -v clang++ >/dev/null 2>&1 || ! fuzzer_links; then
  if [ "$(id -u)" != 0 ]; then
    echo "make fuzz needs clang and libFuzzer: apt-get install clang libclang-rt-dev" >&2
    exit 1
  fi
  export DEBIAN_FRONTEND=noninteractive
  apt-get update && apt-get install -y clang libclang-rt-dev || exit 1
fi

cmake -S . -B "$FUZZ_DIR" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZORVEX_FUZZ=ON -DCMAKE_CXX_COMPILER=clang++ || exit 1
cmake --build "$FUZZ_DIR" -j "$JOBS" || exit 1

mkdir -p "$FUZZ_DIR/artifacts"
failed=()
for harness in $HARNESSES; do
  corpus="$FUZZ_DIR/corpus/$harness"
  seeds="tests/fixtures/fuzz/$harness"
  [ "$harness" = render ] && seeds=tests/fixtures/fuzz/scene
  words=()
  [ -f "$seeds.dict" ] && words=(-dict="$seeds.dict")
  mkdir -p "$corpus"
  echo "== $harness: $FUZZ_SECONDS s"
  if ! "$FUZZ_DIR/${harness}_fuzzer" -max_total_time="$FUZZ_SECONDS" -timeout=10 -rss_limit_mb=2560 \
      -print_final_stats=1 -artifact_prefix="$FUZZ_DIR/artifacts/$harness-" "${words[@]}" \
      "$corpus" "$seeds" 2>"$FUZZ_DIR/$harness.log"; then
    failed+=("$harness")
    tail -n 40 "$FUZZ_DIR/$harness.log"
  fi
  grep -E '^stat::(number_of_executed_units|new_units_added)' "$FUZZ_DIR/$harness.log" || true
done

if [ ${#failed[@]} -gt 0 ]; then
  echo "Fuzzing found faults in: ${failed[*]} (inputs in $FUZZ_DIR/artifacts/)" >&2
  exit 1
fi
echo "No faults found."
