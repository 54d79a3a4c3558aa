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
  cups-daemon cups-client ghostscript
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

# --- Test printer ---------------------------------------------------------------------
# A private print server for the Windows tests: its configuration, spool, logs and socket
# all lie in <build>/cups; it listens on a local socket only and shares nothing. Two raw
# queues, ZentPS (the default) and ZentPS2, hand each job unchanged to a small backend that
# stores it as <build>/cups/jobs/job-<id>.ps. Wine reaches it through CUPS_SERVER, which
# every Wine process of the run must see (one that cannot reach the server drops the
# printers from the prefix).
#
# The server is given a short link to the folder rather than the folder itself: a socket
# path is limited to about 100 characters, and the server's files take no blanks.
# Whether the print server that CUPS_SERVER (or the system's default) names answers.
zent_print_server_runs() {
  lpstat -r 2>/dev/null | grep -q 'is running'
}

zent_start_test_printer() {
  local build=$1 dir link i
  dir=$(cd "$build" && pwd)/cups
  zent_stop_test_printer "$build"
  rm -rf "$dir"
  mkdir -p "$dir"/{etc/ppd,spool/tmp,cache,run,logs,tmp,bin/backend,jobs}
  link=$(mktemp -u /tmp/zent-cups.XXXXXX)
  ln -s "$dir" "$link"
  echo "$link" >"$dir/link"
  ln -s /usr/lib/cups/daemon "$dir/bin/daemon"
  ln -s /usr/lib/cups/filter "$dir/bin/filter"
  cat >"$dir/bin/backend/zentfile" <<'BACKEND'
#!/bin/sh
# Stores a job unchanged in the folder of the device URI (zentfile:<folder>).
if [ $# -eq 0 ]; then echo 'direct zentfile "Unknown" "Job file"'; exit 0; fi
folder=${DEVICE_URI#zentfile:}
tmp="$folder/.job-$1.tmp"
if [ -n "$6" ]; then cat "$6" >"$tmp" || exit 1; else cat >"$tmp" || exit 1; fi
chmod 644 "$tmp"; mv "$tmp" "$folder/job-$1.ps" || exit 1
exit 0
BACKEND
  chmod 755 "$dir/bin/backend/zentfile"
  chown lp "$dir/jobs" 2>/dev/null || chmod 777 "$dir/jobs"
  cat >"$dir/etc/cups-files.conf" <<CONF
User lp
Group lp
SystemGroup root
ServerRoot $link/etc
RequestRoot $link/spool
TempDir $link/spool/tmp
CacheDir $link/cache
StateDir $link/run
ServerBin $link/bin
DataDir /usr/share/cups
DocumentRoot /usr/share/cups/doc-root
ErrorLog $link/logs/error_log
AccessLog $link/logs/access_log
PageLog $link/logs/page_log
FileDevice No
Sandboxing Relaxed
CONF
  cat >"$dir/etc/cupsd.conf" <<CONF
Listen $link/run/cups.sock
Browsing No
BrowseLocalProtocols none
DefaultShared No
WebInterface No
LogLevel warn
MaxLogSize 0
PreserveJobFiles No
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
CONF
  cupsd -f -c "$dir/etc/cupsd.conf" -s "$dir/etc/cups-files.conf" >"$dir/logs/cupsd.out" 2>&1 &
  echo $! >"$dir/cupsd.pid"
  export CUPS_SERVER=$link/run/cups.sock
  for i in $(seq 1 100); do
    zent_print_server_runs && break
    sleep 0.1
  done
  if ! zent_print_server_runs; then
    echo "test printer: the print server did not start (see $dir/logs)" >&2
    cat "$dir/logs/cupsd.out" "$dir/logs/error_log" 2>/dev/null | tail -n 20 >&2
    return 1
  fi
  # A raw queue keeps the program's own PostScript; its deprecation warning is expected.
  lpadmin -p ZentPS -E -v "zentfile:$link/jobs" -m raw >/dev/null 2>&1 &&
    lpadmin -p ZentPS2 -E -v "zentfile:$link/jobs" -m raw >/dev/null 2>&1 &&
    lpadmin -d ZentPS >/dev/null 2>&1 || {
      echo "test printer: the queues could not be made (see $dir/logs)" >&2
      return 1
    }
  export ZENT_PRINT_JOBS=$dir/jobs
  echo "test printer: queues ZentPS, ZentPS2; jobs in $ZENT_PRINT_JOBS"
}

zent_stop_test_printer() {
  local dir pid link
  dir=$(cd "$1" 2>/dev/null && pwd)/cups
  if [ -f "$dir/cupsd.pid" ]; then
    pid=$(cat "$dir/cupsd.pid")
    kill "$pid" 2>/dev/null && { for _ in $(seq 1 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done; }
    rm -f "$dir/cupsd.pid"
  fi
  if [ -f "$dir/link" ]; then
    link=$(cat "$dir/link")
    [ -L "$link" ] && rm -f "$link"
    case "${CUPS_SERVER:-}" in "$link"/*) unset CUPS_SERVER ZENT_PRINT_JOBS ;; esac
    rm -f "$dir/link"
  fi
}
