# The oracle of the feed parser tests: feedparser's entries of each file
# named on the command line, as "=== <file> <bozo>" and then one line per
# entry with its title and link in hex (UTF-8), so that no text breaks a line.
# A "Header:" line in the file's leading comment gives the Content-Type the
# file would be served with.
import re
import sys

import feedparser


def hexed(text):
    return (text or "").encode("utf-8").hex() or "-"


for name in sys.argv[1:]:
    with open(name, "rb") as f:
        data = f.read()
    headers = {}
    header = re.search(rb"Header:\s*Content-type:\s*([^\r\n]*)", data, re.I)
    if header:
        headers["content-type"] = header.group(1).decode("latin-1").strip()
    result = feedparser.parse(data, response_headers=headers)
    print("=== %s %d" % (name, 1 if result.bozo else 0))
    for entry in result.entries:
        print(hexed(entry.get("title")), hexed(entry.get("link")))
