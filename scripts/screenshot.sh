#!/usr/bin/env bash
# Makes docs/screenshot.png, the README's picture (and the AppStream one):
# starts razovevo-sim with its bots, runs the client under Xvfb with a demo
# profile pointing at it, joins "#France 1", talks in private with one of
# the room's bots, and takes the picture of the main window
# (tools/screenshot drives the client).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh --run
scripts/build.sh
ROOT=$(pwd)
BUILD="$ROOT/${BUILD_DIR:-build}"
# --reading-aids: the room's time stamps, a link, the unread marker, the find bar.
AIDS=()
if [ "${1:-}" = "--reading-aids" ]; then AIDS=(--reading-aids); shift; fi
OUT="${1:-$ROOT/docs/screenshot.png}"
mkdir -p "$(dirname "$OUT")"
WORK=$(mktemp -d)

pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$WORK"
}
trap cleanup EXIT

# A display of its own, whatever the session has.
for n in $(seq 90 120); do
  [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] || { display=":$n"; break; }
done
Xvfb "$display" -screen 0 1600x900x24 -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X${display#:}" ] && break; sleep 0.1; done
export DISPLAY="$display"
unset QT_QPA_PLATFORM WAYLAND_DISPLAY

"$BUILD/sim/razovevo-sim" --http-port 0 --chat-port 0 --seed 7 --ports-file "$WORK/sim.ports" \
  > "$WORK/sim.log" 2>&1 &
pids+=($!)
for _ in $(seq 50); do [ -s "$WORK/sim.ports" ] && break; sleep 0.1; done
# shellcheck disable=SC1091
. "$WORK/sim.ports"

"$BUILD/src/config/vuro-profile" --out "$WORK/Config.ini" \
  --html "127.0.0.1:$HTTP_PORT" --chat "127.0.0.1:$CHAT_PORT" \
  --login demo --password demo --pseudo Pierrot --age 25 --sex 1 --town Paris \
  --message "En ligne avec VuroClient3"

# The settings store of this run only.
(cd "$WORK" && HOME="$WORK" XDG_CONFIG_HOME="$WORK/config" "$BUILD/tools/vuro-screenshot" "${AIDS[@]}" "$OUT")
echo "picture: $OUT"
