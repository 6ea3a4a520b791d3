#!/bin/sh
# check_shipped_program.sh <program.exe> [<dll>...]: a PE32 program for i386 with the GUI
# subsystem, importing only the DLLs named; by default the DLLs every Windows has (no MinGW
# runtime, no zlib DLL).
set -eu
exe=$1
shift
allowed=${*:-kernel32.dll user32.dll gdi32.dll advapi32.dll shell32.dll ole32.dll \
  comctl32.dll version.dll msvcrt.dll oleaut32.dll}
headers=$(i686-w64-mingw32-objdump -p "$exe")
fail() { echo "$exe: $*" >&2; exit 1; }
echo "$headers" | grep -q '^Magic[[:space:]]*010b' || fail "not PE32"
i686-w64-mingw32-objdump -f "$exe" | grep -q 'architecture: i386' || fail "not i386"
echo "$headers" | grep -q '^Subsystem[[:space:]]*00000002' || fail "not a GUI program"
dlls=$(echo "$headers" | sed -n 's/^[[:space:]]*DLL Name: //p' | tr 'A-Z' 'a-z' | sort -u)
for dll in $dlls; do
  case " $(echo $allowed) " in
    *" $dll "*) ;;
    *) fail "imports $dll" ;;
  esac
done
echo "$exe: PE32 i386 GUI, imports: $(echo $dlls)"
