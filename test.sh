#!/usr/bin/env bash
# Builds both targets and runs every test: native under AddressSanitizer and
# UndefinedBehaviorSanitizer, then the Windows build under Wine (with a virtual display).
set -euo pipefail
source "$(dirname "$0")/scripts/common.sh"
zent_install_packages

echo "== native build (ASan, UBSan)"
zent_configure_native
cmake --build "$ZENT_NATIVE_BUILD" -j "$ZENT_JOBS"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir "$ZENT_NATIVE_BUILD" --output-on-failure -j "$ZENT_JOBS"

echo "== fuzz targets (libFuzzer, bounded time)"
zent_configure_fuzz
cmake --build "$ZENT_FUZZ_BUILD" -j "$ZENT_JOBS"
zent_run_fuzzers

echo "== Windows build (MinGW-w64, tests under Wine)"
zent_configure_win
cmake --build "$ZENT_WIN_BUILD" -j "$ZENT_JOBS"
zent_wine_env
# The print tests print on a private test printer, stopped with the run.
zent_start_test_printer "$ZENT_WIN_BUILD"
trap 'zent_stop_test_printer "$ZENT_WIN_BUILD"' EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
# One Wine server for the whole run, stopped afterwards.
xvfb-run -a -s "-screen 0 1280x1024x24" bash -c '
  source "$3"; zent_wine_start
  ctest --test-dir "$1" --output-on-failure -j "$2"; rc=$?
  wineserver -k 2>/dev/null || true
  exit $rc' _ "$ZENT_WIN_BUILD" "$ZENT_JOBS" "$ZENT_ROOT/scripts/common.sh"
