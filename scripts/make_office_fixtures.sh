#!/usr/bin/env bash
# Makes the office fixtures of the LibreOffice backend tests: a UTF-8 text
# file and an RTF file written here, a flat OpenDocument presentation written
# and a two-sheet flat spreadsheet written here, .docx/.doc/.pptx/.ppt/.xlsx/.xls
# converted from them by soffice, and CSV files in UTF-8 and in GBK. Each carries
# a marker word the tests look for in the PDF. Usage: make_office_fixtures.sh [OUTDIR]
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
OUT="${1:-$ROOT/tests/data/office}"
mkdir -p "$OUT"
WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT

printf 'Tolvex plaintext marker\n中文文本测试第一行\nsecond line\n' >"$WORK/plain.txt"

# \uN? escapes carry the Chinese text in 7-bit RTF.
cat >"$WORK/rich.rtf" <<'RTF'
{\rtf1\ansi\deff0{\fonttbl{\f0 Liberation Serif;}}
\f0\fs24 Tolvex richtext marker \b bold\b0  and \i italic\i0 .\par
\u20013?\u25991?\par
}
RTF

# The Word fixtures come from the RTF's content with their own markers.
sed 's/richtext marker/docxformat marker/' "$WORK/rich.rtf" >"$WORK/wordx.rtf"
sed 's/richtext marker/docformat marker/' "$WORK/rich.rtf" >"$WORK/word97.rtf"

slides() {  # slides MARKER: a two-slide flat presentation
  cat <<FODP
<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0"
 xmlns:presentation="urn:oasis:names:tc:opendocument:xmlns:presentation:1.0"
 office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.presentation">
 <office:body><office:presentation>
  <draw:page draw:name="one">
   <draw:frame svg:x="2cm" svg:y="2cm" svg:width="20cm" svg:height="3cm">
    <draw:text-box><text:p>Tolvex $1 marker</text:p><text:p>幻灯片一</text:p></draw:text-box>
   </draw:frame>
  </draw:page>
  <draw:page draw:name="two">
   <draw:frame svg:x="2cm" svg:y="2cm" svg:width="20cm" svg:height="3cm">
    <draw:text-box><text:p>second slide</text:p></draw:text-box>
   </draw:frame>
  </draw:page>
 </office:presentation></office:body>
</office:document>
FODP
}
# Each sheet's marker stands alone in its row, so no neighbour cuts it off.
sheets() {  # sheets MARKER: a two-sheet flat spreadsheet
  cat <<FODS
<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.spreadsheet">
 <office:body><office:spreadsheet>
  <table:table table:name="第一页">
   <table:table-row><table:table-cell><text:p>Tolvex $1 marker</text:p></table:table-cell></table:table-row>
   <table:table-row><table:table-cell><text:p>销售额</text:p></table:table-cell></table:table-row>
  </table:table>
  <table:table table:name="Second">
   <table:table-row><table:table-cell><text:p>Tolvex secondsheet marker</text:p></table:table-cell></table:table-row>
  </table:table>
 </office:spreadsheet></office:body>
</office:document>
FODS
}
sheets xlsxformat >"$WORK/bookx.fods"
sheets xlsformat >"$WORK/book97.fods"
# A Word file with three headings (levels 1, 2, 1): its PDF has one bookmark each.
cat >"$WORK/headings.fodt" <<'FODT'
<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.text">
 <office:body><office:text>
  <text:h text:outline-level="1">Tolvex headings marker</text:h><text:p>第一章的正文。</text:p>
  <text:h text:outline-level="2">Section one</text:h><text:p>More text.</text:p>
  <text:h text:outline-level="1">Chapter two</text:h><text:p>The end.</text:p>
 </office:text></office:body>
</office:document>
FODT

slides pptxformat >"$WORK/slidesx.fodp"
slides pptformat >"$WORK/slides97.fodp"

run_soffice() {  # a throwaway profile, so a running LibreOffice is not involved
  soffice "-env:UserInstallation=file://$WORK/profile" --headless --norestore "$@" >/dev/null 2>&1
}
run_soffice --convert-to docx --outdir "$WORK" "$WORK/wordx.rtf"
run_soffice --convert-to doc --outdir "$WORK" "$WORK/word97.rtf"
run_soffice --convert-to docx --outdir "$WORK" "$WORK/headings.fodt"
run_soffice --convert-to pptx --outdir "$WORK" "$WORK/slidesx.fodp"
run_soffice --convert-to ppt --outdir "$WORK" "$WORK/slides97.fodp"
run_soffice --convert-to xlsx --outdir "$WORK" "$WORK/bookx.fods"
run_soffice --convert-to xls --outdir "$WORK" "$WORK/book97.fods"

cp "$WORK/plain.txt" "$OUT/plain.txt"
cp "$WORK/rich.rtf" "$OUT/rich.rtf"
cp "$WORK/wordx.docx" "$OUT/document.docx"
cp "$WORK/word97.doc" "$OUT/document.doc"
cp "$WORK/headings.docx" "$OUT/headings.docx"
cp "$WORK/slidesx.pptx" "$OUT/slides.pptx"
cp "$WORK/slides97.ppt" "$OUT/slides.ppt"
cp "$WORK/bookx.xlsx" "$OUT/book.xlsx"
cp "$WORK/book97.xls" "$OUT/book.xls"
printf 'Tolvex csvformat marker\n中文表格,12\n' >"$OUT/table.csv"
{ printf 'Tolvex gbkcsv marker\n'; printf '中文表格,12\n' | iconv -f UTF-8 -t GBK; } >"$OUT/table_gbk.csv"
# Files LibreOffice cannot open: a zip signature followed by nothing of a zip.
printf 'PK\003\004this is not a zip archive' >"$OUT/broken.docx"
printf 'PK\003\004this is not a zip archive' >"$OUT/broken.pptx"
ls -l "$OUT"
