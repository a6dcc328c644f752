#!/usr/bin/python3
"""Writes the text of python3-lxml's HTML parser for FILE, as text_content() gives it.

    lxml_text.py FILE > TEXT

FILE may hold many pages one after another.  libxml2's HTML parser stops
at a DOCTYPE that follows the end of a document, so the file is cut before
each DOCTYPE and every piece is parsed on its own; everything else is
lxml.html's own reading.
"""

import re
import sys

import lxml.etree
import lxml.html


def main():
    with open(sys.argv[1], "rb") as f:
        data = f.read()
    out = sys.stdout.buffer
    for page in re.split(rb"(?i)(?=<!doctype)", data):
        if not page.strip():
            continue
        try:
            text = lxml.html.document_fromstring(page).text_content()
        except (lxml.etree.ParserError, ValueError):  # a piece with no element in it
            continue
        out.write(text.encode("utf-8", errors="replace"))


if __name__ == "__main__":
    main()
