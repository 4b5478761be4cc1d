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
# Other pictures (tools/screenshot/main.cpp): --reading-aids, --notification
# (through a notification service that draws on the screen: dunst, started
# here on a session bus of its own), --options, --dnd.
MODE=()
case "${1:-}" in --reading-aids|--notification|--options|--requests|--dnd|--spell) MODE=("$1"); shift ;; esac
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
shoot=("$BUILD/tools/vuro-screenshot" "${MODE[@]}" "$OUT")
if [ "${MODE[*]}" = "--notification" ]; then
  command -v dunst >/dev/null || { echo "the notification picture needs dunst (apt-get install dunst)" >&2; exit 1; }
  # shellcheck disable=SC2016
  shoot=(dbus-run-session -- sh -c 'dunst >/dev/null 2>&1 & sleep 1; exec "$0" "$@"' "${shoot[@]}")
fi
(cd "$WORK" && HOME="$WORK" XDG_CONFIG_HOME="$WORK/config" "${shoot[@]}")
echo "picture: $OUT"
