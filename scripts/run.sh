#!/usr/bin/env bash
# Installs what is missing, builds, starts the simulated Razovevo service
# (razovevo-sim, with its demo bots) on free loopback ports, prepares a demo
# working folder whose Config.ini points at it, and starts the client there.
# The service stops when the client exits.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh --run
scripts/build.sh
ROOT=$(pwd)
BUILD="$ROOT/${BUILD_DIR:-build}"
DEMO="$ROOT/run"
mkdir -p "$DEMO"

pids=()
cleanup() { for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done; }
trap cleanup EXIT

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "No display: starting Xvfb on :99"
  Xvfb :99 -screen 0 1280x800x24 >/dev/null 2>&1 &
  pids+=($!)
  export DISPLAY=:99
  sleep 1
fi

rm -f "$DEMO/sim.ports"
"$BUILD/sim/razovevo-sim" --http-port 0 --chat-port 0 --ports-file "$DEMO/sim.ports" \
  > "$DEMO/sim.log" 2>&1 &
pids+=($!)
for _ in $(seq 50); do [ -s "$DEMO/sim.ports" ] && break; sleep 0.1; done
# shellcheck disable=SC1091
. "$DEMO/sim.ports"
echo "razovevo-sim: web 127.0.0.1:$HTTP_PORT, chat 127.0.0.1:$CHAT_PORT (log: run/sim.log)"

"$BUILD/src/config/vuro-profile" --out "$DEMO/Config.ini" \
  --html "127.0.0.1:$HTTP_PORT" --chat "127.0.0.1:$CHAT_PORT" \
  --login demo --password demo --pseudo Pierrot --age 25 --sex 1 --town Paris \
  --message "En ligne avec VuroClient3"

# The client keeps its Config.ini in the current directory.
cd "$DEMO"
"$BUILD/src/app/vuroclient3" "$@"
