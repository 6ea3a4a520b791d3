# Wine and X set-up shared by scripts/test, scripts/run, scripts/bench and wine-exec. Source
# after common.sh (wine-exec, which only calls run_wine, needs nothing of it).
# start_wine_session <prefix> [fresh] [own-display]
#   own-display: always start an Xvfb of our own (tests), else use $DISPLAY when set.
# stop_wine_session: ends what start_wine_session started, and nothing else.
# run_wine <program> [arguments...]: wine64 with a retry for a start that never ran.

WINE=/usr/lib/wine/wine64          # the wine script would prefer the 32-bit loader
WINESERVER=/usr/lib/wine/wineserver
XVFB_PID=""
KEEPER_FD=""

start_xvfb() {
  local n
  for n in $(seq 90 199); do
    [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] && continue
    Xvfb ":$n" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
    XVFB_PID=$!
    for _ in $(seq 50); do
      [ -e "/tmp/.X11-unix/X$n" ] && { export DISPLAY=":$n"; return 0; }
      kill -0 "$XVFB_PID" 2>/dev/null || break
      sleep 0.1
    done
    # This display did not come up: its server goes before the next one is tried.
    kill "$XVFB_PID" 2>/dev/null || true
    XVFB_PID=""
  done
  echo "could not start Xvfb" >&2
  return 1
}

# Now and then wine64 ends at once with a failure, before the program has run, and says
# nothing. Every program run this way writes to its output before it can fail (GoogleTest
# prints and flushes before its first test), so a failure with no output at all is such a
# start: it is tried again, at most twice, and said on stderr. A program that failed after
# it wrote anything is never run again. Not for wineboot: the services it starts would
# hold the output's pipe open for the whole session.
run_wine() {
  # The program's status, not tee's, whatever the caller's options (wine-exec sets none).
  local - out status=0 start
  set -o pipefail
  out=$(mktemp)
  for start in 1 2 3; do
    if $WINE "$@" | tee "$out"; then status=0; else status=${PIPESTATUS[0]}; fi
    if [ "$status" -eq 0 ] || [ -s "$out" ]; then break; fi
    echo "wine64 ended with $status before $1 wrote anything (start $start of 3)" >&2
  done
  rm -f "$out"
  return "$status"
}

start_wine_session() {
  local prefix=$1 fresh=${2:-} display=${3:-}
  if [ "$display" = own-display ] || [ -z "${DISPLAY:-}" ]; then start_xvfb; fi
  export WINEPREFIX=$prefix WINEDEBUG=-all WINELOADER=$WINE WINEARCH=win64
  # Otherwise every saved shell link becomes a menu entry of the Linux desktop.
  export WINEDLLOVERRIDES=winemenubuilder.exe=d
  # A UTF-8 locale gives Wine the ANSI code page 1252 that the program's names are in.
  export LC_ALL=C.UTF-8
  [ "$fresh" = fresh ] && rm -rf "$prefix"
  mkdir -p "$prefix"
  # One persistent wineserver and the prefix's services, started before any test, with
  # their output sent away: services started by a test would inherit its output pipe and
  # keep ctest waiting, and each test would pay their start-up.
  $WINESERVER -p
  $WINE wineboot -i >/dev/null 2>&1
  # Wine links the user's Desktop and Documents to the Linux home folder: keep them inside
  # the prefix, so that shortcuts and files of a run land nowhere else.
  local link
  for link in "$prefix"/drive_c/users/*/*; do
    if [ -L "$link" ]; then rm "$link" && mkdir "$link"; fi
  done
  $WINE wineboot >/dev/null 2>&1
  # Without a window manager, Wine waits about 2 s whenever a managed top-level window is
  # hidden; unmanaged windows close at once.
  $WINE reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
  # Likewise the desktop process that the first window of a prefix starts: left to a test,
  # it would hold ctest's pipe open for seconds after every test that shows a window.
  $WINE explorer.exe /desktop >/dev/null 2>&1 &
  # Wine ends its system processes, the desktop among them, some seconds after the last
  # ordinary program of the prefix has ended; then every test would start the desktop anew
  # and pay that wait. An idle command prompt, reading a pipe that stays open until the
  # session stops, is such a program for the whole session.
  local keeper=$prefix/session-keeper
  rm -f "$keeper"
  mkfifo "$keeper"
  $WINE cmd.exe <"$keeper" >/dev/null 2>&1 &
  exec {KEEPER_FD}>"$keeper"
}

stop_wine_session() {
  if [ -n "$KEEPER_FD" ]; then exec {KEEPER_FD}>&-; fi
  KEEPER_FD=""
  # -w: the prefix's processes have ended when this returns (a volume they used can go).
  if [ -n "${WINEPREFIX:-}" ]; then $WINESERVER -k 2>/dev/null && $WINESERVER -w || true; fi
  [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null || true
  XVFB_PID=""
}
