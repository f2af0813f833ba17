#!/usr/bin/env bash
# Timing script for the player executable's process start-up, over several runs, with
# a plain process start (/bin/true) as the peer in the same run:
#   - the fatal exit when there is no data folder;
#   - start to the first frame and a clean quit on the sample game: SIGTERM is sent at
#     once, the player keeps it until its loop's first pass, then quits;
#   - start to the first script's Awake on the sample game: the time its log line
#     "Greeter: Awake" reaches the pipe (the console is flushed after every entry).
# Usage: bash bench/player_startup.sh [build folder] [runs]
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
