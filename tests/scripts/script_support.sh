#!/usr/bin/env bash
# Sourced by the tests of the scripts: where the scripts are, a work folder removed at the end,
# and runs of scripts/run.sh in the background with their output kept in files.
set -euo pipefail
repository=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
run_script=$repository/scripts/run.sh
work=$(mktemp -d "${TMPDIR:-/tmp}/morv-script-test.XXXXXX")
trap 'rm -rf "$work"' EXIT

failures=0
fail() {
  echo "FAILED: $*" >&2
  failures=$((failures + 1))
}
finish() {
  [ "$failures" -eq 0 ] || exit 1
}

# Starts scripts/run.sh with the given arguments; its standard output and error go to
# $1.out and $1.err, and $started is its process id.
start_run() {
  local name=$1
  shift
  bash "$run_script" "$@" </dev/null >"$name.out" 2>"$name.err" &
  started=$!
}

# Waits for a run started by start_run; $status is its exit status.
wait_for_run() {
  status=0
  wait "$1" || status=$?
}
