#!/usr/bin/env bash
# What the farm and animation benchmarks share, sourced by each after script_options:
#
#   source "$root/bench/bench_setup.sh"
#   bench_work NAME   # $work: a scratch directory /tmp/zorvex-NAME-bench.XXXXXX, made the
#                     # current directory, holding the benchmark scenes; removed at exit
#   seconds CMD...    # the wall seconds of a command, its output discarded (a failure
#                     # ends the benchmark)
#
# Run on its own, this file prints this text.

bench_work() {
  work=$(mktemp -d "/tmp/zorvex-$1-bench.XXXXXX")
  chmod 755 "$work"
  trap 'rm -rf "$work"' EXIT
  cd "$work"
  python3 -B "$root/bench/generate_scenes.py" "$work" >/dev/null
}

seconds() {
  local start end
  start=$(date +%s.%N)
  "$@" >/dev/null 2>&1 || { echo "failed: $*" >&2; exit 1; }
  end=$(date +%s.%N)
  awk -v a="$start" -v b="$end" 'BEGIN { printf "%.3f", b - a }'
}

if [ "${BASH_SOURCE[0]}" = "$0" ]; then
  source "$(dirname "$0")/../scripts/script_options.sh"
  script_options 0 "$@"
  script_usage "$0"
fi
