#!/usr/bin/env bash
# Timing script for the player executable's process start-up, over several runs, with
# a plain process start (/bin/true) as the peer in the same run:
#   - the fatal exit when there is no data folder;
#   - start to the first frame and a clean quit on the sample game: SIGTERM is sent at
#     once, the player keeps it until its loop's first pass, then quits;
#   - start to the first script's Awake on the sample game: the time its log line
#     "Greeter: Awake" reaches the pipe (the console is flushed after every entry).
# With "window" as the third argument, instead: the sample game in its window on a
# private Xvfb server (started once, before the runs), from the exec to the first frame
# presented in the window (SDL_GL_SwapWindow, noted by the preloaded probe
# first_present_probe.so), split by the log lines that mark the start-up steps as they
# reach the pipe the log is written to. One run before the timed ones warms the disk cache.
# Usage: bash bench/player_startup.sh [build folder] [runs] [window]
set -euo pipefail
build=${1:-build}
runs=${2:-20}
game="$build/sample/SampleGame"
[ -x "$game" ] || { echo "build the SampleGame target first" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The game counts its runs in the preferences: keep them out of the user's.
export XDG_CONFIG_HOME="$work/config"
mkfifo "$work/pipe"
cp "$build/Player/ZentuPlayer" "$work/Lonely"

now() { date +%s%N; }
catches_term() {
  local mask
  # Until the exec the process is still the forked shell, whose handlers do not count.
  [ "$(readlink "/proc/$1/exe" 2>/dev/null)" = "$(readlink -f "$game")" ] || return 1
  mask=$(sed -n 's/^SigCgt:[[:space:]]*//p' "/proc/$1/status" 2>/dev/null) || return 1
  [ -n "$mask" ] && (( (16#$mask >> 14) & 1 ))
}
median() { sort -n | awk '{a[NR]=$1} END {print (NR%2 ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2)}'; }

if [ "${3:-}" = window ]; then
  probe="$build/bench/startup/first_present_probe.so"
  [ -f "$probe" ] || { echo "build the first_present_probe target first" >&2; exit 1; }
  command -v Xvfb > /dev/null || { echo "Xvfb is needed for the window timing" >&2; exit 1; }
  for n in $(seq 90 140); do [ -e "/tmp/.X11-unix/X$n" ] || break; done
  Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp > /dev/null 2>&1 &
  xvfb=$!
  trap 'kill "$xvfb" 2>/dev/null; rm -rf "$work"' EXIT
  for _ in $(seq 1 100); do [ -e "/tmp/.X11-unix/X$n" ] && break; sleep 0.05; done
  export DISPLAY=":$n"
  # The steps, by the first log line each prints: the scripting runtime found its
  # folders and the settings were read (the log is held until they say where it goes),
  # the device made, the engine's graphics started, the first level's scripts awake.
  markers=("Mono path[0]" "OpenGL:" "Initialize engine version" "Begin MonoManager ReloadAssembly" "Greeter: Awake")
  names=("runtime, settings, log" "device made" "window, input, engine graphics" "audio, managers" "first level loaded")
  declare -A stamps
  for ((i = 0; i <= runs; i++)); do
    rm -f "$work/present"
    start=${EPOCHREALTIME/./}
    rm -f "$work/log.txt"; : > "$work/log.txt"
    ZENTU_FIRST_PRESENT_FILE="$work/present" LD_PRELOAD="$PWD/$probe" "$game" -logfile "$work/log.txt" > /dev/null 2>&1 &
    pid=$!
    # The log is a plain file (the player reopens a named one), followed as it grows.
    exec 3< <(tail -n +1 -F --pid="$pid" "$work/log.txt" 2>/dev/null)
    seen=()
    while IFS= read -r line <&3; do
      for m in "${!markers[@]}"; do
        [ -z "${seen[$m]:-}" ] && [[ $line == "${markers[$m]}"* ]] && seen[$m]=$(( ${EPOCHREALTIME/./} - start ))   # bash's own clock: no fork
      done
      [ -n "${seen[4]:-}" ] && break
    done
    # The first present comes after the level's Awake: wait for the probe's note.
    for _ in $(seq 1 500); do [ -s "$work/present" ] && break; sleep 0.01; done
    present=$(cat "$work/present" 2>/dev/null || echo 0)
    kill -TERM "$pid"
    status=0; wait "$pid" || status=$?
    exec 3<&-
    [ "$status" -eq 0 ] || { echo "the sample game exited with $status" >&2; exit 1; }
    [ "$present" -gt 0 ] || { echo "the probe saw no presented frame" >&2; exit 1; }
    [ "$i" -eq 0 ] && continue   # the warm-up run
    for m in "${!markers[@]}"; do stamps[$m]+="${seen[$m]:-0} "; done
    stamps[present]+="$(( present / 1000 - start )) "
  done
  printf 'runs: %d (after one warm-up run), load: %s\n' "$runs" "$(cut -d' ' -f1-3 /proc/loadavg)"
  printf '%-52s %10s\n' "median microseconds from the exec, in a window" ""
  for m in "${!markers[@]}"; do
    printf '%-52s %10s\n' "${names[$m]} (\"${markers[$m]}\")" "$(printf '%s\n' ${stamps[$m]} | median)"
  done
  printf '%-52s %10s\n' "first frame presented (SDL_GL_SwapWindow)" "$(printf '%s\n' ${stamps[present]} | median)"
  exit 0
fi

peer=(); fatal=(); first=(); awake=()
for ((i = 0; i < runs; i++)); do
  t0=$(now); /bin/true; t1=$(now); peer+=($(( (t1 - t0) / 1000 )))
  t0=$(now); "$work/Lonely" -batchmode > /dev/null 2>&1 || true; t1=$(now); fatal+=($(( (t1 - t0) / 1000 )))
  t0=$(now)
  "$game" -batchmode -nolog > /dev/null 2>&1 &
  pid=$!
  # Sent as soon as the process catches it (its handlers are the first thing it sets).
  until catches_term "$pid"; do
    # Ended before it caught the signal: say so instead of waiting for ever.
    if ! kill -0 "$pid" 2>/dev/null; then
      status=0; wait "$pid" || status=$?
      echo "the sample game ended with $status before it caught SIGTERM" >&2
      exit 1
    fi
  done
  kill -TERM "$pid"
  status=0; wait "$pid" || status=$?
  [ "$status" -eq 0 ] || { echo "the sample game exited with $status" >&2; exit 1; }
  t1=$(now); first+=($(( (t1 - t0) / 1000 )))

  t0=$(now)
  "$game" -batchmode > "$work/pipe" 2>&1 &
  pid=$!
  exec 3< "$work/pipe"
  seen=0
  while IFS= read -r line <&3; do
    if [[ $line == "Greeter: Awake"* ]]; then seen=1; break; fi
  done
  t1=$(now)
  [ "$seen" -eq 1 ] || { echo "the sample game never logged its first Awake" >&2; exit 1; }
  awake+=($(( (t1 - t0) / 1000 )))
  kill -TERM "$pid"
  cat <&3 > /dev/null || true
  exec 3<&-
  status=0; wait "$pid" || status=$?
  [ "$status" -eq 0 ] || { echo "the sample game exited with $status after its Awake" >&2; exit 1; }
done
printf 'runs: %d, load: %s\n' "$runs" "$(cut -d' ' -f1-3 /proc/loadavg)"
printf '%-44s %10s\n' "median wall time (microseconds)" ""
printf '%-44s %10s\n' "/bin/true (peer: a bare process start)" "$(printf '%s\n' "${peer[@]}" | median)"
printf '%-44s %10s\n' "no data folder: fatal exit" "$(printf '%s\n' "${fatal[@]}" | median)"
printf '%-44s %10s\n' "sample game: start, first frame, clean quit" "$(printf '%s\n' "${first[@]}" | median)"
printf '%-44s %10s\n' "sample game: start to the first Awake" "$(printf '%s\n' "${awake[@]}" | median)"
