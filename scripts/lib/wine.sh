# Wine and X set-up shared by scripts/test, scripts/run, scripts/bench and wine-exec. Source
# after common.sh (wine-exec, which only calls run_wine, needs nothing of it).
# start_wine_session <prefix> [fresh] [own-display] [win32 | wow64]
#   fresh: the prefix is made anew. own-display: always start an Xvfb of our own (tests),
#   else use $DISPLAY when set. The programs of the session run with $WINE, exported as
#   WINELOADER for wine-exec:
#     (neither)  wine64 in a 64-bit prefix: the x64 tree;
#     win32      the 32-bit loader in a 32-bit prefix (WINEARCH=win32), like 32-bit Windows;
#     wow64      the 32-bit loader in a 64-bit prefix, like 64-bit Windows running a 32-bit
#                program under WoW64; the prefix itself is made and kept by wine64.
# stop_wine_session: ends what start_wine_session started, and nothing else.
# run_wine <program> [arguments...]: $WINE with a retry for a start that never ran.
# x86_wine_ready: whether the x86 programs can run here (installs the 32-bit Wine if so).

WINE64=/usr/lib/wine/wine64        # the wine script would prefer the 32-bit loader
WINE32=/usr/lib/wine/wine
WINE=$WINE64
WINESERVER=/usr/lib/wine/wineserver
WINE32_PACKAGES="wine32:i386"
XVFB_PID=""
XVFB_OUTER_DISPLAY=""  # the display before ours, given back when ours ends
KEEPER_FD=""

# Whether this machine executes 32-bit x86 programs. Some kernels are built or booted
# without it and refuse them ("Exec format error"), and then no 32-bit Wine runs either.
# Asked of the machine itself, with the smallest 32-bit Linux program: an ELF header, one
# loadable segment, and exit(42) through the 32-bit system call gate. Only that status
# counts; a program the kernel refuses ends with the shell's 126.
runs_32bit_code() {
  local probe=$BUILD/probe-i386 status=0
  mkdir -p "$BUILD"
  printf '%b' \
    '\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00' `# ELF32, little-endian` \
    '\x02\x00\x03\x00\x01\x00\x00\x00' `# an executable for the i386, version 1` \
    '\x54\x80\x04\x08\x34\x00\x00\x00' `# entry 0x08048054, program header at 52` \
    '\x00\x00\x00\x00\x00\x00\x00\x00' `# no section headers, no flags` \
    '\x34\x00\x20\x00\x01\x00\x00\x00\x00\x00\x00\x00' `# header sizes, one segment` \
    '\x01\x00\x00\x00\x00\x00\x00\x00' `# a loadable segment: the whole file` \
    '\x00\x80\x04\x08\x00\x80\x04\x08' `# at 0x08048000` \
    '\x5d\x00\x00\x00\x5d\x00\x00\x00' `# 93 bytes in the file and in memory` \
    '\x05\x00\x00\x00\x00\x10\x00\x00' `# readable and executable, page-aligned` \
    '\x31\xdb\xb3\x2a\x31\xc0\x40\xcd\x80' `# ebx = 42, eax = 1 (exit), int 0x80` \
    >"$probe"
  chmod +x "$probe"
  "$probe" 2>/dev/null || status=$?
  [ "$status" -eq 42 ]
}

# True when the x86 programs can run on this machine: it executes 32-bit code, and the
# 32-bit Wine is installed, now if it was missing. Where it cannot, nothing is installed.
x86_wine_ready() {
  runs_32bit_code || return 1
  # shellcheck disable=SC2086
  ensure_packages $WINE32_PACKAGES
}

