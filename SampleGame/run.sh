#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine (the packages the build needs), builds the player
# and the sample game, and runs the game in batch mode with its log file shown on the terminal.
# Usage: bash SampleGame/run.sh [--window] [--direct3d9] [--network] [-jN] [seconds] [player options]   (the game quits by itself after
# about four seconds; should it still run after that many seconds, it is closed as a
# session closes a window; default 30)
# --direct3d9: the Direct3D 9 layer's library lies beside the player for this run, so the
# player's device selection makes Direct3D 9 (drawn by the layer's GL executor on the
# window); it is taken away again afterwards. Meant with --window.
# --window: the player opens its window on $DISPLAY (hidden at 320x240, then the stored
# resolution; Alt+Enter switches between full screen and a window). Without a display
# it runs on a private Xvfb server, where nothing is seen but the log tells the modes.
# --network: two copies in batch mode on 127.0.0.1, a server and a client: the client's
# cube is made on both by Network.Instantiate, moves by synchronised state and rings the
# chime on the server by an RPC; both quit by themselves and both logs are shown.
# -jN: build with N jobs; else CMAKE_BUILD_PARALLEL_LEVEL when set, else every core.
set -euo pipefail
cd "$(dirname "$0")/.."

# The same packages CI installs, read from its list so the two never drift apart.
# The list ends at the first ')' outside a comment.
eval "$(awk '/^PACKAGES=\(/ {on = 1} on {print; line = $0; sub(/#.*/, "", line); if (line ~ /\)/) exit}' .ci/run)"
missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

window=0
direct3d9=0
network=0
seconds=30
jobs=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}
options=()
for arg in "$@"; do
  case "$arg" in
    --window) window=1 ;;
    --direct3d9) direct3d9=1 ;;
    --network) network=1 ;;
    -j[0-9]*) jobs=${arg#-j} ;;
    ''|*[!0-9]*) options+=("$arg") ;;   # anything else goes to the player (-force-gles11, ...)
    *) seconds=$arg ;;
  esac
done

# The build folder CI uses, so a run after .ci/run only rebuilds what changed.
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo > /dev/null
cmake --build build -j "$jobs" --target SampleGame
if [ "$direct3d9" = 1 ]; then
  cmake --build build -j "$jobs" --target d3d9
  layer="$PWD/build/sample/libd3d9.so"
  cp build/tests/d3d9/libd3d9.so "$layer"
  trap 'rm -f "$layer"' EXIT
fi
cd build/sample
# The game writes its log into SampleGame_Data/output_log.txt (or the file "-logfile"
# names); it is shown here as it grows, and the player's exit status is kept.
log=SampleGame_Data/output_log.txt
run_showing_log() {
  rm -f "$log"
  "$@" &
  local player=$!
  tail -n +1 -F --pid="$player" "$log" 2>/dev/null &
  local shower=$!
  local status=0
  wait "$player" || status=$?
  wait "$shower" || true
  return "$status"
}
if [ "$network" = 1 ]; then
  echo "Running the sample game as a server and a client on 127.0.0.1 (each closed after ${seconds} s if it has not quit by then)"
  server_log="$PWD/server_log.txt"
  client_log="$PWD/client_log.txt"
  rm -f "$server_log" "$client_log"
  timeout --preserve-status --signal=TERM "${seconds}" ./SampleGame -batchmode -logfile "$server_log" -network-server ${options[@]+"${options[@]}"} &
  server=$!
  # The client starts once the server listens.
  for _ in $(seq 1 100); do
    grep -q "NetPlay: server on port" "$server_log" 2>/dev/null && break
    sleep 0.1
  done
  timeout --preserve-status --signal=TERM "${seconds}" ./SampleGame -batchmode -logfile "$client_log" -network-client ${options[@]+"${options[@]}"} &
  client=$!
  status=0
  wait "$client" || status=$?
  wait "$server" || status=$?
  echo "--- server ($server_log)"; cat "$server_log"
  echo "--- client ($client_log)"; cat "$client_log"
  exit "$status"
fi
if [ "$window" = 1 ]; then
  # SIGTERM reaches the player as its window's close: OnApplicationQuit, then exit 0.
  if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
    echo "Running the sample game in its window (closed after ${seconds} s if it has not quit by then)"
    run_showing_log timeout --preserve-status --signal=TERM "${seconds}" ./SampleGame ${options[@]+"${options[@]}"}
    exit
  fi
  echo "No display: running the sample game in its window on a private Xvfb (closed after ${seconds} s if it has not quit by then)"
  run_showing_log xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" timeout --preserve-status --signal=TERM "${seconds}" ./SampleGame ${options[@]+"${options[@]}"}
  exit
fi
echo "Running the sample game in batch mode (closed after ${seconds} s if it has not quit by then)"
# SIGTERM closes the batch-mode window: the game gets OnApplicationQuit and exits 0.
# The sound plays on SDL's "dummy" driver in batch mode (SDL_AUDIODRIVER=disk with
# SDL_DISKAUDIOFILE=<file> records it instead).
run_showing_log timeout --preserve-status --signal=TERM "${seconds}" ./SampleGame -batchmode ${options[@]+"${options[@]}"}
