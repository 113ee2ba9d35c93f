#!/usr/bin/env bash
# Records the sample game's play-through again (after a change to the sample's data, menus or level
# moves what the recording clicks): tools/zqplaythrough plays the game headless through its real
# start-up with the engine recording the input (a new player, the options changed, level "house"
# solved with its lights-out game, the records shown, quit), and writes the replay file and the saves
# it made into tests/data/playthrough. The replay test then plays the new recording back.
set -euo pipefail
cd "$(dirname "$0")/.."

cmake --preset default >/dev/null
cmake --build --preset default -j"${JOBS:-3}" --target zqplaythrough zq_game zq_test_tavo
SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy \
  build/default/tools/zqplaythrough/zqplaythrough build/default/game tests/data/playthrough
build/default/tests/zq_test_tavo --gtest_filter='TavoPlaythrough.*'
