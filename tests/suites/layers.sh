#!/usr/bin/env bash
# The layer check passes on the tree, and fails on each kind of wrong include
# planted in a copy of it.
set -uo pipefail
ROOT="$(cd "$(dirname "$0")/../.." && pwd)"
CHECK="$ROOT/scripts/check_layers.sh"
pass=0; fail=0
ok() { echo "ok: $1"; pass=$((pass + 1)); }
no() { echo "FAILED: $1"; fail=$((fail + 1)); }

if out=$("$CHECK" "$ROOT/src"); then ok "the tree"; else no "the tree"; echo "$out"; fi

work=$(mktemp -d); trap 'rm -rf "$work"' EXIT
# file | line planted at its top | what it shows
while IFS='|' read -r file planted what; do
  rm -rf "$work/src"; cp -r "$ROOT/src" "$work/src"
  { echo "$planted"; cat "$work/src/$file"; } >"$work/src/$file.new" && mv "$work/src/$file.new" "$work/src/$file"
  if out=$("$CHECK" "$work/src"); then no "$what: not caught"
  elif echo "$out" | grep -q "^$file:1:"; then ok "$what"
  else no "$what: reported elsewhere: $out"; fi
done <<'CASES'
pdf/read/lexer.cpp|#include "app/merge_phase.h"|engine includes app
pdf/merge/import.cpp|#include "gui/qt/window_main.h"|engine includes a window
pdf/read/parser.cpp|#include "pdf/merge/serializer.h"|reader includes the merger
base/path.cpp|#include "convert/convert_file.h"|base includes convert
ofd/ses_seal.cpp|#include "convert/convert_file.h"|ofd includes convert
pdf/merge/import.cpp|#include "ofd/ofd_fonts.h"|the merger includes ofd
ofd/sfnt_font.cpp|#include <hb.h>|ofd includes a library's header
base/path.cpp|#include "platform/fs.h"|base includes the file-system seam
base/format.cpp|#include "platform/interrupt.h"|base includes another seam
app/input_list.cpp|#include "cli/cli_options.h"|app includes the command line
app/merge_phase.cpp|#include "gui/win32/main_window.h"|app includes a window
convert/convert_file.cpp|#include "platform/win32/wide.h"|core includes a backend's file
pdf/read/document_load.cpp|#include <windows.h>|core includes windows.h
app/input_list.cpp|#include <QString>|core includes Qt
base/text.cpp|#include <unistd.h>|core includes a POSIX header
platform/posix/fs_read.cpp|#include "app/input_list.h"|a backend includes app
gui/qt/window_main.cpp|#include "cli/console.h"|one front end includes another
CASES

echo "$pass passed, $fail failed"
[ "$fail" -eq 0 ]
