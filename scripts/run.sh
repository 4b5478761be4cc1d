#!/usr/bin/env bash
# Installs what is missing, builds, and starts the client.
# Without a display it starts a virtual one (Xvfb) so the client still runs.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh --run
scripts/build.sh
ROOT=$(pwd)
BIN="$ROOT/${BUILD_DIR:-build}/src/app/vuroclient3"

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "No display: starting Xvfb on :99"
  Xvfb :99 -screen 0 1280x800x24 >/dev/null 2>&1 &
  XVFB_PID=$!
  trap 'kill $XVFB_PID 2>/dev/null || true' EXIT
  export DISPLAY=:99
  sleep 1
fi

# The client keeps its Config.ini in the current directory.
mkdir -p "$ROOT/run"
cd "$ROOT/run"
"$BIN" "$@"
