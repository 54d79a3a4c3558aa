#!/usr/bin/env bash
# Measures, under Wine on a virtual display, the time from starting ZENT-CPP.EXE on a
# generated source of LINES lines (default 10,000) to its first painted diagram, over
# RUNS starts (default 5). Fails when the median is one second or more.
set -euo pipefail
source "$(dirname "$0")/common.sh"
zent_install_packages
lines=${LINES:-10000}
runs=${RUNS:-5}

zent_configure_native
cmake --build "$ZENT_NATIVE_BUILD" -j "$ZENT_JOBS" --target zent_make_source >/dev/null
zent_configure_win
cmake --build "$ZENT_WIN_BUILD" -j "$ZENT_JOBS" --target app_tests >/dev/null

work=$ZENT_WIN_BUILD/startup_bench
mkdir -p "$work"
"$ZENT_NATIVE_BUILD/tools/zent_make_source" cpp "$lines" "$work/LARGE.CPP"

zent_wine_env
export ZENT_STARTUP_SOURCE ZENT_STARTUP_RUNS=$runs
ZENT_STARTUP_SOURCE=$(winepath -w "$work/LARGE.CPP" 2>/dev/null)
xvfb-run -a -s "-screen 0 1280x1024x24" bash -c '
  source "$1"; zent_wine_start
  wine "$2/bin/app_tests.exe" --gtest_filter=ProgramTest.StartupTimeOfALargeSource; rc=$?
  wineserver -k 2>/dev/null || true
  exit $rc' _ "$ZENT_ROOT/scripts/common.sh" "$ZENT_WIN_BUILD"
echo "Screenshot: $ZENT_WIN_BUILD/bin/screenshots/frame_large_source.png"
