#!/usr/bin/env bash
# Sets up a fresh machine, builds and runs the main job: the game tavo on the sample game
# (build/default/game, where the build puts a copy of the program next to the sample's data).
# Only the game and its folder are built (the tools that make the folder among them); the test
# programs and benchmarks are scripts/test.sh's.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
cmake --preset default >/dev/null
cmake --build --preset default -j"$(nproc)" --target tavo_in_game
exec build/default/game/tavo "$@"
