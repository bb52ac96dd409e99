#!/usr/bin/env bash
# Regenerates the encrypted fixtures under tests/data/pdf/encrypted/ from one
# small two-page document (written here, unencrypted, as source.pdf): qpdf
# encrypts it with an empty user password and an owner password in every
# revision of the standard security handler it writes; a few more files are
# built by hand where no tool writes that shape (crypt filters of /Identity,
# another security handler). Needs python3 and qpdf. Output is deterministic
# (qpdf's --static-id and --static-aes-iv).
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
OUT="$ROOT/tests/data/pdf/encrypted"
WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT
mkdir -p "$OUT"
find "$OUT" -maxdepth 1 -name '*.pdf' -delete

# Two pages of text in compressed content streams, a text annotation whose
# /Contents string must come out readable, an XMP metadata stream and an
# /Info title: strings and streams both, reached from the pages and not.
PYTHONPATH="$ROOT/scripts" python3 - "$WORK/raw.pdf" <<'PY'
import sys, zlib
from classic_pdf import classic_pdf
objs = {}
objs[1] = b"<< /Type /Catalog /Pages 2 0 R /Metadata 10 0 R >>"
objs[2] = b"<< /Type /Pages /Kids [3 0 R 5 0 R] /Count 2 /MediaBox [0 0 300 200] >>"
objs[7] = b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"
objs[8] = b"<< /Type /Annot /Subtype /Text /Rect [20 150 40 170] /Contents (Note on page one) >>"
objs[9] = b"<< /Title (Encrypted fixture) >>"
xmp = b"<?xpacket begin='' id='W5M0MpCehiHzreSzNTczkc9d'?><x:xmpmeta xmlns:x='adobe:ns:meta/'/><?xpacket end='w'?>"
objs[10] = (b"/Type /Metadata /Subtype /XML", xmp)
for i, page in enumerate((3, 5)):
    text = b"BT /F1 28 Tf 30 90 Td (Page %d secret) Tj ET 0 0 1 rg 30 30 %d 20 re f" % (i + 1, 60 * (i + 1))
    data = zlib.compress(text, 9)
    annots = b" /Annots [8 0 R]" if i == 0 else b""
    objs[page] = (b"<< /Type /Page /Parent 2 0 R /Resources << /Font << /F1 7 0 R >> >> /Contents %d 0 R%s >>"
                  % (page + 1, annots))
    objs[page + 1] = (b"/Filter /FlateDecode", data)
open(sys.argv[1], "wb").write(classic_pdf(objs, b"/Root 1 0 R /Info 9 0 R"))
PY

Q=(qpdf --static-id --static-aes-iv)
"${Q[@]}" "$WORK/raw.pdf" "$OUT/source.pdf"
encrypt() {  # name user-password key-length "encryption options" ["other options"]
  local name="$1" user="$2" bits="$3"
  # shellcheck disable=SC2086  # the option lists are split on purpose
  "${Q[@]}" --allow-weak-crypto ${5:-} "$OUT/source.pdf" --encrypt "$user" owner "$bits" $4 -- "$OUT/$name.pdf"
}
encrypt rc4_40 "" 40 ""                                 # V 1, R 2
encrypt rc4_128 "" 128 "--use-aes=n"                    # V 2, R 3
encrypt rc4_128_v4 "" 128 "--use-aes=n --force-V4"      # V 4, R 4, crypt filter /V2
encrypt aes_128 "" 128 "--use-aes=y"                    # V 4, R 4, crypt filter /AESV2
encrypt aes_128_objstm "" 128 "--use-aes=y" "--object-streams=generate"
encrypt aes_128_clear_metadata "" 128 "--use-aes=y --cleartext-metadata"
encrypt aes_256_r5 "" 256 "--force-R5"                  # V 5, R 5
encrypt aes_256 "" 256 ""                               # V 5, R 6
encrypt aes_256_objstm "" 256 "" "--object-streams=generate"
encrypt user_password "secret" 256 ""
encrypt user_password_rc4 "secret" 128 "--use-aes=n"
# Files that need a password to open: user "user-pw", owner "owner-pw" in
# each revision; Chinese passwords (user "用户密码", owner "所有者") on R6 and on
# R4, where they are stored as their UTF-8 bytes.
locked() {  # name user owner key-length "encryption options"
  # shellcheck disable=SC2086
  "${Q[@]}" --allow-weak-crypto --password-mode=bytes "$OUT/source.pdf" --encrypt "$2" "$3" "$4" $5 -- "$OUT/$1.pdf"
}
locked locked_rc4_40 user-pw owner-pw 40 ""
locked locked_rc4_128 user-pw owner-pw 128 "--use-aes=n"
locked locked_aes_128 user-pw owner-pw 128 "--use-aes=y"
locked locked_aes_256_r5 user-pw owner-pw 256 "--force-R5"
locked locked_aes_256 user-pw owner-pw 256 ""
locked locked_aes_256_cjk 用户密码 所有者 256 ""
locked locked_aes_128_cjk 用户密码 所有者 128 "--use-aes=y"

