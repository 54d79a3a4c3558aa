#!/usr/bin/env bash
# Builds the Windows deliverables and starts the editor under Wine on a diagram
# (default: the sample in samples/).
set -euo pipefail
source "$(dirname "$0")/scripts/common.sh"
zent_install_packages
zent_configure_win
cmake --build "$ZENT_WIN_BUILD" -j "$ZENT_JOBS"
file=${1:-$ZENT_ROOT/samples/SAMPLE.CPP}
exe=$ZENT_WIN_BUILD/bin/ZENT-CPP.EXE
echo "Deliverables are in $ZENT_WIN_BUILD/bin:"
ls "$ZENT_WIN_BUILD/bin" | grep -E '\.(EXE|DLL)$' || true
if [ ! -f "$exe" ]; then
  echo "The editor ZENT-CPP.EXE does not start yet: its frame window and start-up are still to be built."
  exit 0
fi
zent_wine_env
if [ -n "${DISPLAY:-}" ]; then
  exec wine "$exe" "$file"
else
  echo "No DISPLAY: starting under a virtual display (xvfb-run)."
  exec xvfb-run -a -s "-screen 0 1280x1024x24" wine "$exe" "$file"
fi
