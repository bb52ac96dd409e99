#!/usr/bin/env python3
"""Writes a one-page PDF signed with a throw-away certificate.

usage: signed_pdf_fixture.py OUT.pdf

The page is 210 x 140 mm with a black bar near its top; its signature field's
widget sits at [400 40 520 160] and its appearance is a red square (the seal)
drawn from a 60 x 60 form scaled into that rectangle. The signature is a
detached CMS over the byte range, as signing tools write it, so a verifier
reports it valid (the certificate itself is trusted by nobody).
"""
import datetime
import sys

from cryptography import x509
from cryptography.hazmat.primitives import hashes, serialization
from cryptography.hazmat.primitives.asymmetric import rsa
from cryptography.hazmat.primitives.serialization import pkcs7
from cryptography.x509.oid import NameOID

CONTENTS_BYTES = 8192  # room for the CMS blob, written as hex


def throw_away_signer():
    key = rsa.generate_private_key(public_exponent=65537, key_size=2048)
    name = x509.Name([x509.NameAttribute(NameOID.COMMON_NAME, "Test Seal")])
    now = datetime.datetime(2026, 1, 1)
    cert = (x509.CertificateBuilder().subject_name(name).issuer_name(name).public_key(key.public_key())
            .serial_number(1).not_valid_before(now).not_valid_after(now + datetime.timedelta(days=36500))
            .sign(key, hashes.SHA256()))
    return key, cert


def build():
    seal = b"1 0 0 rg 5 5 50 50 re f"
    page = b"0 0 0 rg 50 330 300 20 re f"
    placeholder = b"/ByteRange [0 0000000000 0000000000 0000000000]"
    objects = [
        b"<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [5 0 R] /SigFlags 3 >> >>",
        b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595.28 396.85] /Contents 4 0 R /Resources << >> "
        b"/Annots [5 0 R] >>",
        b"<< /Length %d >>\nstream\n%s\nendstream" % (len(page), page),
        b"<< /Type /Annot /Subtype /Widget /FT /Sig /T (Seal) /F 4 /Rect [400 40 520 160] /P 3 0 R "
        b"/V 7 0 R /AP << /N 6 0 R >> >>",
        b"<< /Type /XObject /Subtype /Form /BBox [0 0 60 60] /Resources << >> /Length %d >>\nstream\n%s\nendstream"
        % (len(seal), seal),
        b"<< /Type /Sig /Filter /Adobe.PPKLite /SubFilter /adbe.pkcs7.detached " + placeholder +
        b" /Contents <" + b"0" * (2 * CONTENTS_BYTES) + b"> /M (D:20260101000000Z) >>",
    ]
    out = bytearray(b"%PDF-1.7\n%\xe2\xe3\xcf\xd3\n")
    offsets = []
    for number, body in enumerate(objects, 1):
        offsets.append(len(out))
        out += b"%d 0 obj\n%s\nendobj\n" % (number, body)
    xref = len(out)
    out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1)
    for offset in offsets:
        out += b"%010d 00000 n \n" % offset
    out += b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(objects) + 1, xref)
    return out


def sign(pdf):
    start = pdf.index(b"/Contents <", pdf.index(b"/Type /Sig")) + len(b"/Contents ")
    end = pdf.index(b">", start) + 1
    ranges = b"/ByteRange [0 %010d %010d %010d]" % (start, end, len(pdf) - end)
    at = pdf.index(b"/ByteRange [")
    pdf[at:at + len(ranges)] = ranges
    key, cert = throw_away_signer()
    signed = bytes(pdf[:start]) + bytes(pdf[end:])
    blob = (pkcs7.PKCS7SignatureBuilder().set_data(signed).add_signer(cert, key, hashes.SHA256())
            .sign(serialization.Encoding.DER, [pkcs7.PKCS7Options.DetachedSignature, pkcs7.PKCS7Options.Binary]))
    hexed = blob.hex().encode()
    assert len(hexed) <= 2 * CONTENTS_BYTES
    pdf[start + 1:start + 1 + len(hexed)] = hexed
    return pdf


if __name__ == "__main__":
    with open(sys.argv[1], "wb") as f:
        f.write(sign(build()))
