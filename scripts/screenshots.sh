#!/usr/bin/env bash
# Makes the README's screenshots with the game's own renderer, headless (SDL's offscreen driver):
#   docs/main_menu.png   the game started as tavo starts it, 50 frames after "Run" (its main menu)
#   docs/hall.png        the sample level "house" at its start (the hall scene)
#   scripts/screenshots.sh [menu|hall]...   only these (default: both)
set -euo pipefail
cd "$(dirname "$0")/.."

shots=("$@")
[ "${#shots[@]}" -gt 0 ] || shots=(menu hall)

bash scripts/setup.sh
cmake --preset default >/dev/null
cmake --build --preset default -j"${JOBS:-4}" --target zqshot zq_game
mkdir -p docs
for shot in "${shots[@]}"; do
    case "$shot" in
        menu) build/default/tools/zqshot/zqshot menu build/default/game docs/main_menu.png ;;
        hall) build/default/tools/zqshot/zqshot hall build/default/game docs/hall.png ;;
        *) echo "unknown screenshot $shot (menu, hall)" >&2; exit 2 ;;
    esac
done
