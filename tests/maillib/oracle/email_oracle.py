#!/usr/bin/env python3
"""The leaf parts of messages as Python's email package (compat32) sees them.

email_oracle.py FILE...: one line per file, "<file>\t<json>", the JSON a list
of leaves, each {"exact": sha256 of get_payload(decode=True), "lines": the
same of that payload cut into lines (CR LF, LF or CR), a last empty line
dropped, each line ended by CR LF}. A text leaf of the message model holds
lines only, so it is compared with "lines".

A message/delivery-status part is one leaf, as mime-dump counts it: compat32
holds its field blocks as messages of header lines without bodies, whose
decoded payloads are empty, so the leaf's content is those blocks written
back as they were read (each field "name: value" with its folding, the
blocks apart by an empty line).
"""
import email
import email.policy
import hashlib
import json
import re
import sys


def as_lines(payload):
    lines = re.split(rb"\r\n|\n|\r", payload)
    if lines and lines[-1] == b"":
        lines.pop()
    return b"".join(line + b"\r\n" for line in lines)


def field_blocks(part):
    blocks = []
    for block in part.get_payload():
        blocks.append("".join(f"{name}: {value}\n" for name, value in block.items()))
    return "\n".join(blocks).encode("utf-8", "surrogateescape")


def leaf_payloads(part):
    if part.get_content_type() == "message/delivery-status" and part.is_multipart():
        yield field_blocks(part)
    elif part.is_multipart():
        for sub in part.get_payload():
            yield from leaf_payloads(sub)
    else:
        payload = part.get_payload(decode=True)
        yield b"" if payload is None else payload


def leaves(message):
    return [{
        "exact": hashlib.sha256(payload).hexdigest(),
        "lines": hashlib.sha256(as_lines(payload)).hexdigest(),
    } for payload in leaf_payloads(message)]


def main(files):
    for name in files:
        with open(name, "rb") as f:
            message = email.message_from_bytes(f.read(), policy=email.policy.compat32)
        print(name + "\t" + json.dumps(leaves(message)))


if __name__ == "__main__":
    main(sys.argv[1:])
