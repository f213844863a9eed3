#!/usr/bin/env bash
# morv-host run from a shell as a user runs it, for what only the shell can do to it:
#   interrupted  SIGINT in the middle of a long run: exit 130, the old output as it was, no
#                temporary file left
#   wide-names   --in 日本.wav --out 出力.wav in a UTF-8 locale, the names printed back as typed
#   disk-full    --out on a full file system (a 64 KiB tmpfs; skipped when it cannot be
#                mounted): the disk is said to be full, on stderr and on the Output line
#   progress     on a terminal the run shows a line that updates in place; never elsewhere
# Usage: host_run_from_shell.sh WINE-RUN HOST-EXE CASE
set -uo pipefail
run=$1 host=$2 case=$3
folder=$(mktemp -d /tmp/morv-host-shell.XXXXXX)
mounted=
cleanup() {
  [ -n "$mounted" ] && umount "$mounted" 2>/dev/null
  rm -rf "$folder"
}
trap cleanup EXIT
fail() { echo "FAIL ($case): $*" >&2; exit 1; }
py=/usr/bin/python3

# A stereo 16-bit file of noise at 48 kHz.
make_wav() {  # path seconds
  "$py" - "$1" "$2" <<'PY'
import os, sys, wave
with wave.open(sys.argv[1], "wb") as w:
    w.setnchannels(2); w.setsampwidth(2); w.setframerate(48000)
    for _ in range(int(sys.argv[2])):
        w.writeframes(os.urandom(48000 * 4))
PY
}

case $case in
interrupted)
  make_wav "$folder/long.wav" 900  # 15 minutes: a run of seconds
  echo old >"$folder/out.wav"
  "$run" "$host" --in "$folder/long.wav" --out "$folder/out.wav" >"$folder/stdout" 2>"$folder/stderr" &
  pid=$!
  for _ in $(seq 600); do  # the temporary appears when the audio starts
    compgen -G "$folder/~out.wav.*.tmp" >/dev/null && break
    sleep 0.05
  done
  compgen -G "$folder/~out.wav.*.tmp" >/dev/null || fail "no temporary file appeared"
  sleep 0.1
  kill -INT "$pid"
  wait "$pid"
  status=$?
  [ "$status" -eq 130 ] || fail "exit status $status, not 130; stderr: $(cat "$folder/stderr")"
  [ "$(cat "$folder/out.wav")" = old ] || fail "the old output changed"
  [ "$(cd "$folder" && ls -A | sort | tr '\n' ' ')" = "long.wav out.wav stderr stdout " ] ||
    fail "files left: $(ls -A "$folder")"
  grep -qx "morv-host: interrupted: no file was written" "$folder/stderr" || fail "stderr: $(cat "$folder/stderr")"
  ;;
wide-names)
  export LC_ALL=C.UTF-8
  make_wav "$folder/日本.wav" 1
  (cd "$folder" && "$run" "$host" --in 日本.wav --out 出力.wav --save-state 状態.bin --panel-image 画像.png \
    >stdout 2>stderr) || fail "exit status $?; stderr: $(cat "$folder/stderr")"
  grep -q "^Input:         日本.wav: 2 channels, 48000 frames" "$folder/stdout" || fail "$(cat "$folder/stdout")"
  grep -q "^Output:        出力.wav, 16-bit PCM" "$folder/stdout" || fail "$(cat "$folder/stdout")"
  grep -qx "State saved:   状態.bin" "$folder/stdout" || fail "$(cat "$folder/stdout")"
  grep -qx "Panel picture: 画像.png" "$folder/stdout" || fail "$(cat "$folder/stdout")"
  [ "$(head -c 4 "$folder/出力.wav")" = RIFF ] || fail "出力.wav is not a WAVE file"
  [ "$(head -c 8 "$folder/状態.bin")" = MORVSTAT ] || fail "状態.bin is not a state file"
  [ "$(head -c 4 "$folder/画像.png" | tail -c 3)" = PNG ] || fail "画像.png is not a PNG file"
  (cd "$folder" && "$run" "$host" --in 出力.wav --load-state 状態.bin >stdout 2>stderr) ||
    fail "reading them back: $(cat "$folder/stderr")"
  [ -s "$folder/stderr" ] && fail "stderr: $(cat "$folder/stderr")"
  ;;
disk-full)
  mkdir "$folder/small"
  mount -t tmpfs -o size=64k tmpfs "$folder/small" 2>/dev/null || { echo "no tmpfs: skipped"; exit 77; }
  mounted=$folder/small
  echo old >"$folder/small/out.wav"
  "$run" "$host" --out "$folder/small/out.wav" >"$folder/stdout" 2>"$folder/stderr"
  status=$?
  [ "$status" -eq 1 ] || fail "exit status $status, not 1"
  grep -q "^morv-host: cannot write .*out.wav: the disk is full$" "$folder/stderr" || fail "stderr: $(cat "$folder/stderr")"
  joined=$(tr '\n' ' ' <"$folder/stdout" | tr -s ' ')  # the summary's lines wrap
  [[ $joined == *"Output: not written: cannot write "*"out.wav: the disk is full "* ]] ||
    fail "stdout: $(cat "$folder/stdout")"
  [ "$(cat "$folder/small/out.wav")" = old ] || fail "the old output changed"
  [ "$(ls -A "$folder/small")" = out.wav ] || fail "files left: $(ls -A "$folder/small")"
  ;;
progress)
  make_wav "$folder/in.wav" 60
  script -qec "'$run' '$host' --in '$folder/in.wav' >/dev/null" /dev/null </dev/null >"$folder/terminal" ||
    fail "exit status $? on a terminal"
  # The terminal gets what Wine's console draws: the text among cursor controls.
  shown=$(sed 's/\x1b\[[0-9;?]*[A-Za-z]//g' "$folder/terminal" | tr -d '\r\n')
  [[ $shown == *"morv-host:"*"%"*"of"*"60.0"*"s)"* ]] || fail "no progress line: $(cat -v "$folder/terminal" | head -c 400)"
  "$run" "$host" --in "$folder/in.wav" >/dev/null 2>"$folder/stderr" || fail "exit status $?"
  [ -s "$folder/stderr" ] && fail "progress on a file: $(cat -v "$folder/stderr")"
  ;;
*)
  fail "unknown case"
  ;;
esac
exit 0
