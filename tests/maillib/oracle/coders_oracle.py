#!/usr/bin/env python3
"""What Python's base64, quopri and binascii make of the files in a folder.

"coders_oracle.py FOLDER": for each N.in it writes
  N.b64       base64.b64encode
  N.b64lines  base64.encodebytes (lines of 76 characters)
  N.qp        quopri.encodestring, line ends as CR LF
  N.qpdec     quopri.decodestring of N.qp
  N.uu        binascii.b2a_uu of each 45 bytes, back-quote for 0, CR LF after each line
  N.uusp      the same with a space for 0
  N.crc       binascii.crc_hqx, in decimal
"coders_oracle.py --decode-qp FOLDER": each N.qp decoded by quopri into N.out.
"""
import base64
import binascii
import pathlib
import quopri
import sys


def uu_lines(data, backtick):
    out = b""
    for i in range(0, len(data), 45):
        out += binascii.b2a_uu(data[i:i + 45], backtick=backtick).rstrip(b"\n") + b"\r\n"
    return out


def main(folder):
    for path in sorted(pathlib.Path(folder).glob("*.in")):
        data = path.read_bytes()
        stem = path.with_suffix("")
        qp = quopri.encodestring(data).replace(b"\r\n", b"\n").replace(b"\n", b"\r\n")
        outputs = {
            ".b64": base64.b64encode(data),
            ".b64lines": base64.encodebytes(data),
            ".qp": qp,
            ".qpdec": quopri.decodestring(qp),
            ".uu": uu_lines(data, True),
            ".uusp": uu_lines(data, False),
            ".crc": str(binascii.crc_hqx(data, 0)).encode(),
        }
        for suffix, value in outputs.items():
            stem.with_suffix(suffix).write_bytes(value)


def decode_qp(folder):
    for path in sorted(pathlib.Path(folder).glob("*.qp")):
        path.with_suffix(".out").write_bytes(quopri.decodestring(path.read_bytes()))


if __name__ == "__main__":
    if sys.argv[1] == "--decode-qp":
        decode_qp(sys.argv[2])
    else:
        main(sys.argv[1])
