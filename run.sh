#!/usr/bin/env bash
# Builds the Windows deliverables and starts the editor under Wine on a diagram
# (default: the sample in samples/).
set -euo pipefail
source "$(dirname "$0")/scripts/common.sh"
zent_install_packages
zent_configure_win
cmake --build "$ZENT_WIN_BUILD" -j "$ZENT_JOBS"
file=$(realpath "${1:-$ZENT_ROOT/samples/SAMPLE.CPP}")
exe=$ZENT_WIN_BUILD/bin/ZENT-CPP.EXE
echo "Deliverables are in $ZENT_WIN_BUILD/bin:"
ls "$ZENT_WIN_BUILD/bin" | grep -E '\.(EXE|DLL)$' || true
zent_wine_env
# Without a print server of the system's, printing goes to the private test printer, which
# keeps each job as a PostScript file in build/win/cups/jobs (starting it needs root).
if ! zent_print_server_runs && [ "$(id -u)" -eq 0 ]; then
  if zent_start_test_printer "$ZENT_WIN_BUILD"; then
    trap 'zent_stop_test_printer "$ZENT_WIN_BUILD"' EXIT
    trap 'exit 130' INT
    trap 'exit 143' TERM
  fi
fi
# Wine's drive Z: is the root of the file system.
windows_name="Z:${file//\//\\}"
if [ -n "${DISPLAY:-}" ]; then
  wine "$exe" "$windows_name"
else
  echo "No DISPLAY: starting under a virtual display (xvfb-run)."
  xvfb-run -a -s "-screen 0 1280x1024x24" wine "$exe" "$windows_name"
fi
