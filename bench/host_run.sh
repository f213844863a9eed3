#!/usr/bin/env bash
# The host program's speed and memory on long files (not run by the tests):
#  - 10 minutes of stereo 16-bit noise at 48 kHz through morv-host, against a scipy script that
#    reads the file, runs scipy.signal.lfilter with the same coefficients (from a state file
#    morv-host saved) on each channel and writes 16-bit PCM. The program's time is the long
#    run's less a 1 s run's, so the fixed Wine start-up does not count. Target: 2.5x as fast.
#  - the peak resident memory of the Wine process on 25 minutes of stereo 16-bit at 44.1 kHz.
#    Target: under 100 MB.
# Usage: bench/host_run.sh [folder for the files, default a fresh one under /tmp]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${MORV_BUILD_DIR:-$root/build}
work=${1:-$(mktemp -d /tmp/morv-bench-host.XXXXXX)}
mkdir -p "$work"
settings=(--angle -120 --freq 2500 --q 1.5)
py=/usr/bin/python3  # Debian's, which python3-scipy is for

if ! "$py" -c "import scipy.signal, numpy" 2>/dev/null; then
  echo "bench: installing python3-scipy (apt-get)" >&2
  if [ "$(id -u)" -eq 0 ]; then sudo=(); else sudo=(sudo); fi
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
    python3-scipy python3-numpy >/dev/null
fi
bash "$root/scripts/build.sh" --target morv-host >/dev/null
source "$root/scripts/wine-env.sh"
morv_wine_start "$build/wineprefix"
host=$build/host/morv-host.exe

echo "bench: making the input files in $work" >&2
"$py" - "$work" <<'PY'
import sys, wave, numpy as np
def noise(path, rate, seconds, seed):
    rng = np.random.default_rng(seed)
    with wave.open(path, "wb") as w:
        w.setnchannels(2); w.setsampwidth(2); w.setframerate(rate)
        left = rate * seconds
        while left > 0:
            n = min(left, rate * 10)
            w.writeframes((rng.uniform(-0.5, 0.5, (n, 2)) * 32768).astype("<i2").tobytes())
            left -= n
noise(sys.argv[1] + "/one-second.wav", 48000, 1, 1)
noise(sys.argv[1] + "/ten-minutes.wav", 48000, 600, 2)
noise(sys.argv[1] + "/25-minutes.wav", 44100, 1500, 3)
PY

# Seconds of one run of the program, the best of three.
best_of_three() {
  local best=
  for _ in 1 2 3; do
    local start end
    start=$(date +%s.%N)
    wine "$host" "$@" >/dev/null
    end=$(date +%s.%N)
    best=$("$py" -c "import sys; t = $end - $start; b = '$best'; print(min(t, float(b)) if b else t)")
  done
  echo "$best"
}

wine "$host" "${settings[@]}" --rate 48000 --save-state "$(winepath -w "$work/state.bin")" >/dev/null
short=$(best_of_three --in "$(winepath -w "$work/one-second.wav")" --out "$(winepath -w "$work/one-out.wav")" "${settings[@]}")
long=$(best_of_three --in "$(winepath -w "$work/ten-minutes.wav")" --out "$(winepath -w "$work/ten-out.wav")" "${settings[@]}")

scipy_time=$("$py" - "$work" <<'PY'
import struct, sys, time, wave
import numpy as np
from scipy.signal import lfilter

def coefficients(path):
    """b and a of the filter in force: the state file's chunk of 122 doubles."""
    data = open(path, "rb").read()
    assert data[:8] == b"MORVSTAT"
    at = 12
    version = struct.unpack_from("<I", data, 8)[0]
    if version >= 3:
        at += 4  # the sample rate
    if version >= 2:
        count = struct.unpack_from("<I", data, at)[0]; at += 4
        for _ in range(count):
            size = struct.unpack_from("<I", data, at + 4)[0]; at += 8 + size
    count = struct.unpack_from("<I", data, at)[0]; at += 4
    for _ in range(count):
        size = struct.unpack_from("<I", data, at)[0]; at += 4
        if size == 122 * 8:
            c = np.frombuffer(data[at:at + size], "<f8")
            return c[:61], c[61:]
        at += size
    raise SystemExit("no filter in the state file")

work = sys.argv[1]
b, a = coefficients(work + "/state.bin")
start = time.perf_counter()
with wave.open(work + "/ten-minutes.wav", "rb") as w:
    rate = w.getframerate()
    x = np.frombuffer(w.readframes(w.getnframes()), "<i2").reshape(-1, 2) / 32768.0
y = np.empty_like(x)
for c in range(2):
    y[:, c] = lfilter(b, a, x[:, c])
pcm = np.clip(np.round(y * 32768.0), -32768, 32767).astype("<i2")
with wave.open(work + "/ten-scipy.wav", "wb") as w:
    w.setnchannels(2); w.setsampwidth(2); w.setframerate(rate)
    w.writeframes(pcm.tobytes())
print(time.perf_counter() - start)
PY
)

"$py" - "$work" <<'PY'
import sys, wave, numpy as np
work = sys.argv[1]
def samples(path):
    with wave.open(path, "rb") as w:
        return np.frombuffer(w.readframes(w.getnframes()), "<i2").astype(int)
ours, theirs = samples(work + "/ten-out.wav"), samples(work + "/ten-scipy.wav")
print(f"bench: the two outputs differ by at most {np.abs(ours - theirs).max()} step(s)")
PY

/usr/bin/time -v wine "$host" --in "$(winepath -w "$work/25-minutes.wav")" --out "$(winepath -w "$work/25-out.wav")" \
  "${settings[@]}" >/dev/null 2>"$work/time-v.txt"
peak_kb=$(sed -n 's/.*Maximum resident set size (kbytes): //p' "$work/time-v.txt")

"$py" - "$short" "$long" "$scipy_time" "$peak_kb" <<'PY'
import sys
short, long_, scipy_time, peak = float(sys.argv[1]), float(sys.argv[2]), float(sys.argv[3]), int(sys.argv[4])
program = long_ - short
print(f"10 min stereo 16-bit 48 kHz: morv-host {long_:.2f} s, of which {program:.2f} s past a 1 s run's "
      f"{short:.2f} s; scipy lfilter script {scipy_time:.2f} s: {scipy_time / program:.2f}x (target 2.5x)")
print(f"25 min stereo 16-bit 44.1 kHz: peak resident memory {peak / 1024:.1f} MB (target under 100 MB)")
PY
rm -f "$work"/*.wav
