#!/usr/bin/env bash
# Peak memory of `tarvo-cli fit` on decompression bombs and on one large
# real photograph: bench/bomb_memory.sh [TARVO_CLI...]. Each tarvo-cli named
# (default: build-bench's, then build's) sizes every input alone, to a
# maximum only and to a maximum with pixels, and the peak resident set size
# (/usr/bin/time -f %M) is printed in MiB beside the end of what the run
# said. Goal: no single input takes a process past 1 GiB.
#
# Inputs (made once into bench/out/bombs/):
#   flat-1bit.png    16384 x 16384, one colour, 1 bit a pixel: about 32 KB
#   flat-rgba16.png  16384 x 16384, one colour, 16-bit RGBA: about 2 MB
#   claim.jpg        a 16 x 16 JPEG whose header claims 16000 x 16000
#   large-photo.jpg  a real photograph enlarged to 12000 x 8000 (96 MP)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out="$root/bench/out/bombs"
mkdir -p "$out"

if [[ ! -f "$out/flat-1bit.png" ]]; then
  vips black "$out/flat-1bit.png[bitdepth=1,compression=9]" 16384 16384
fi
if [[ ! -f "$out/flat-rgba16.png" ]]; then
  vips black "$out/rgba.v" 16384 16384 --bands 4
  vips cast "$out/rgba.v" "$out/rgba16.v" ushort
  vips copy "$out/rgba16.v" "$out/flat-rgba16.png[compression=9]" --interpretation rgb16
  rm -f "$out/rgba.v" "$out/rgba16.v"
fi
if [[ ! -f "$out/claim.jpg" ]]; then
  vips black "$out/small.jpg" 16 16 --bands 3
  python3 - "$out/small.jpg" "$out/claim.jpg" <<'PY'
import sys
d = bytearray(open(sys.argv[1], 'rb').read())
sof = d.find(b'\xff\xc0', 2)
d[sof + 5:sof + 9] = (16000).to_bytes(2, 'big') * 2  # height, width
open(sys.argv[2], 'wb').write(bytes(d))
PY
  rm -f "$out/small.jpg"
fi
if [[ ! -f "$out/large-photo.jpg" ]]; then
  photos=$("$root/scripts/bench-photos")
  first=$(find "$photos" -name '*.jpg' | sort | head -1)
  vips thumbnail "$first" "$out/large-photo.jpg[Q=90]" 12000 --height 8000 --size force
fi

clis=("$@")
if ((${#clis[@]} == 0)); then
  for c in "$root/build-bench/src/tarvo-cli" "$root/build/src/tarvo-cli"; do
    if [[ -x "$c" ]]; then clis=("$c"); break; fi
  done
fi

targets=("--max 50" "--max 50 --width 600 --height 800")

for cli in "${clis[@]}"; do
  for target in "${targets[@]}"; do
    echo "== $cli fit $target"
    for f in flat-1bit.png flat-rgba16.png claim.jpg large-photo.jpg; do
      work=$(mktemp -d)
      cp "$out/$f" "$work/"
      set +e
      # shellcheck disable=SC2086 # the target is several words
      /usr/bin/time -f '%M %e' -o "$work/time" "$cli" fit $target \
        --out "$work/sized" "$work/$f" >/dev/null 2>"$work/err"
      status=$?
      set -e
      read -r kb seconds < <(tail -1 "$work/time") || true
      printf '%-16s %6d MiB %7ss  exit %d  %s\n' "$f" $((kb / 1024)) "$seconds" "$status" \
        "$(tail -1 "$work/err" | rev | cut -c1-90 | rev)"
      rm -rf "$work"
    done
  done
done
