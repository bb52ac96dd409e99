#!/usr/bin/env python3
"""Writes electronic-seal signatures (the DER behind an OFD signature's
SignedValue.dat) for test fixtures: the first structure version or version 4,
holding a given seal picture. Certificates, hashes and signature values are
fixed filler bytes: nothing here can be verified, which the converter never
tries.

As a module: write_ses(version, picture_type, picture, width_mm, height_mm,
name) -> bytes.  As a program:
  ses_writer.py --version 4 --type png --picture seal.png --width 40 --height 40 -o SignedValue.dat
"""
import argparse
import sys


def _length(n):
    if n < 0x80:
        return bytes([n])
    body = n.to_bytes((n.bit_length() + 7) // 8, "big")
    return bytes([0x80 | len(body)]) + body


def tlv(tag, content):
    return bytes([tag]) + _length(len(content)) + content


def seq(*items):
    return tlv(0x30, b"".join(items))


def integer(value):
    body = value.to_bytes(max(1, (value.bit_length() + 8) // 8), "big", signed=True)
    return tlv(0x02, body)


def ia5(text):
    return tlv(0x16, text.encode("ascii"))


def utf8(text):
    return tlv(0x0C, text.encode("utf-8"))


def octets(data):
    return tlv(0x04, data)


def bits(data):
    return tlv(0x03, b"\x00" + data)


def oid(dotted):
    parts = [int(p) for p in dotted.split(".")]
    body = bytes([parts[0] * 40 + parts[1]])
    for p in parts[2:]:
        chunk = [p & 0x7F]
        p >>= 7
        while p:
            chunk.insert(0, 0x80 | (p & 0x7F))
            p >>= 7
        body += bytes(chunk)
    return tlv(0x06, body)


def utc_time(text):         # YYMMDDhhmmssZ
    return tlv(0x17, text.encode("ascii"))


def generalized_time(text):  # YYYYMMDDhhmmssZ
    return tlv(0x18, text.encode("ascii"))


SM2_SM3 = "1.2.156.10197.1.501"
FILLER_CERT = bytes(range(48))
FILLER_SIGNATURE = bytes((i * 7) & 0xFF for i in range(64))
FILLER_HASH = bytes((i * 13) & 0xFF for i in range(32))


def write_seal(version, picture_type, picture, width_mm=40, height_mm=40, name="测试专用章"):
    """The DER of the seal alone (SESeal), as a separate seal file holds it."""
    return _seal(version, picture_type, picture, width_mm, height_mm, name)


def write_ses(version, picture_type, picture, width_mm=40, height_mm=40, name="测试专用章"):
    """The DER of a whole signature of `version` 1 or 4 with the picture."""
    eseal = _seal(version, picture_type, picture, width_mm, height_mm, name)
    if version == 1:
        to_sign = seq(integer(1), eseal, bits(b"20260102120000Z"), bits(FILLER_HASH), ia5("/Doc_0/Signs/Sign_0"),
                      octets(FILLER_CERT), oid(SM2_SM3))
        return seq(to_sign, bits(FILLER_SIGNATURE))
    to_sign = seq(integer(4), eseal, generalized_time("20260102120000Z"), bits(FILLER_HASH),
                  ia5("/Doc_0/Signs/Sign_0"))
    return seq(to_sign, octets(FILLER_CERT), oid(SM2_SM3), bits(FILLER_SIGNATURE))


def _seal(version, picture_type, picture, width_mm, height_mm, name):
    picture_info = seq(ia5(picture_type), octets(picture), integer(width_mm), integer(height_mm))
    header = seq(ia5("ES"), integer(version), ia5("TOLVEXTEST"))
    if version == 1:
        prop = seq(integer(1), utf8(name), seq(octets(FILLER_CERT)),
                   utc_time("260101000000Z"), utc_time("260101000000Z"), utc_time("361231000000Z"))
        seal_info = seq(header, ia5("1100000000001"), prop, picture_info)
        sign_info = seq(octets(FILLER_CERT), oid(SM2_SM3), bits(FILLER_SIGNATURE))
        return seq(seal_info, sign_info)
    if version == 4:
        prop = seq(integer(1), utf8(name), integer(1), seq(octets(FILLER_CERT)),
                   generalized_time("20260101000000Z"), generalized_time("20260101000000Z"),
                   generalized_time("20361231000000Z"))
        seal_info = seq(header, ia5("1100000000001"), prop, picture_info)
        return seq(seal_info, octets(FILLER_CERT), oid(SM2_SM3), bits(FILLER_SIGNATURE))
    raise ValueError("version must be 1 or 4")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--version", type=int, choices=(1, 4), default=4)
    parser.add_argument("--type", default="png", help="the picture's type string: png, jpg, gif, ofd")
    parser.add_argument("--picture", required=True, help="the picture's file")
    parser.add_argument("--width", type=int, default=40, help="millimetres")
    parser.add_argument("--height", type=int, default=40, help="millimetres")
    parser.add_argument("--name", default="测试专用章")
    parser.add_argument("-o", "--output", required=True)
    args = parser.parse_args()
    with open(args.picture, "rb") as f:
        picture = f.read()
    with open(args.output, "wb") as f:
        f.write(write_ses(args.version, args.type, picture, args.width, args.height, args.name))
    return 0


if __name__ == "__main__":
    sys.exit(main())
