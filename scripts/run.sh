#!/usr/bin/env bash
# Builds Morv.dll and the host program, then runs the host under Wine: it loads Morv.dll and
# runs audio through it. Arguments go to the host program (try --help). The set-up and the
# build tell their progress on standard error, and say nothing when there is nothing to do;
# standard output holds only the program's. The script exits with the program's status.
#
# SIGINT or SIGTERM (Ctrl-C) is passed on to the program as SIGINT, which it gets as a Ctrl-C
# event and ends on, cleaning up after itself; a second signal ends it at once. The script
# waits for the program, never ends the Wine server under it (other runs may share it), and
# then ends by the signal it got (status 130 or 143). A signal during the build ends the run
# once the build step is over, before the program starts.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${MORV_BUILD_DIR:-$root/build}

signal=
program=
# Sends SIGINT to the program. A command started in the background ignores SIGINT until `env`
# has set it back, a moment after the start; a signal sent before that would be lost.
interrupt_program() {
  local ignored
  for _ in $(seq 100); do
    ignored=$(sed -n 's/^SigIgn:[[:space:]]*//p' "/proc/$program/status" 2>/dev/null) || return 0
    if [ -z "$ignored" ] || (((16#$ignored & 2) == 0)); then
      kill -INT "$program" 2>/dev/null || true
      return 0
    fi
    sleep 0.01
  done
}
pass_on() {
  if [ -z "$program" ]; then
    signal=${signal:-$1}
  elif [ -z "$signal" ]; then
    signal=$1
    interrupt_program
  else
    kill -TERM "$program" 2>/dev/null || true
  fi
}
end_by_signal() {
  if [ -n "$signal" ]; then
    trap - INT TERM
    kill -"$signal" $$
  fi
}
trap 'pass_on INT' INT
trap 'pass_on TERM' TERM

bash "$root/scripts/build.sh" --target morv-host >&2
source "$root/scripts/wine-env.sh"
morv_wine_start "$build/wineprefix"
end_by_signal

# In the background, so that the script can pass a signal on; with SIGINT at its default, which
# a background command would otherwise start with ignored.
env --default-signal=INT wine "$build/host/morv-host.exe" "$@" <&0 &
program=$!
if [ -n "$signal" ]; then
  interrupt_program
fi
while :; do
  status=0
  wait "$program" || status=$?
  kill -0 "$program" 2>/dev/null || break  # else the wait was cut short by a signal
done
end_by_signal
exit "$status"
