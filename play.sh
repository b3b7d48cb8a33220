#!/usr/bin/env bash
# Installs what is missing, builds the release preset and starts the game
# (a window when a display exists, otherwise the headless demo).
set -euo pipefail
cd "$(dirname "$0")"
./setup.sh
cmake --preset release >/dev/null
cmake --build --preset release --target quenrith
exec ./build/release/app/quenrith "$@"
