#!/usr/bin/env bash
# Makes the README's picture anew: the window test starts ZENT-CPP.EXE on samples/SAMPLE.CPP
# under Wine on a virtual display and saves the frame; the picture goes to docs/.
set -euo pipefail
source "$(dirname "$0")/common.sh"
zent_install_packages
zent_configure_win
cmake --build "$ZENT_WIN_BUILD" -j "$ZENT_JOBS" --target app_tests >/dev/null
zent_wine_env
xvfb-run -a -s "-screen 0 1280x1024x24" bash -c '
  source "$1"; zent_wine_start
  cd "$2/app" && wine "$2/bin/app_tests.exe" \
    --gtest_filter=ProgramTest.ShowsTheFileInOneMaximisedWindowAndKeepsTheLastWindowOpen; rc=$?
  wineserver -k 2>/dev/null || true
  exit $rc' _ "$ZENT_ROOT/scripts/common.sh" "$ZENT_WIN_BUILD"
# The test writes its pictures uncompressed; the copy kept in docs/ is packed.
python3 - "$ZENT_WIN_BUILD/bin/screenshots/frame_with_diagram.png" "$ZENT_ROOT/docs/screenshot.png" <<'PY'
import struct, sys, zlib
data = open(sys.argv[1], 'rb').read()
chunks, at, idat = [], 8, b''
while at < len(data):
    n, kind = struct.unpack('>I4s', data[at:at + 8])
    body = data[at + 8:at + 8 + n]
    if kind == b'IDAT':
        idat += body
    else:
        chunks.append((kind, body))
    at += 12 + n
def chunk(kind, body):
    return struct.pack('>I', len(body)) + kind + body + struct.pack('>I', zlib.crc32(kind + body))
packed = chunk(b'IDAT', zlib.compress(zlib.decompress(idat), 9))
out = data[:8] + b''.join(chunk(k, b) if k != b'IEND' else packed + chunk(k, b) for k, b in chunks)
open(sys.argv[2], 'wb').write(out)
PY
echo "docs/screenshot.png refreshed"
