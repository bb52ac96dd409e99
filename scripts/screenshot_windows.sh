#!/usr/bin/env bash
# Takes docs/window-windows.png: TolvexPdfTools.exe under Wine inside its own
# Xvfb display, with a few of the samples added through the real open-file
# dialog. Chinese text needs a CJK face, which scripts/wine_cjk_fonts.sh gives
# the project's Wine prefix (never the user's own).
# With --batch it takes docs/window-windows-batch.png instead: the window in the
# middle of a batch (win32_batch_screenshot.exe, whose worker is held).
# Usage: scripts/screenshot_windows.sh [--batch] [BUILD_DIR] [OUTPUT_PNG]
# Optional, from the environment:
#   SHOT_DPI=192         the prefix's LogPixels for this run (put back after)
#   SHOT_SCREEN=WxH      the display and Wine desktop size (860x680)
#   SHOT_PLACEMENT=x,y,w,h  the window's remembered place and size
#   SHOT_PATHS="a b ..." files handed to the program on its command line,
#                        in place of the open-file dialog's samples
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BATCH=0
if [ "${1:-}" = "--batch" ]; then BATCH=1; shift; fi
BUILD="$(realpath "${1:-$ROOT/build/windows}")"
if [ "$BATCH" = 1 ]; then
  OUT="$(realpath -m "${2:-$ROOT/docs/window-windows-batch.png}")"
  EXE="$BUILD/bin/win32_batch_screenshot.exe"
else
  OUT="$(realpath -m "${2:-$ROOT/docs/window-windows.png}")"
  EXE="$BUILD/bin/TolvexPdfTools.exe"
fi
DRIVER="$BUILD/bin/win32_screenshot_driver.exe"
[ -f "$EXE" ] && [ -f "$DRIVER" ] || { echo "screenshot: build $BUILD first" >&2; exit 1; }

source "$ROOT/scripts/wine-env.sh"
"$ROOT/scripts/wine_cjk_fonts.sh"
SCREEN="${SHOT_SCREEN:-860x680}"
SETTINGS='HKCU\Software\Tolvex\PDF Tools'
DESKTOP='HKCU\Control Panel\Desktop'
if [ -n "${SHOT_PLACEMENT:-}" ]; then
  wine reg add "$SETTINGS" /v WindowPlacement /t REG_SZ /d "$SHOT_PLACEMENT" /f >/dev/null 2>&1
else
  wine reg delete "$SETTINGS" /v WindowPlacement /f >/dev/null 2>&1 || true
fi
if [ -n "${SHOT_DPI:-}" ]; then
  wine reg add "$DESKTOP" /v LogPixels /t REG_DWORD /d "$SHOT_DPI" /f >/dev/null 2>&1
fi
wineserver -w 2>/dev/null || true

# A display number nobody uses.
N=90
while [ -e "/tmp/.X$N-lock" ] || [ -e "/tmp/.X11-unix/X$N" ]; do N=$((N + 1)); done
Xvfb ":$N" -screen 0 "${SCREEN}x24" -nolisten tcp >/dev/null 2>&1 &
XVFB_PID=$!
APP_PID=""
cleanup() {
  [ -n "$APP_PID" ] && kill "$APP_PID" 2>/dev/null || true
  if [ -n "${SHOT_DPI:-}" ]; then
    wine reg delete "$DESKTOP" /v LogPixels /f >/dev/null 2>&1 || true
  fi
  wine_stop
  kill "$XVFB_PID" 2>/dev/null || true
  wait "$XVFB_PID" 2>/dev/null || true
}
trap cleanup EXIT
sleep 1
export DISPLAY=":$N"

# Wine's own desktop window draws the caption and frame of a Windows window.
cd "$ROOT/samples"
if [ -n "${SHOT_PATHS:-}" ]; then
  # shellcheck disable=SC2086  # the list is split into its paths on purpose
  wine explorer /desktop=tolvex,"$SCREEN" "$EXE" $SHOT_PATHS >/dev/null 2>&1 &
else
  wine explorer /desktop=tolvex,"$SCREEN" "$EXE" >/dev/null 2>&1 &
fi
APP_PID=$!
sleep 5  # the desktop and the window exist before the driver joins them
if [ "$BATCH" = 1 ] || [ -n "${SHOT_PATHS:-}" ]; then
  sleep 2
  mkdir -p "$(dirname "$OUT")"
  import -window root -display ":$N" "$OUT"
  echo "screenshot: wrote $OUT"
  exit 0
fi
MARKER="$BUILD/screenshot-filled"
rm -f "$MARKER"
# The launcher returns once the driver runs; the driver's marker says it is done.
wine explorer /desktop=tolvex,"$SCREEN" "$DRIVER" "$(winepath -w "$MARKER")" "01-照片.jpg" "02-logo.png" \
  "04-gradient.bmp" "06-说明.txt" "07-two-pages.pdf" >/dev/null 2>&1 || true
for _ in $(seq 1 120); do [ -f "$MARKER" ] && break; sleep 0.5; done
[ -f "$MARKER" ] || { echo "screenshot: could not fill the list" >&2; exit 1; }
rm -f "$MARKER"
sleep 2  # let the list repaint
mkdir -p "$(dirname "$OUT")"
import -window root -display ":$N" "$OUT"
echo "screenshot: wrote $OUT"
