#!/usr/bin/env bash
# The Windows package: builds it (`--target package`), checks the portable
# zip's content, reads the manifest, icon and version information back from
# both executables, checks that they import system DLLs only, and installs
# the NSIS installer silently into a private Wine prefix, starts the program
# from the installed path and uninstalls it again.
set -uo pipefail
ROOT="$(cd "$(dirname "$0")/../.." && pwd)"
BUILD="$ROOT/build/windows"
cd "$ROOT"
pass=0; fail=0
check() {  # check DESCRIPTION COMMAND...
  local what="$1"; shift
  if "$@" >/dev/null 2>&1; then pass=$((pass + 1)); else fail=$((fail + 1)); echo "FAIL: $what"; fi
}
finish() { echo "$pass passed, $fail failed"; [ "$fail" -eq 0 ]; exit $?; }

if [ ! -f "$BUILD/build.ninja" ]; then
  echo "windows_package: configure $BUILD first (./test.sh does)"; fail=1; finish
fi
if ! cmake --build "$BUILD" -j "${TOLVEX_JOBS:-3}" --target package >"$BUILD/package.log" 2>&1; then
  tail -20 "$BUILD/package.log"; fail=1; finish
fi
VERSION="$(sed -n 's/^project(TolvexPdfTools VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)"
ZIP="$BUILD/package/TolvexPdfTools-$VERSION-win64.zip"
INSTALLER="$BUILD/package/TolvexPdfTools-$VERSION-win64.exe"
check "zip written" test -f "$ZIP"
check "installer written" test -f "$INSTALLER"

# The zip: both programs, the Chinese README and the licences, nothing else
# (no test binaries, no GoogleTest).
top="TolvexPdfTools-$VERSION-win64"
expected="$(printf '%s\n' "$top/README.txt" "$top/TolvexPdfTools.exe" "$top/tolvex-pdf.exe" \
  "$top/licenses/GPL-3.txt" "$top/licenses/gcc-runtime.txt" \
  "$top/licenses/mingw-w64-runtime-winpthreads.txt" "$top/licenses/zlib.txt" | sort)"
actual="$(unzip -Z1 "$ZIP" | grep -v '/$' | sort)"
check "zip holds exactly the programs, README and licences" test "$expected" = "$actual"
check "README is Chinese" sh -c "unzip -p '$ZIP' '$top/README.txt' | grep -q '一键转换为PDF'"
check "zlib licence text" sh -c "unzip -p '$ZIP' '$top/licenses/zlib.txt' | grep -qi 'Jean-loup Gailly'"
check "GCC runtime library exception" sh -c "unzip -p '$ZIP' '$top/licenses/gcc-runtime.txt' | grep -q 'GCC RUNTIME LIBRARY EXCEPTION'"
check "winpthreads licence" sh -c "unzip -p '$ZIP' '$top/licenses/mingw-w64-runtime-winpthreads.txt' | grep -q winpthreads"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
for exe in TolvexPdfTools tolvex-pdf; do
  bin="$BUILD/bin/$exe.exe"
  # Manifest: common controls 6, per-monitor DPI awareness (v2, then v1, then
  # system aware), long paths, Windows 10/11.
  wrestool -x --raw -t 24 -n 1 "$bin" >"$work/$exe.manifest" 2>/dev/null
  m="$work/$exe.manifest"
  check "$exe: common controls 6" grep -q 'name="Microsoft.Windows.Common-Controls" version="6.0.0.0"' "$m"
  check "$exe: dpiAware true/pm" grep -q '<dpiAware[^>]*>true/pm</dpiAware>' "$m"
  check "$exe: dpiAwareness PerMonitorV2" grep -q '<dpiAwareness[^>]*>PerMonitorV2, PerMonitor</dpiAwareness>' "$m"
  check "$exe: longPathAware" grep -q '<longPathAware[^>]*>true</longPathAware>' "$m"
  check "$exe: Windows 10/11" grep -q '8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a' "$m"
  check "$exe: manifest is well-formed XML" python3 -c "import sys,xml.dom.minidom; xml.dom.minidom.parse(sys.argv[1])" "$m"
  # Icon: the group with every size from 16 to 256 pixels.
  wrestool -x -t 14 -n 1 "$bin" >"$work/$exe.ico" 2>/dev/null
  sizes="$(icotool -l "$work/$exe.ico" 2>/dev/null | sed -n 's/.*--width=\([0-9]*\).*/\1/p' | sort -n | tr '\n' ' ')"
  check "$exe: icon sizes 16..256 (got: $sizes)" test "$sizes" = "16 24 32 48 64 128 256 "
  # Version information, read back by windres: the product name in Chinese
  # (工具 = \x5de5\x5177) and the build's version.
  x86_64-w64-mingw32-windres -i "$bin" -O rc >"$work/$exe.rc" 2>/dev/null
  check "$exe: product name" grep -q 'VALUE "ProductName", L"Tolvex PDF\\x5de5\\x5177"' "$work/$exe.rc"
  check "$exe: file version $VERSION" grep -q "VALUE \"FileVersion\", \"$VERSION\"" "$work/$exe.rc"
  check "$exe: numeric version" grep -q "FILEVERSION ${VERSION//./, }, 0" "$work/$exe.rc"
  check "$exe: original file name" grep -q "VALUE \"OriginalFilename\", \"$exe.exe\"" "$work/$exe.rc"
  # It runs alone: every import is a DLL of Windows itself (fontsub.dll:
  # the font-subsetting API; shlwapi.dll: memory streams).
  others="$(x86_64-w64-mingw32-objdump -p "$bin" | sed -n 's/.*DLL Name: //p' | tr 'A-Z' 'a-z' |
    grep -vxE 'kernel32.dll|user32.dll|gdi32.dll|gdiplus.dll|advapi32.dll|shell32.dll|ole32.dll|oleaut32.dll|comdlg32.dll|comctl32.dll|bcrypt.dll|shlwapi.dll|fontsub.dll|msvcrt.dll' || true)"
  check "$exe: imports only system DLLs (others: $others)" test -z "$others"