# Hand-made shapes, each an incremental update appended to a file above.
python3 - "$OUT" <<'PY'
import re, sys, zlib
out = sys.argv[1]
def read(name):
    return open("%s/%s.pdf" % (out, name), "rb").read()
def trailer(data):
    return data[data.rindex(b"trailer"):data.rindex(b"startxref")]
def append(data, objects, trailer_entries):
    """Appends `objects` (number -> body) and a classic section whose
    trailer holds `trailer_entries` plus /Size and /Prev."""
    data = bytearray(data)
    prev = int(re.findall(rb"startxref\s+(\d+)", bytes(data))[-1])
    size = int(re.search(rb"/Size (\d+)", trailer(bytes(data))).group(1))
    offsets = {}
    for n, body in sorted(objects.items()):
        offsets[n] = len(data)
        data += b"%d 0 obj\n%s\nendobj\n" % (n, body)
    size = max([size] + [n + 1 for n in objects])
    xref = len(data)
    data += b"xref\n"
    for n in sorted(offsets):
        data += b"%d 1\n%010d 00000 n \n" % (n, offsets[n])
    data += b"trailer\n<< /Size %d /Prev %d %s >>\nstartxref\n%d\n%%%%EOF\n" % (size, prev, trailer_entries, xref)
    return bytes(data)
def write(name, data):
    open("%s/%s.pdf" % (out, name), "wb").write(data)

aes = read("aes_128")
t = trailer(aes)
root = re.search(rb"/Root \d+ 0 R", t).group(0)
ident = re.search(rb"/ID \[[^\]]*\]", t).group(0)
enc_num = int(re.search(rb"/Encrypt (\d+) 0 R", t).group(1))
enc_body = re.search(rb"\n%d 0 obj\n(.*?)\nendobj" % enc_num, aes, re.S).group(1)

# The same password entries, but strings and streams under the crypt filter
# /Identity: the whole file is the source in clear text, and the key check
# still has to pass for it to open.
source = read("source")
src_t = trailer(source)
identity = enc_body.replace(b"/StmF /StdCF", b"/StmF /Identity").replace(b"/StrF /StdCF", b"/StrF /Identity")
assert identity != enc_body
src_root = re.search(rb"/Root \d+ 0 R", src_t).group(0)
src_size = int(re.search(rb"/Size (\d+)", src_t).group(1))
write("aes_128_identity", append(source, {src_size: identity},
                                 b"%s /Encrypt %d 0 R %s" % (src_root, src_size, ident)))

# AES-128 file whose second page's content is replaced by a clear-text stream
# that names the crypt filter /Identity itself: only that stream stays as is.
page2 = re.search(rb"/Kids \[ ?\d+ 0 R (\d+) 0 R ?\]", aes)
if page2 is None:
    sys.exit("no second page in aes_128")
page2_body = re.search(rb"\n%s 0 obj\n(.*?)\nendobj" % page2.group(1), aes, re.S).group(1)
contents = int(re.search(rb"/Contents (\d+) 0 R", page2_body).group(1))
text = zlib.compress(b"BT /F1 28 Tf 30 90 Td (Page 2 secret) Tj ET 0 0 1 rg 30 30 120 20 re f", 9)
stream = (b"<< /Length %d /Filter [/Crypt /FlateDecode] /DecodeParms [<< /Name /Identity >> null] >>\nstream\n"
          % len(text)) + text + b"\nendstream"
write("aes_128_crypt_filter_identity",
      append(aes, {contents: stream}, b"%s /Encrypt %d 0 R %s" % (root, enc_num, ident)))

# Another security handler (public-key): refused whatever its contents.
pubsec = (b"<< /Filter /Adobe.PubSec /SubFilter /adbe.pkcs7.s5 /V 4 /R 4 /Length 128 "
          b"/CF << /DefaultCryptFilter << /CFM /AESV2 /Recipients [<3082>] >> >> "
          b"/StmF /DefaultCryptFilter /StrF /DefaultCryptFilter >>")
write("public_key", append(source, {src_size: pubsec}, b"%s /Encrypt %d 0 R %s" % (src_root, src_size, ident)))
PY

for f in "$OUT"/*.pdf; do
  case "$f" in
    */public_key.pdf|*/user_password*.pdf|*/locked_*.pdf) ;;
    *) qpdf --check "$f" >/dev/null 2>&1 || echo "warning: qpdf --check reports problems in $f" >&2 ;;
  esac
done
ls -l "$OUT"
