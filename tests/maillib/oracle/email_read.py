#!/usr/bin/env python3
"""How Python's email package (default policy) reads messages written by us.

email_read.py FILE...: one line per file, "<file>\t<json>": the decoded
subject, from and to, and the leaves, each {"type", "filename" (decoded),
"sha256" of get_payload(decode=True)}.
"""
import email
import email.policy
import hashlib
import json
import sys


def main(files):
    for name in files:
        with open(name, "rb") as f:
            message = email.message_from_bytes(f.read(), policy=email.policy.default)
        leaves = []
        for part in message.walk():
            if part.is_multipart():
                continue
            payload = part.get_payload(decode=True) or b""
            leaves.append({
                "type": part.get_content_type(),
                "filename": part.get_filename() or "",
                "sha256": hashlib.sha256(payload).hexdigest(),
            })
        result = {
            "subject": str(message.get("Subject", "")),
            "from": str(message.get("From", "")),
            "to": str(message.get("To", "")),
            "defects": len(message.defects),
            "leaves": leaves,
        }
        print(name + "\t" + json.dumps(result))


if __name__ == "__main__":
    main(sys.argv[1:])
