#!/usr/bin/env bash
# Times CI as a new machine meets it: .ci/run on a fresh clone of HEAD with the compiler cache off,
# on two CPUs (or the taskset list given), then prints each step's wall time and CPU seconds.
#   scripts/ci-time.sh [cpu-list]      e.g. scripts/ci-time.sh 0,1
# The clone and its log are removed after a green run and kept (the path is printed) after a red one.
set -euo pipefail
cpus="${1:-0,1}"
source_dir="$(cd "$(dirname "$0")/.." && pwd)"
work="$(mktemp -d "${TMPDIR:-/tmp}/zq-ci-time.XXXXXX")"
git clone -q "$source_dir" "$work/clone"
git -C "$work/clone" log -1 --format='head: %h %s' | cut -c1-100
echo "cpus: $cpus ($(taskset -c "$cpus" nproc) for the build and the tests), compiler cache off"

export ZQ_STEP_TIMES="$work/steps"
: >"$ZQ_STEP_TIMES"
TIMEFORMAT="%R %U %S"
status=0
{ time CCACHE_DISABLE=1 taskset -c "$cpus" bash "$work/clone/.ci/run" >"$work/log" 2>&1 || status=$?; } 2>"$work/total"

awk -v total="$(cat "$work/total")" '
  BEGIN { printf "%-20s %9s %9s %9s %9s\n", "step", "wall s", "user s", "sys s", "CPU s" }
  { printf "%-20s %9.0f %9.0f %9.0f %9.0f\n", $1, $2, $3, $4, $3 + $4 }
  END {
    split(total, t, " ")
    printf "%-20s %9.0f %9.0f %9.0f %9.0f   (%.1f min)\n", ".ci/run", t[1], t[2], t[3], t[2] + t[3], t[1] / 60
  }' "$ZQ_STEP_TIMES"

if [ "$status" -ne 0 ]; then
  echo ".ci/run failed ($status): log and clone kept in $work" >&2
  exit "$status"
fi
rm -rf "$work"
