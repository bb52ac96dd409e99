#!/usr/bin/env bash
# Checks that every #include under src/ points down the layer order:
#   gui/, cli/  ->  app  ->  convert  ->  ofd  ->  pdf/merge -> pdf/read -> pdf/log  ->  base
# Every layer above base may include the platform seams (platform/*.h); base
# includes none, so that it holds only pure helpers. A backend's own files
# (platform/<backend>/...) and the operating system's or Qt's headers may be
# included only by the backends themselves and by the front ends; a backend
# includes nothing above base. The two front ends do not include each other.
#
# Usage: scripts/check_layers.sh [SRC_DIR]   (default: src/ beside this script)
# Prints each offending line as FILE:LINE: message and exits 1 when there is one.
set -uo pipefail
SRC="${1:-$(cd "$(dirname "$0")/.." && pwd)/src}"
cd "$SRC" || exit 2

# rank LAYER: the height of a project folder in the order above; empty for a
# folder that is not a layer.
rank() {
  case "$1" in
    base/*) echo 1 ;;
    pdf/log/*) echo 2 ;;
    pdf/read/*) echo 3 ;;
    pdf/merge/*) echo 4 ;;
    ofd/*) echo 5 ;;
    convert/*) echo 6 ;;
    app/*) echo 7 ;;
    cli/*|gui/*) echo 8 ;;
    *) echo "" ;;
  esac
}

# The headers of the C and C++ standard libraries (and zlib, which the engine
# uses on both platforms) are portable; anything else in <> is a platform's.
portable_system_header() {
  case "$1" in
    zlib.h) return 0 ;;
    */*) return 1 ;;
    [a-z]*.h)
      case "$1" in
        assert.h|ctype.h|errno.h|float.h|inttypes.h|limits.h|math.h|setjmp.h|signal.h|\
stdarg.h|stddef.h|stdint.h|stdio.h|stdlib.h|string.h|time.h|wchar.h|wctype.h) return 0 ;;
        *) return 1 ;;
      esac ;;
    [a-z]*) return 0 ;;   # <vector>, <cstdint>, <string_view>, ...
    *) return 1 ;;        # <QWidget>, <Windows.h>, ...
  esac
}

# front_end FILE: cli, gui/qt or gui/win32.
front_end() {
  case "$1" in
    gui/*) local rest="${1#gui/}"; echo "gui/${rest%%/*}" ;;
    *) echo "${1%%/*}" ;;
  esac
}

bad=0
report() { echo "$1: $2"; bad=1; }

while IFS= read -r file; do
  from_rank=$(rank "$file")
  case "$file" in
    platform/*/*) from_kind=backend ;;
    platform/*) from_kind=seam ;;
    gui/*|cli/*) from_kind=front ;;
    *) from_kind=core ;;
  esac
  while IFS=: read -r line text; do
    if [[ "$text" =~ \#[[:space:]]*include[[:space:]]*\"([^\"]+)\" ]]; then
      target="${BASH_REMATCH[1]}"
      case "$target" in
        platform/*/*)
          case "$from_kind" in
            core|seam) report "$file:$line" "a core layer includes a backend's file \"$target\"" ;;
          esac
          continue ;;
        platform/*)
          [ "$from_rank" = 1 ] && report "$file:$line" "base includes the seam \"$target\""
          continue ;;
      esac
      to_rank=$(rank "$target")
      [ -n "$to_rank" ] || continue   # a file of its own folder or a generated one
      if [ "$from_kind" = backend ] || [ "$from_kind" = seam ]; then
        [ "$to_rank" -le 1 ] || report "$file:$line" "a platform file includes \"$target\" above base"
        continue
      fi
      if [ "$to_rank" -gt "$from_rank" ]; then
        report "$file:$line" "includes \"$target\" of a layer above it"
      elif [ "$from_rank" -eq 8 ] && [ "$to_rank" -eq 8 ] && [ "$(front_end "$file")" != "$(front_end "$target")" ]; then
        report "$file:$line" "one front end includes the other's \"$target\""
      fi
    elif [[ "$text" =~ \#[[:space:]]*include[[:space:]]*\<([^\>]+)\> ]]; then
      target="${BASH_REMATCH[1]}"
      if [ "$from_kind" = core ] || [ "$from_kind" = seam ]; then
        portable_system_header "$target" || report "$file:$line" "a core file includes the platform header <$target>"
      fi
    fi
  done < <(grep -n '^[[:space:]]*#[[:space:]]*include' "$file")
done < <(find . -name '*.h' -o -name '*.cpp' | sed 's#^\./##' | sort)

if [ "$bad" -eq 0 ]; then echo "layers: every include points down"; fi
exit "$bad"
