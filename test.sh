#!/usr/bin/env bash
# Installs what is missing, builds the development preset and runs every test.
# With --sanitize the address+undefined sanitizer preset is used instead.
set -euo pipefail
cd "$(dirname "$0")"
preset=dev
if [ "${1:-}" = "--sanitize" ]; then preset=asan; shift; fi
./setup.sh
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset"
jobs=$(nproc 2>/dev/null || echo 2)
# An empty test list is a failure, not a pass.
ctest --preset "$preset" -j "$jobs" --no-tests=error "$@"