start_xvfb() {
  local n
  for n in $(seq 90 199); do
    [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] && continue
    Xvfb ":$n" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
    XVFB_PID=$!
    for _ in $(seq 50); do
      if [ -e "/tmp/.X11-unix/X$n" ]; then
        XVFB_OUTER_DISPLAY=${DISPLAY:-}
        export DISPLAY=":$n"
        return 0
      fi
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

# Now and then Wine's loader ends at once with a failure, before the program has run, and
# says nothing. Every program run this way writes to its output before it can fail (GoogleTest
# prints and flushes before its first test), so a failure with no output at all is such a
# start: it is tried again, at most twice, and said on stderr. Now and then, too, the loader
# fails a check of its own on its way out (glibc's "Inconsistency detected by ld.so" in
# _dl_fini), after the program has ended and said how its tests went: a failure with that
# line and no failed test in the output is such an end, and the program is run again the
# same way. A program that failed after it wrote anything else is never run again. Not for
# wineboot: the services it starts would hold the output's pipe open for the whole session.
run_wine() {
  # The program's status, not tee's, whatever the caller's options (wine-exec sets none).
  local - out err status=0 start
  set -o pipefail
  out=$(mktemp)
  err=$(mktemp)
  for start in 1 2 3; do
    if $WINE "$@" 2>"$err" | tee "$out"; then status=0; else status=${PIPESTATUS[0]}; fi
    cat "$err" >&2
    [ "$status" -ne 0 ] || break
    if [ ! -s "$out" ]; then
      echo "${WINE##*/} ended with $status before $1 wrote anything (start $start of 3)" >&2
    elif grep -q "Inconsistency detected by ld.so" "$err" && ! grep -q '^\[  FAILED  \]' "$out"; then
      echo "${WINE##*/}'s loader failed its own check (status $status) after $1 reported no failure (start $start of 3)" >&2
    else
      break
    fi
  done
  rm -f "$out" "$err"
  return "$status"
}

start_wine_session() {
  local prefix=$1 fresh="" display="" arch=win64 system=$WINE64 option
  WINE=$WINE64
  for option in "${@:2}"; do
    case $option in
      fresh) fresh=yes ;;
      own-display) display=own ;;
      win32) arch=win32 system=$WINE32 WINE=$WINE32 ;;
      wow64) WINE=$WINE32 ;;
      *) echo "start_wine_session: unknown option '$option'" >&2; return 2 ;;
    esac
  done
  if [ -n "$display" ] || [ -z "${DISPLAY:-}" ]; then start_xvfb; fi
  export WINEPREFIX=$prefix WINEDEBUG=-all WINELOADER=$WINE WINEARCH=$arch
  # Otherwise every saved shell link becomes a menu entry of the Linux desktop. Wine still
  # tries to start winemenubuilder.exe for each link saved, and the try alone costs about
  # 30 ms; without its file in the prefix (removed below) the try fails at once.
  export WINEDLLOVERRIDES=winemenubuilder.exe=d
  # A UTF-8 locale gives Wine the ANSI code page 1252 that the program's names are in.
  export LC_ALL=C.UTF-8
  [ -n "$fresh" ] && rm -rf "$prefix"
  mkdir -p "$prefix"
  # One persistent wineserver and the prefix's services, started before any test, with
  # their output sent away: services started by a test would inherit its output pipe and
  # keep ctest waiting, and each test would pay their start-up. The prefix's own processes
  # have its bitness, as the system's own do on Windows.
  $WINESERVER -p
  $system wineboot -i >/dev/null 2>&1
  # Wine links the user's Desktop and Documents to the Linux home folder: keep them inside
  # the prefix, so that shortcuts and files of a run land nowhere else.
  local link
  for link in "$prefix"/drive_c/users/*/*; do
    if [ -L "$link" ]; then rm "$link" && mkdir "$link"; fi
  done
  $system wineboot >/dev/null 2>&1
  # Without a window manager, Wine waits about 2 s whenever a managed top-level window is
  # hidden; unmanaged windows close at once.
  $system reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
  # Windows has no such desktop integration: what is timed here leaves it out too.
  rm -f "$prefix"/drive_c/windows/{system32,syswow64}/winemenubuilder.exe
  # Likewise the desktop process that the first window of a prefix starts: left to a test,
  # it would hold ctest's pipe open for seconds after every test that shows a window.
  $system explorer.exe /desktop >/dev/null 2>&1 &
  # Wine ends its system processes, the desktop among them, some seconds after the last
  # ordinary program of the prefix has ended; then every test would start the desktop anew
  # and pay that wait. An idle command prompt, reading a pipe that stays open until the
  # session stops, is such a program for the whole session.
  local keeper=$prefix/session-keeper
  rm -f "$keeper"
  mkfifo "$keeper"
  $system cmd.exe <"$keeper" >/dev/null 2>&1 &
  exec {KEEPER_FD}>"$keeper"
}

stop_wine_session() {
  if [ -n "$KEEPER_FD" ]; then exec {KEEPER_FD}>&-; fi
  KEEPER_FD=""
  # -w: the prefix's processes have ended when this returns (a volume they used can go).
  if [ -n "${WINEPREFIX:-}" ]; then $WINESERVER -k 2>/dev/null && $WINESERVER -w || true; fi
  if [ -n "$XVFB_PID" ]; then
    kill "$XVFB_PID" 2>/dev/null || true
    # A session started after this one must not look for its windows on a display gone.
    if [ -n "$XVFB_OUTER_DISPLAY" ]; then DISPLAY=$XVFB_OUTER_DISPLAY; else unset DISPLAY; fi
  fi
  XVFB_PID=""
}
