#!/usr/bin/env bash
# Sets up a fresh machine, builds and runs every test.
#   scripts/test.sh          the default build (RelWithDebInfo)
#   scripts/test.sh asan     the same suites under AddressSanitizer + UndefinedBehaviorSanitizer
set -euo pipefail
cd "$(dirname "$0")/.."
preset="${1:-default}"

bash scripts/setup.sh
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset" -j"$(nproc)"
ctest --preset "$preset" -j"$(nproc)"
