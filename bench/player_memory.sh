#!/usr/bin/env bash
# Peak resident memory of the sample game, in its window (on a private Xvfb server) and
# in batch mode, over several runs of the whole game (both levels, until it quits by
# itself). Each run's peak is the kernel's high-water mark (VmHWM), read just before the
# process ends; the resident set by mapping (/proc/<pid>/smaps) is kept from the sample
# with the largest VmRSS (sampled every 50 ms) and shown for the last run, grouped by file
# (anonymous memory as [anon], the C runtime's heap as [heap]).
# Usage: bash bench/player_memory.sh [build folder] [runs]
set -euo pipefail
build=${1:-build}
runs=${2:-3}
game="$build/sample/SampleGame"
[ -x "$game" ] || { echo "build the SampleGame target first" >&2; exit 1; }
work=$(mktemp -d)
export XDG_CONFIG_HOME="$work/config"
for n in $(seq 90 140); do [ -e "/tmp/.X11-unix/X$n" ] || break; done
Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp > /dev/null 2>&1 &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null; rm -rf "$work"' EXIT
for _ in $(seq 1 100); do [ -e "/tmp/.X11-unix/X$n" ] && break; sleep 0.05; done

# One run: prints its peak in kB; the smaps at its largest sample go to $work/smaps.
measure() {
  "$game" "$@" -logfile "$work/log.txt" > /dev/null 2>&1 &
  local pid=$! most=0 rss hwm=0
  while kill -0 "$pid" 2>/dev/null; do
    rss=$(sed -n 's/^VmRSS:[[:space:]]*\([0-9]*\).*/\1/p' "/proc/$pid/status" 2>/dev/null || true)
    local now
    now=$(sed -n 's/^VmHWM:[[:space:]]*\([0-9]*\).*/\1/p' "/proc/$pid/status" 2>/dev/null || true)
    [ -n "$now" ] && hwm=$now
    if [ -n "$rss" ] && [ "$rss" -gt "$most" ]; then
      most=$rss
      cp "/proc/$pid/smaps" "$work/smaps.new" 2>/dev/null && mv "$work/smaps.new" "$work/smaps"
    fi
    sleep 0.05
  done
  wait "$pid" || true
  echo "$hwm"
}
by_mapping() {
  awk '/^[0-9a-f]+-[0-9a-f]+ / {name = (NF >= 6 ? $6 : "[anon]"); sub(".*/", "", name)}
       /^Rss:/ {kb[name] += $2}
       END {for (n in kb) printf "%8.1f MB  %s\n", kb[n] / 1024, n}' "$work/smaps" | sort -rn | head -12
}
printf 'runs: %d, load: %s\n' "$runs" "$(cut -d' ' -f1-3 /proc/loadavg)"
for mode in window batch; do
  peaks=()
  for ((i = 0; i < runs; i++)); do
    if [ "$mode" = window ]; then peaks+=("$(DISPLAY=":$n" measure)"); else peaks+=("$(measure -batchmode)"); fi
  done
  printf '%s: peak resident (VmHWM) per run, MB:' "$mode"
  for p in "${peaks[@]}"; do printf ' %.1f' "$(echo "$p / 1024" | bc -l)"; done
  printf '\nresident by mapping at the largest sample of the last run:\n'
  by_mapping
  echo "largest anonymous mappings (MB resident):"
  awk '/^[0-9a-f]+-[0-9a-f]+ / {anon = (NF < 6)} /^Rss:/ && anon {printf "%.1f\n", $2 / 1024}' "$work/smaps" | sort -rn | head -10 | tr '\n' ' '
  echo
done
