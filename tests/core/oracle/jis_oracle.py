#!/usr/bin/env python3
"""Shift_JIS and the JIS X 0208 code of the same character, as Python's codecs
see them: one line "<sjis hex> <jis hex>" per character.

Every double-byte Shift_JIS character of lead bytes 81-9F and E0-EF that
ISO-2022-JP can hold, then each half-width katakana (alone and with a following
voiced or semi-voiced mark) with the full-width character it stands for.
"""
import unicodedata

SPACING_MARKS = {"\u3099": "\u309b", "\u309a": "\u309c"}


def jis(text):
    try:
        encoded = text.encode("iso2022_jp")
    except UnicodeEncodeError:
        return None
    if encoded[:3] != b"\x1b$B" or encoded[-3:] != b"\x1b(B":
        return None
    return encoded[3:-3]


def main():
    for lead in list(range(0x81, 0xA0)) + list(range(0xE0, 0xF0)):
        for trail in list(range(0x40, 0x7F)) + list(range(0x80, 0xFD)):
            sjis = bytes([lead, trail])
            try:
                char = sjis.decode("shift_jis")
            except UnicodeDecodeError:
                continue
            code = jis(char)
            if code is not None and len(code) == 2:
                print(sjis.hex(), code.hex())
    for kana in range(0xA1, 0xE0):
        for mark in (b"", b"\xde", b"\xdf"):
            half = bytes([kana]) + mark
            full = unicodedata.normalize("NFKC", half.decode("cp932"))
            full = "".join(SPACING_MARKS.get(c, c) for c in full)
            code = jis(full)
            if code is not None:
                print(half.hex(), code.hex())


if __name__ == "__main__":
    main()
