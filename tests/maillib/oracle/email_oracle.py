#!/usr/bin/env python3
"""The leaf parts of messages as Python's email package (compat32) sees them.

email_oracle.py FILE...: one line per file, "<file>\t<json>", the JSON a list
of leaves, each {"exact": sha256 of get_payload(decode=True), "lines": the
same of that payload cut into lines (CR LF, LF or CR), a last empty line
dropped, each line ended by CR LF}. A text leaf of the message model holds
lines only, so it is compared with "lines".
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


def leaves(message):
    out = []
    for part in message.walk():
        if part.is_multipart():
            continue
        payload = part.get_payload(decode=True)
        if payload is None:
            payload = b""
        out.append({
            "exact": hashlib.sha256(payload).hexdigest(),
            "lines": hashlib.sha256(as_lines(payload)).hexdigest(),
        })
    return out


def main(files):
    for name in files:
        with open(name, "rb") as f:
            message = email.message_from_bytes(f.read(), policy=email.policy.compat32)
        print(name + "\t" + json.dumps(leaves(message)))


if __name__ == "__main__":
    main(sys.argv[1:])
