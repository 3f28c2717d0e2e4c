#!/usr/bin/env python3
"""The part tree of messages as Python's email package (default policy) reads them.

mime_tree.py FILE...: for each file a line "== FILE", the headers
"Subject: ", "From: " and "To: " decoded, then one line per part, indented
two blanks per level: the content type, then " type=" (multipart), " charset="
(text), " cte=", " disposition=", " filename=", " cid=" where present, and
for a leaf either text="..." (a text part without a file name, decoded in its
charset, line ends as \\n, trailing line ends dropped, quotes and backslashes
escaped) or sha256=... of its decoded bytes.
"""
import email
import email.policy
import hashlib
import re
import sys


def escaped(text):
    return text.replace("\\", "\\\\").replace('"', '\\"').replace("\n", "\\n")


def line_of(part):
    fields = [part.get_content_type()]
    if part.is_multipart():
        if part.get_param("type"):
            fields.append("type=" + part.get_param("type").lower())
        return " ".join(fields)
    filename = part.get_filename() or ""
    text = part.get_content_maintype() == "text" and not filename
    if text and part.get_content_charset():
        fields.append("charset=" + part.get_content_charset())
    for name, value in (("cte", part.get("Content-Transfer-Encoding", "").strip().lower()),
                        ("disposition", part.get_content_disposition() or ""),
                        ("filename", filename),
                        ("cid", part.get("Content-ID", "").strip())):
        if value:
            fields.append(name + "=" + value)
    payload = part.get_payload(decode=True) or b""
    if text:
        body = payload.decode(part.get_content_charset() or "ascii")
        body = re.sub(r"\r\n|\r", "\n", body).rstrip("\n")
        fields.append('text="' + escaped(body) + '"')
    else:
        fields.append("sha256=" + hashlib.sha256(payload).hexdigest())
    return " ".join(fields)


def walk(part, depth, out):
    out.append("  " * depth + line_of(part))
    if part.is_multipart():
        for sub in part.get_payload():
            walk(sub, depth + 1, out)


def main(files):
    for name in files:
        with open(name, "rb") as f:
            message = email.message_from_bytes(f.read(), policy=email.policy.default)
        out = ["== " + name,
               "Subject: " + str(message.get("Subject", "")),
               "From: " + str(message.get("From", "")),
               "To: " + ", ".join(a.addr_spec for a in message["To"].addresses) if message["To"] else "To: "]
        walk(message, 0, out)
        if message.defects:
            out.append("defects: " + ", ".join(type(d).__name__ for d in message.defects))
        print("\n".join(out))


if __name__ == "__main__":
    main(sys.argv[1:])