done

# The installer, silently, into a prefix of its own; then the installed
# program is started, and the uninstaller removes what was installed.
source "$ROOT/scripts/wine-env.sh"
export WINEPREFIX="$ROOT/build/wineprefix-package"
# Once seen: wineboot left a prefix without its system DLLs, and everything
# run in it failed ("could not load kernel32.dll"). A prefix is made afresh
# until it holds them (three tries).
fresh_prefix() {
  local try
  for try in 1 2 3; do
    wineserver -k 2>/dev/null || true
    rm -rf "$WINEPREFIX"
    wine_init
    [ -f "$WINEPREFIX/drive_c/windows/system32/kernel32.dll" ] && return 0
    echo "note: the Wine prefix came out without its system DLLs (try $try)"
  done
  return 1
}
fresh_prefix
user="$(id -un)"
home="$WINEPREFIX/drive_c/users/$user"
dest="$home/AppData/Local/Programs/TolvexPdfTools"
menu="$home/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/Tolvex PDF工具"
sendto="$home/AppData/Roaming/Microsoft/Windows/SendTo"
# Once seen under a heavily loaded machine: the silent installer left nothing
# behind. Its exit status and output are kept, and it is run once more before
# the checks below judge what is installed.
install_silently() {
  wine "$INSTALLER" /S >"$work/install.log" 2>&1
  local rc=$?
  wineserver -w
  return $rc
}
install_silently; rc=$?
if [ ! -f "$dest/TolvexPdfTools.exe" ]; then
  echo "note: the installer (exit $rc) installed nothing; running it once more in a fresh prefix"
  cat "$work/install.log"
  fresh_prefix
  install_silently
fi
check "installed per user" test -f "$dest/TolvexPdfTools.exe" -a -f "$dest/tolvex-pdf.exe" -a -f "$dest/README.txt"
check "licences installed" test -f "$dest/licenses/zlib.txt"
check "uninstaller installed" test -f "$dest/uninstall.exe"
check "Start-menu entry" test -f "$menu/Tolvex PDF工具.lnk"
check "发送到 entry" test -f "$sendto/Tolvex PDF工具.lnk"
check "uninstall entry for the user" grep -q 'Uninstall\\\\TolvexPdfTools' "$WINEPREFIX/user.reg"
check "nothing written for all users" sh -c "! grep -q 'TolvexPdfTools' '$WINEPREFIX/system.reg'"
check "installed command line runs" sh -c "wine '$dest/tolvex-pdf.exe' --version 2>/dev/null | grep -q '$VERSION'"
# The window from the installed path: still running after a few seconds.
# (The server must be gone first: a desktop that Wine started without a
# display would refuse the window.)
wineserver -w
xvfb-run -a wine "$dest/TolvexPdfTools.exe" >"$work/window.log" 2>&1 &
gui=$!
sleep 8
check "installed window starts" kill -0 "$gui" || cat "$work/window.log"
wineserver -k 2>/dev/null
wait "$gui" 2>/dev/null
wine_init
echo "user's own file" >"$dest/mine.txt"
wine "$dest/uninstall.exe" /S >/dev/null 2>&1
wineserver -w
sleep 2
wineserver -w
check "uninstalled the programs" test ! -e "$dest/TolvexPdfTools.exe" -a ! -e "$dest/uninstall.exe"
check "uninstall keeps the user's own file" test -f "$dest/mine.txt"
check "uninstall leaves nothing in %TEMP%" sh -c "! ls -d '$WINEPREFIX'/drive_c/users/*/Temp/~nsu* '$WINEPREFIX'/drive_c/users/*/AppData/Local/Temp/~nsu* 2>/dev/null | grep -q ."
check "Start-menu entry removed" test ! -e "$menu/Tolvex PDF工具.lnk"
check "发送到 entry removed" test ! -e "$sendto/Tolvex PDF工具.lnk"
wine_stop
rm -rf "$WINEPREFIX"
finish
