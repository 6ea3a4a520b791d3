#!/bin/sh
# check_shipped_program.sh <program.exe>: a PE32 program for i386 with the GUI subsystem that
# imports only KnownDLLs. Windows takes a KnownDLL from the system folder alone; any other
# DLL, system DLLs such as VERSION or COMCTL32 included, it looks for in the program's own
# folder first, where a DLL left in a Downloads folder would run inside the program. (No
# MinGW runtime or zlib DLL either: those would have to travel with the program.)
set -eu
exe=$1
headers=$(i686-w64-mingw32-objdump -p "$exe")
fail() { echo "$exe: $*" >&2; exit 1; }
echo "$headers" | grep -q '^Magic[[:space:]]*010b' || fail "not PE32"
i686-w64-mingw32-objdump -f "$exe" | grep -q 'architecture: i386' || fail "not i386"
echo "$headers" | grep -q '^Subsystem[[:space:]]*00000002' || fail "not a GUI program"
dlls=$(echo "$headers" | sed -n 's/^[[:space:]]*DLL Name: //p' | tr 'A-Z' 'a-z' | sort -u)
for dll in $dlls; do
  # KnownDLLs of every Windows from Vista on.
  case $dll in
    kernel32.dll|user32.dll|gdi32.dll|advapi32.dll|shell32.dll|ole32.dll|oleaut32.dll|\
    msvcrt.dll|comdlg32.dll|shlwapi.dll) ;;
    *) fail "imports $dll, which is no KnownDLL" ;;
  esac
done
echo "$exe: PE32 i386 GUI, imports: $(echo $dlls)"
