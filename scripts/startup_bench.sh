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
# The Windows name of the source (Wine's drive Z: is the root); winepath is not used, as it
# would start a Wine server without the virtual display for the test to meet.
unix_name=$work/LARGE.CPP
source="Z:${unix_name//\//\\}"
# The benchmark's variables go to the test alone, not to the Wine services started first.
xvfb-run -a -s "-screen 0 1280x1024x24" bash -c '
  source "$1"; zent_wine_start
  ZENT_STARTUP_SOURCE=$3 ZENT_STARTUP_RUNS=$4 \
    wine "$2/bin/app_tests.exe" --gtest_filter=ProgramTest.StartupTimeOfALargeSource; rc=$?
  wineserver -k 2>/dev/null || true
  exit $rc' _ "$ZENT_ROOT/scripts/common.sh" "$ZENT_WIN_BUILD" "$source" "$runs"
echo "Screenshot: $ZENT_WIN_BUILD/bin/screenshots/frame_large_source.png"
