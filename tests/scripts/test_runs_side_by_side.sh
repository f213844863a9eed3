#!/usr/bin/env bash
# Runs of scripts/run.sh started together each end as the same run does alone: the same exit
# status, summary, messages and files. With nothing to build, run.sh itself prints nothing.
source "$(dirname "$0")/script_support.sh"

# name | exit status | arguments, with @ for the run's folder
cases=(
  "long|0|--rate 384000 --block 32 --out @/long.wav"
  "settings|0|--rate 44100 --angle -120 --freq 2500 --q 1.5 --out @/settings.wav --save-state @/settings.state --panel-image @/settings.bmp"
  "bypass|0|--rate 8000 --bypass on --block 7 --out @/bypass.wav"
  "help|0|--help"
  "bad option|2|--q many"
)

# Runs every case in $1: one after another (alone) or all started at once (group). The two
# names are as long, so that the summaries wrap their lines alike.
run_cases() {
  local mode=$1 folder=$work/$1 entry name args
  local -a pids=()
  mkdir -p "$folder"
  for entry in "${cases[@]}"; do
    IFS='|' read -r name _ args <<<"$entry"
    # shellcheck disable=SC2086  # the arguments are split on purpose
    start_run "$folder/$name" ${args//@/$folder}
    if [ "$mode" = alone ]; then
      wait_for_run "$started"
      echo "$status" >"$folder/$name.status"
    else
      pids+=("$started")
    fi
  done
  if [ "$mode" = group ]; then
    local i=0
    for entry in "${cases[@]}"; do
      IFS='|' read -r name _ _ <<<"$entry"
      wait_for_run "${pids[$i]}"
      echo "$status" >"$folder/$name.status"
      i=$((i + 1))
    done
  fi
  # The texts name the run's own folder: the same name in both modes.
  sed -i "s|$folder|@|g" "$folder"/*.out "$folder"/*.err
}

bash "$run_script" --help >/dev/null 2>&1  # builds, when anything is out of date
run_cases alone
run_cases group

for entry in "${cases[@]}"; do
  IFS='|' read -r name expected args <<<"$entry"
  alone=$work/alone/$name group=$work/group/$name
  [ "$(cat "$alone.status")" = "$expected" ] || fail "$name: alone, exit status $(cat "$alone.status"), not $expected"
  if [[ $args == *--out* ]] && ! grep -q '^Output: ' "$alone.out"; then
    fail "$name: alone, the summary has no Output line"
  fi
  if [ "$expected" -eq 0 ] && [ -s "$alone.err" ]; then
    fail "$name: run.sh printed on standard error: $(head -n 3 "$alone.err")"
  fi
  for part in status out err; do
    cmp -s "$alone.$part" "$group.$part" || fail "$name: started together, the $part differs from alone:
$(diff "$alone.$part" "$group.$part" | head -n 20)"
  done
done
# The files the runs wrote, and no others (no temporary file is left).
diff -r -q -x '*.status' -x '*.out' -x '*.err' "$work/alone" "$work/group" >&2 ||
  fail "the files written together differ from those written alone"
[ -s "$work/group/long.wav" ] || fail "long.wav was not written"
finish
