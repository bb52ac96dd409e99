#!/usr/bin/env bash
# Regenerates the merge fixtures under tests/data/pdf/ that carry what users
# rely on beyond the pages themselves, written by hand so that each shape is
# exactly there:
#   toc_form.pdf  three pages; page 1 is a table of contents whose links use
#                 an explicit /Dest, a /GoTo action naming a destination of
#                 the /Names tree, and a /Dest naming one of the catalog's
#                 /Dests; page 2 holds a small form (a field "person" with the
#                 widgets "first" and "last" as kids); page 3 a last chapter.
#   layers.pdf    one page with two optional-content groups: "English" shown,
#                 "Deutsch" hidden by the default configuration.
# Needs python3 (and qpdf for the check). Output is deterministic.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
OUT="$ROOT/tests/data/pdf"
mkdir -p "$OUT"

PYTHONPATH="$ROOT/scripts" python3 - "$OUT" <<'PY'
import sys
from classic_pdf import classic_pdf
out_dir = sys.argv[1]

def write(name, objs):
    open("%s/%s" % (out_dir, name), "wb").write(classic_pdf(objs, b"/Root 1 0 R", b"%PDF-1.5\n%\xe2\xe3\xcf\xd3\n"))

def text(x, y, size, s):
    return b"BT /F1 %d Tf %d %d Td (%s) Tj ET" % (size, x, y, s)

# --- toc_form.pdf ---------------------------------------------------------
objs = {}
objs[1] = (b"<< /Type /Catalog /Pages 2 0 R /Names << /Dests 20 0 R >> /Dests << /ch2 [4 0 R /Fit] >> "
           b"/AcroForm 30 0 R >>")
objs[2] = b"<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R] /Count 3 /MediaBox [0 0 300 300] >>"
objs[6] = b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"
res = b"/Resources << /Font << /F1 6 0 R >> >>"
toc = b" ".join([text(20, 250, 18, b"Contents"),
                 text(30, 210, 12, b"Chapter 2 ........ 2"),
                 text(30, 180, 12, b"Chapter 3 ........ 3"),
                 text(30, 150, 12, b"The form ......... 2")])
objs[3] = b"<< /Type /Page /Parent 2 0 R %s /Contents 7 0 R /Annots [10 0 R 11 0 R 12 0 R] >>" % res
objs[7] = (b"", toc)
# Explicit destination, named destination of the name tree, named one of /Dests.
objs[10] = (b"<< /Type /Annot /Subtype /Link /Rect [30 205 200 222] /Border [0 0 0] /P 3 0 R "
            b"/Dest [4 0 R /XYZ 0 300 0] >>")
objs[11] = (b"<< /Type /Annot /Subtype /Link /Rect [30 175 200 192] /Border [0 0 0] /P 3 0 R "
            b"/A << /S /GoTo /D (chapter3) >> >>")
objs[12] = b"<< /Type /Annot /Subtype /Link /Rect [30 145 200 162] /Border [0 0 0] /P 3 0 R /Dest /ch2 >>"
objs[20] = b"<< /Kids [21 0 R] >>"
objs[21] = b"<< /Limits [(chapter3) (chapter3)] /Names [(chapter3) 22 0 R] >>"
objs[22] = b"<< /D [5 0 R /Fit] >>"
# Page 2: the form. Each widget carries its appearance, so renders agree
# whether or not a viewer regenerates them.
objs[4] = b"<< /Type /Page /Parent 2 0 R %s /Contents 8 0 R /Annots [32 0 R 33 0 R] >>" % res
objs[8] = (b"", text(20, 250, 18, b"Chapter 2: the form") + b" " + text(20, 215, 12, b"First") + b" " +
           text(20, 175, 12, b"Last"))
objs[30] = b"<< /Fields [31 0 R] /DR << /Font << /Helv 6 0 R >> >> /DA (/Helv 12 Tf 0 g) /NeedAppearances true >>"
objs[31] = b"<< /FT /Tx /T (person) /Kids [32 0 R 33 0 R] >>"
for n, (name, value, y, ap) in {32: (b"first", b"Ada", 210, 34), 33: (b"last", b"Lovelace", 170, 35)}.items():
    objs[n] = (b"<< /Type /Annot /Subtype /Widget /Parent 31 0 R /T (%s) /V (%s) /Rect [80 %d 250 %d] "
               b"/P 4 0 R /F 4 /DA (/Helv 12 Tf 0 g) /AP << /N %d 0 R >> >>" % (name, value, y, y + 20, ap))
    objs[ap] = (b"/Type /XObject /Subtype /Form /BBox [0 0 170 20] /Resources << /Font << /Helv 6 0 R >> >>",
                b"/Tx BMC BT /Helv 12 Tf 0 g 2 5 Td (%s) Tj ET EMC" % value)
objs[5] = b"<< /Type /Page /Parent 2 0 R %s /Contents 9 0 R >>" % res
objs[9] = (b"", text(20, 250, 18, b"Chapter 3"))
write("toc_form.pdf", objs)

# --- layers.pdf -----------------------------------------------------------
objs = {}
objs[1] = (b"<< /Type /Catalog /Pages 2 0 R /OCProperties << /OCGs [10 0 R 11 0 R] "
           b"/D << /Order [10 0 R 11 0 R] /ON [10 0 R] /OFF [11 0 R] /RBGroups [[10 0 R 11 0 R]] >> >> >>")
objs[2] = b"<< /Type /Pages /Kids [3 0 R] /Count 1 /MediaBox [0 0 300 200] >>"
objs[3] = (b"<< /Type /Page /Parent 2 0 R /Resources << /Font << /F1 6 0 R >> "
           b"/Properties << /en 10 0 R /de 11 0 R >> >> /Contents 4 0 R >>")
objs[4] = (b"", text(20, 160, 14, b"Flyer") +
           b" /OC /en BDC " + text(20, 100, 24, b"Welcome") + b" EMC" +
           b" /OC /de BDC " + text(20, 60, 24, b"Willkommen") + b" EMC")
objs[6] = b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"
objs[10] = b"<< /Type /OCG /Name (English) >>"
objs[11] = b"<< /Type /OCG /Name (Deutsch) >>"
write("layers.pdf", objs)
PY

for f in toc_form layers; do
  qpdf --check "$OUT/$f.pdf" >/dev/null 2>&1 || echo "warning: qpdf --check reports problems in $f.pdf" >&2
done
ls -l "$OUT/toc_form.pdf" "$OUT/layers.pdf"
