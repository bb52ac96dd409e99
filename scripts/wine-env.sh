# Sourced by the scripts: a private Wine prefix under build/ that never asks
# for downloads and never starts a debugger.
TOLVEX_ROOT="${TOLVEX_ROOT:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}"
export WINEPREFIX="$TOLVEX_ROOT/build/wineprefix"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
export WINEARCH=win64

# An unhandled exception in a program of the prefix ends that process at once
# with the exception's status, after Wine's one line about the fault. Left to
# its default, Wine starts `winedbg --auto` on the crashed process, and under
# a test that debugger was seen to wait with no end.
wine_no_debugger() {
  local key='HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug'
  local key32='HKLM\Software\Wow6432Node\Microsoft\Windows NT\CurrentVersion\AeDebug'
  grep -q '^"Debugger"="winedbg' "$WINEPREFIX/system.reg" 2>/dev/null || return 0
  wine reg add "$key" /v Debugger /t REG_SZ /d "" /f >/dev/null 2>&1
  wine reg add "$key32" /v Debugger /t REG_SZ /d "" /f >/dev/null 2>&1
  wineserver -w 2>/dev/null || true
}

# The stand-in Office of the COM tests registers itself as Word, Excel and PowerPoint
# for the time of a test; a test ended at its limit leaves that behind, and
# every later run would find an "Office" the prefix does not have.
wine_forget_stand_in_office() {
  grep -q 'stand_in_office' "$WINEPREFIX/system.reg" 2>/dev/null || return 0
  local key
  for key in 'Word.Application' 'PowerPoint.Application' 'Excel.Application' \
             'CLSID\{3E0C6D1A-7B2F-4C55-9A61-0D4B8E27F513}' 'CLSID\{9A47E2B0-31C8-4D0E-8F6A-5C2B7D19E604}' \
             'CLSID\{5B2E8C47-90A1-4F3D-B6E2-7C1D04A9E3F8}'; do
    wine reg delete "HKCR\\$key" /f >/dev/null 2>&1
  done
  wineserver -w 2>/dev/null || true
}

# Makes the prefix when it is missing. (The wineserver puts itself in a
# session of its own: a suite ended at its time limit takes its own process
# group down, never the server the others share.)
wine_init() {
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    mkdir -p "$WINEPREFIX"
    wineboot --init >/dev/null 2>&1 || true
    wineserver -w 2>/dev/null || true
  fi
  wine_no_debugger
  wine_forget_stand_in_office
}

wine_stop() {
  wineserver -k 2>/dev/null || true
}
