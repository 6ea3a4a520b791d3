# Wine and X set-up shared by scripts/test and scripts/run. Source after common.sh.
# start_wine_session <prefix> [fresh] [own-display]
#   own-display: always start an Xvfb of our own (tests), else use $DISPLAY when set.
# stop_wine_session: ends what start_wine_session started, and nothing else.

WINE=/usr/lib/wine/wine64          # the wine script would prefer the 32-bit loader
WINESERVER=/usr/lib/wine/wineserver
XVFB_PID=""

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
  done
  echo "could not start Xvfb" >&2
  return 1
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
  start_desktop
}

# The desktop process that the first window of a prefix starts: left to a test, it would
# hold ctest's pipe open for seconds after every test that shows a window. Wine ends it
# about 15 s after the last program of the prefix has ended, so start it again right before
# a run of programs that follows a pause.
start_desktop() {
  $WINE explorer.exe /desktop >/dev/null 2>&1 &
}

stop_wine_session() {
  [ -n "${WINEPREFIX:-}" ] && $WINESERVER -k 2>/dev/null || true
  [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null || true
  XVFB_PID=""
}
