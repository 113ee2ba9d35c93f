#!/usr/bin/env bash
# Sets up a fresh machine, builds and runs the main job.
# Until the game's program entry exists this runs the engine's application object on the sample
# game's folder with zqrun (see README).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
cmake --preset default >/dev/null
cmake --build --preset default -j"$(nproc)"
exec build/default/tools/zqrun/zqrun "$@" build/default/game
