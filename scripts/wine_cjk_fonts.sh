#!/usr/bin/env bash
# Gives the project's Wine prefix (build/wineprefix, never the user's own)
# legible Chinese: "Microsoft YaHei UI" and "微软雅黑", the window's faces,
# become Noto Sans CJK SC from fonts-noto-cjk, and Wine's own UI face (window
# captions, dialogs) falls back to it for the glyphs it lacks.
# Run after wine_init; safe to run again.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
source "$ROOT/scripts/wine-env.sh"
wine_init
for face in "Microsoft YaHei UI" "微软雅黑"; do
  wine reg add 'HKCU\Software\Wine\Fonts\Replacements' /v "$face" /t REG_SZ /d "Noto Sans CJK SC" /f >/dev/null 2>&1
done
wine reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontLink\SystemLink' /v Tahoma \
  /t REG_MULTI_SZ /d "NotoSansCJK-Regular.ttc,Noto Sans CJK SC" /f >/dev/null 2>&1
wineserver -w 2>/dev/null || true
