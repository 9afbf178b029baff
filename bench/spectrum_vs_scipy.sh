#!/usr/bin/env bash
# Times `quorvel-cli spectrum` on a registration container of 4 channels ×
# 10 000 000 samples (unpacking included) against reading the same container
# with Python's zipfile + numpy and running scipy.signal.welch on the four
# channels with the same definition (Debian's python3-scipy). Both run in the
# same session, alternately, three times each; the medians and their ratio
# are printed (ratio below 1.0: quorvel-cli is faster).
#
#   bench/spectrum_vs_scipy.sh [build/default/src/cli/quorvel-cli] [POINTS]
set -euo pipefail
cd "$(dirname "$0")/.."
CLI="${1:-build/default/src/cli/quorvel-cli}"
POINTS="${2:-10000000}"
PYTHON=/usr/bin/python3
[ -x "$PYTHON" ] || PYTHON=python3
"$PYTHON" -c "import scipy.signal" || { echo "python3 with scipy is needed" >&2; exit 1; }
DIR="$(mktemp -d)"
trap 'rm -rf "$DIR"' EXIT

# The container: velocity, 2560 Hz, noisy sines, 16-bit samples as the meter gives.
"$PYTHON" - "$DIR" "$POINTS" <<'PY'
import sys, struct, zipfile, numpy as np
d, n = sys.argv[1], int(sys.argv[2])
rng = np.random.default_rng(1)
hdr = bytearray(104)
struct.pack_into('<HBBBBBBIHH', hdr, 0, 0, 1, 2, 3, 4, 5, 24, n, 2560, 0)
struct.pack_into('<4f', hdr, 48, 0.001, 0.001, 0.001, 0.001)
hdr[100] = 0b1111
hdr[101] = 1
name = '%s/R_2024_05_04_03_02_01_%09d.zip' % (d, n)
with zipfile.ZipFile(name, 'w', zipfile.ZIP_DEFLATED) as z:
    z.writestr('TmpHdr.bin', bytes(hdr))
    t = np.arange(n) / 2560.0
    for k in range(1, 5):
        x = 8000 * np.sin(2 * np.pi * 40 * k * t) + 500 * rng.standard_normal(n)
        s = np.clip(np.round(x), -32767, 32767).astype('<i2')
        wav = (b'RIFF' + struct.pack('<I', 36 + 2 * n) + b'WAVEfmt ' +
               struct.pack('<IHHIIHH', 16, 1, 1, 2560, 5120, 2, 16) + b'data' +
               struct.pack('<I', 2 * n) + s.tobytes())
        z.writestr('TmpSignal%d.wav' % k, wav)
print(name)
PY
CONTAINER="$(ls "$DIR"/R_*.zip)"

cat > "$DIR/welch.py" <<'PY'
import sys, struct, zipfile, numpy as np, scipy.signal as ss
path = sys.argv[1]
with zipfile.ZipFile(path) as z:
    hdr = z.read('TmpHdr.bin')
    scale = struct.unpack_from('<4f', hdr, 48)
    channels = []
    for k in range(1, 5):
        b = z.read('TmpSignal%d.wav' % k)
        rate = struct.unpack_from('<I', b, 24)[0]
        channels.append(np.frombuffer(b, dtype='<i2', offset=44).astype(np.float32) * scale[k - 1])
f, p = ss.welch(np.vstack(channels), fs=rate, window='hann', nperseg=2048, noverlap=1024,
                detrend='constant', scaling='density', axis=-1)
print(p.shape, f[int(np.argmax(p[0, 1:801])) + 1])
PY

now() { date +%s.%N; }
cli_times=() py_times=()
for i in 1 2 3; do
  t0=$(now); "$CLI" spectrum "$CONTAINER" --lines 800 --json -o "$DIR/out.json"; t1=$(now)
  cli_times+=("$(awk "BEGIN{print $t1 - $t0}")")
  t0=$(now); "$PYTHON" "$DIR/welch.py" "$CONTAINER" > /dev/null; t1=$(now)
  py_times+=("$(awk "BEGIN{print $t1 - $t0}")")
done
median() { printf '%s\n' "$@" | sort -g | sed -n 2p; }
C=$(median "${cli_times[@]}")
P=$(median "${py_times[@]}")
printf 'quorvel-cli spectrum: %.3f s (runs: %s)\n' "$C" "${cli_times[*]}"
printf 'zipfile+numpy+scipy.signal.welch: %.3f s (runs: %s)\n' "$P" "${py_times[*]}"
printf 'ratio quorvel-cli / python: %.3f\n' "$(awk "BEGIN{print $C / $P}")"
