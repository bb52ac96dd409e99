#!/usr/bin/env bash
# Regenerates the reader's committed fixtures under tests/data/pdf/ from a
# small plain document: real tool output for object streams, predicted
# cross-reference streams, linearization and a hybrid-reference file.
# Needs python3, qpdf and mutool. Run from anywhere; output is deterministic.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
OUT="$ROOT/tests/data/pdf"
WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT
mkdir -p "$OUT"

# A three-page document with classic cross-reference data, written by hand.
PYTHONPATH="$ROOT/scripts" python3 - "$WORK/plain.pdf" <<'PY'
import sys
from classic_pdf import classic_pdf
objs = {}
objs[1] = b"<< /Type /Catalog /Pages 2 0 R >>"
objs[2] = b"<< /Type /Pages /Kids [3 0 R 5 0 R 7 0 R] /Count 3 >>"
objs[9] = b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"
for i, page in enumerate((3, 5, 7)):
    content = b"BT /F1 24 Tf 72 700 Td (Page %d) Tj ET" % (i + 1)
    objs[page] = (b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] "
                  b"/Resources << /Font << /F1 9 0 R >> >> /Contents %d 0 R >>" % (page + 1))
    objs[page + 1] = (b"", content)
open(sys.argv[1], "wb").write(classic_pdf(objs, b"/Root 1 0 R"))
PY

cp "$WORK/plain.pdf" "$OUT/plain.pdf"
# Object streams and a cross-reference stream with the PNG Up predictor.
qpdf --deterministic-id --object-streams=generate "$WORK/plain.pdf" "$OUT/objstm.pdf"
# Linearized: a first-page section whose Prev leads to the main one.
qpdf --deterministic-id --linearize "$WORK/plain.pdf" "$OUT/linearized.pdf"
# Written again by another tool, with its own compressed cross-reference.
mutool clean -z -gg "$WORK/plain.pdf" "$OUT/mutool_clean.pdf"

# Hybrid reference: the classic table lists only the objects outside object
# streams; the others are reachable only through the XRefStm stream, which
# this reader does not follow.
python3 - "$OUT/objstm.pdf" "$OUT/hybrid.pdf" <<'PY'
import re, sys, zlib
src = open(sys.argv[1], "rb").read()
# Reuse qpdf's object stream (and everything outside it) as is.
objs = {}
for m in re.finditer(rb"(\d+) 0 obj\n", src):
    n = int(m.group(1))
    end = src.index(b"endobj", m.end())
    objs[n] = src[m.end():end].rstrip(b"\n")
xref_num = None
for n, body in objs.items():
    if b"/Type /XRef" in body:
        xref_num = n
stream_nums = [n for n, b in objs.items() if b"/Type /ObjStm" in b]
assert xref_num and stream_nums
# Objects inside object streams: read the stream headers.
inside = {}
for s in stream_nums:
    body = objs[s]
    d = body[:body.index(b"stream")]
    data = body[body.index(b"stream") + 7:]
    length = int(re.search(rb"/Length (\d+)", d).group(1))
    raw = zlib.decompress(data[:length])
    first = int(re.search(rb"/First (\d+)", d).group(1))
    nums = raw[:first].split()
    for i in range(0, len(nums), 2):
        inside[int(nums[i])] = (s, i // 2)
del objs[xref_num]
out = bytearray(b"%PDF-1.5\n%\xe2\xe3\xcf\xd3\n")
offsets = {}
for n in sorted(objs):
    offsets[n] = len(out)
    out += b"%d 0 obj\n%s\nendobj\n" % (n, objs[n])
size = max(list(objs) + list(inside)) + 2
stm_num = size - 1
rows = b""
for n, (s, i) in sorted(inside.items()):
    rows += bytes([2]) + s.to_bytes(2, "big") + bytes([i])
index = b" ".join(b"%d 1" % n for n in sorted(inside))
data = zlib.compress(rows)
offsets[stm_num] = len(out)
out += (b"%d 0 obj\n<< /Type /XRef /Size %d /W [1 2 1] /Index [%s] /Filter /FlateDecode /Length %d >>\nstream\n"
        % (stm_num, size, index, len(data))) + data + b"\nendstream\nendobj\n"
xref = len(out)
out += b"xref\n0 %d\n0000000000 65535 f \n" % size
for n in range(1, size):
    out += b"%010d 00000 n \n" % offsets[n] if n in offsets else b"0000000000 65535 f \n"
root = re.search(rb"/Root (\d+) 0 R", src).group(1)
out += b"trailer\n<< /Size %d /Root %s 0 R /XRefStm %d >>\nstartxref\n%d\n%%%%EOF\n" % (size, root, offsets[stm_num], xref)
open(sys.argv[2], "wb").write(out)
PY

for f in "$OUT"/*.pdf; do qpdf --check "$f" >/dev/null 2>&1 || echo "warning: qpdf --check reports problems in $f" >&2; done
ls -l "$OUT"

# Seed corpus of the reader fuzzer: the fixtures and damaged variants of them.
# (Files named found-* are inputs kept from fuzzing runs; they stay.)
CORPUS="$ROOT/fuzz/corpus/reader"
mkdir -p "$CORPUS"
find "$CORPUS" -maxdepth 1 -type f ! -name 'found-*' -delete
python3 - "$OUT" "$CORPUS" <<'PY'
import os, re, sys, zlib
src, dst = sys.argv[1], sys.argv[2]
files = {f[:-4]: open(os.path.join(src, f), "rb").read() for f in sorted(os.listdir(src)) if f.endswith(".pdf")}
def put(name, data):
    open(os.path.join(dst, name), "wb").write(data)
for name, data in files.items():
    put(name, data)
    # Cross-reference offsets all wrong: startxref points into the header.
    put(name + "-badstartxref", re.sub(rb"startxref\s+\d+", b"startxref\n3", data))
    # Cut in half: no startxref, objects truncated.
    put(name + "-truncated", data[: len(data) // 2])
    # Every object shifted by a few bytes of junk after the header.
    put(name + "-shifted", data[:15] + b"% junk\n" + data[15:])
# Encrypted files as they come: the decryption paths get mutated too.
enc = os.path.join(src, "encrypted")
for f in sorted(os.listdir(enc)):
    if f.endswith(".pdf"):
        put("encrypted-" + f[:-4], open(os.path.join(enc, f), "rb").read())
plain = files["plain"]
put("plain-encrypt", plain.replace(b"/Root 1 0 R", b"/Root 1 0 R /Encrypt null"))
put("plain-prevloop", plain.replace(b"/Root 1 0 R", b"/Root 1 0 R /Prev %d" % plain.rindex(b"xref")))
put("plain-nolength", re.sub(rb"/Length \d+", b"/Length 99999", plain))
put("plain-nested", plain.replace(b"/Type /Catalog", b"/Type /Catalog /X " + b"[" * 300 + b"]" * 300))
put("plain-strings", b"%PDF-1.4\n1 0 obj (a\\101\\\n(b)c\nendobj\n2 0 obj <4A4G>\nendobj\nstartxref\n0\n")
put("objstm-selfcontainer", b"%PDF-1.5\n1 0 obj\n<< /Type /ObjStm /N 1 /First 4 /Length 1 0 R >>\nstream\n1 0 1\nendstream\nendobj\nstartxref 0\n")
PY
ls "$CORPUS" | wc -l
