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
cp "$ZENT_WIN_BUILD/bin/screenshots/frame_with_diagram.png" "$ZENT_ROOT/docs/screenshot.png"
echo "docs/screenshot.png refreshed"
