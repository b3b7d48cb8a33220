#!/usr/bin/env bash
# The game in a browser: installs what the browser build needs, builds it and
# serves it on this machine (./web.sh [PORT]), or runs its browser test
# (./web.sh --test).
set -euo pipefail
cd "$(dirname "$0")"
./setup.sh --web
web/deps.sh
(cd web && npm ci --no-audit --no-fund --silent)
cmake --preset web >/dev/null
cmake --build --preset web
if [ "${1:-}" = "--test" ]; then
  exec node web/test/browser-test.mjs build/web/web/site build/web/browser-test
fi
port="${1:-8000}"
echo "Quenrith in a browser: http://127.0.0.1:$port/ (Ctrl+C stops it)"
exec python3 -m http.server "$port" --bind 127.0.0.1 --directory build/web/web/site
