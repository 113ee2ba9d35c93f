#!/usr/bin/env bash
# Sets up a fresh machine, builds and runs every test.
#   scripts/test.sh          the default build (RelWithDebInfo)
#   scripts/test.sh asan     the same suites under AddressSanitizer + UndefinedBehaviorSanitizer
# With ZQ_STEP_TIMES set to a file, each step appends "<step> <wall s> <user s> <system s>" to it
# (scripts/ci-time.sh reads them).
set -euo pipefail
cd "$(dirname "$0")/.."
preset="${1:-default}"

step() {
  local name="$1"
  shift
  if [ -z "${ZQ_STEP_TIMES:-}" ]; then
    "$@"
    return
  fi
  local TIMEFORMAT="$name %R %U %S"
  { time "$@" 2>&3; } 3>&2 2>>"$ZQ_STEP_TIMES"
}

step "setup" bash scripts/setup.sh
step "configure:$preset" cmake --preset "$preset" >/dev/null
step "build:$preset" cmake --build --preset "$preset" -j"$(nproc)"
step "test:$preset" ctest --preset "$preset" -j"$(nproc)"
