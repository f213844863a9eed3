#!/usr/bin/env bash
# scripts/run.sh interrupted by SIGINT or SIGTERM while the program runs: it passes the signal
# on, waits for the program, and ends by the signal, leaving the old output as it was and no
# temporary file. A run beside it on the same Wine server goes on to the end.
source "$(dirname "$0")/script_support.sh"
set -m  # runs are started as a terminal's jobs are, with SIGINT not ignored

# The process of run.sh $1 that runs the program (the Wine process), once it is started.
program_of() {
  local child
  for child in $(cat "/proc/$1/task/$1/children" 2>/dev/null); do
    if tr '\0' ' ' <"/proc/$child/cmdline" 2>/dev/null | grep -q 'morv-host\.exe'; then
      echo "$child"
      return
    fi
  done
}

signals=(INT TERM)
start_run "$work/neighbour" --rate 384000 --block 16 --out "$work/neighbour.wav"
neighbour=$started
declare -A runs programs
for signal in "${signals[@]}"; do
  printf 'the old output\n' >"$work/$signal.wav"
  start_run "$work/$signal" --rate 384000 --block 8 --out "$work/$signal.wav"
  runs[$signal]=$started
done
for signal in "${signals[@]}"; do
  for _ in $(seq 600); do
    programs[$signal]=$(program_of "${runs[$signal]}")
    [ -n "${programs[$signal]}" ] && break
    sleep 0.1
  done
  [ -n "${programs[$signal]}" ] || fail "$signal: the program did not start"
  kill -"$signal" "${runs[$signal]}"
done

for signal in "${signals[@]}"; do
  wait_for_run "${runs[$signal]}"
  expected=$((128 + $(kill -l "$signal")))
  [ "$status" = "$expected" ] || fail "$signal: exit status $status, not $expected"
  if [ -n "${programs[$signal]}" ] && kill -0 "${programs[$signal]}" 2>/dev/null; then
    fail "$signal: the program still runs after run.sh ended"
  fi
  [ "$(cat "$work/$signal.wav")" = "the old output" ] || fail "$signal: the old output was changed"
done

wait_for_run "$neighbour"
[ "$status" = 0 ] || fail "the run beside them: exit status $status"
grep -q "^Output: .*neighbour.wav" "$work/neighbour.out" ||
  fail "the run beside them: its summary does not tell its output:
$(cat "$work/neighbour.out")"
[ "$(head -c 4 "$work/neighbour.wav")" = RIFF ] || fail "the run beside them wrote no WAVE file"
left=$(cd "$work" && ls -A | tr '\n' ' ')
expected="INT.err INT.out INT.wav TERM.err TERM.out TERM.wav neighbour.err neighbour.out neighbour.wav "
[ "$left" = "$expected" ] || fail "the folder holds $left"
finish
