# Shared by test.sh and run.sh: installs what the build needs and knows the build folders.
# shellcheck shell=bash

ZENT_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
ZENT_JOBS=${ZENT_JOBS:-$(nproc)}
ZENT_NATIVE_BUILD=$ZENT_ROOT/build/native-asan
ZENT_WIN_BUILD=$ZENT_ROOT/build/win
ZENT_FUZZ_BUILD=$ZENT_ROOT/build/fuzz
# Inputs each fuzz target tries in a test run (a fixed seed, so that a run can be repeated),
# and an upper bound on its time.
ZENT_FUZZ_RUNS=${ZENT_FUZZ_RUNS:-100000}
ZENT_FUZZ_SECONDS=${ZENT_FUZZ_SECONDS:-60}

# Debian packages of both builds and of the tests.
ZENT_PACKAGES=(cmake make g++ python3 googletest libbenchmark-dev clang libclang-rt-14-dev
  openjdk-17-jdk-headless openjdk-17-source unzip
  g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 wine wine64 xvfb xauth
  )

zent_install_packages() {
  local missing=() p
  for p in "${ZENT_PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  if [ "$(id -u)" -ne 0 ]; then
    echo "Missing packages. Install them with:" >&2
    echo "  sudo apt-get update && sudo apt-get install -y ${missing[*]}" >&2
    exit 1
  fi
  echo "Installing: ${missing[*]}"
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}

zent_configure_native() {
  cmake -S "$ZENT_ROOT" -B "$ZENT_NATIVE_BUILD" -DCMAKE_BUILD_TYPE=Debug -DZENT_SANITIZE=ON >/dev/null
}

zent_configure_fuzz() {
  CC=clang CXX=clang++ cmake -S "$ZENT_ROOT" -B "$ZENT_FUZZ_BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZENT_FUZZ=ON >/dev/null
}

# Runs every fuzz target for a bounded time on a copy of its seed corpus; any crash,
# leak or time-out fails the run and leaves the reproducer in the fuzz build folder.
zent_run_fuzzers() {
  local exe name seeds work rc=0
  for exe in "$ZENT_FUZZ_BUILD"/bin/*_fuzz; do
    [ -x "$exe" ] || continue
    name=$(basename "$exe")
    work=$ZENT_FUZZ_BUILD/work/$name
    mkdir -p "$work" "$ZENT_FUZZ_BUILD/artifacts"
    for seeds in "$ZENT_ROOT"/*/fuzz/corpus/"$name"; do
      case "$seeds" in "$ZENT_ROOT"/build*) continue ;; esac
      if [ -d "$seeds" ]; then cp -r "$seeds"/. "$work"/; fi
    done
    echo "-- $name (${ZENT_FUZZ_RUNS} inputs)"
    if ! "$exe" -seed=1 -runs="$ZENT_FUZZ_RUNS" -max_total_time="$ZENT_FUZZ_SECONDS" -timeout=10 -rss_limit_mb=2048 \
        -artifact_prefix="$ZENT_FUZZ_BUILD/artifacts/$name-" -print_final_stats=0 "$work" \
        >"$ZENT_FUZZ_BUILD/$name.log" 2>&1; then
      echo "FAILED: $name (see $ZENT_FUZZ_BUILD/$name.log)"; tail -n 30 "$ZENT_FUZZ_BUILD/$name.log"; rc=1
    fi
  done
  return $rc
}

zent_configure_win() {
  cmake -S "$ZENT_ROOT" -B "$ZENT_WIN_BUILD" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$ZENT_ROOT/cmake/mingw-w64-x86_64.cmake" >/dev/null
}

# Wine for the Windows build: a private prefix inside the build folder, made once.
zent_wine_env() {
  export WINEPREFIX=$ZENT_WIN_BUILD/wineprefix
  export WINEDEBUG=-all
  export WINEDLLOVERRIDES="mscoree,mshtml="
  export LC_ALL=C.UTF-8
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    mkdir -p "$WINEPREFIX"
    wineboot -i >/dev/null 2>&1 || true
    # Let the server that made the prefix end: what it started has no display, and a
    # later run must start Wine afresh on the display it is given.
    wineserver -w >/dev/null 2>&1 || true
  fi
  # Programs run inside one virtual desktop of the screen's size, where Wine draws the
  # window frames and captions itself, as Windows does (a bare X display has none).
  if [ ! -f "$WINEPREFIX/.zent-desktop" ]; then
    wine reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d Default /f >/dev/null 2>&1 || true
    wine reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Default /d 1280x1024 /f >/dev/null 2>&1 || true
    wineserver -w >/dev/null 2>&1 || true
    touch "$WINEPREFIX/.zent-desktop"
  fi
}

# Keeps one Wine server with Wine's services running, detached from the callers' output
# (a service started by a test would hold that test's output pipe open after it ends).
zent_wine_start() {
  wineserver -p >/dev/null 2>&1 || true
  wine cmd.exe /c exit </dev/null >/dev/null 2>&1 || true
}
