#!/usr/bin/env python3
"""Writes data/html/entities.tsv, HTML's named character references, from
the copy of the list that Python's standard library carries
(html.entities.html5).

Run it only to take a new edition of the list (then run
scripts/gen_clean_tables.py); the tables are generated from the committed
file, never from the Python at hand.  Usage:

    /usr/bin/python3 scripts/export_html_entities.py
"""

import html.entities
import os
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUTPUT = os.path.join(ROOT, "data", "html", "entities.tsv")

HEADER = """\
# HTML's named character references, the list of the WHATWG HTML Living
# Standard (section "Named character references"), as carried by Python {version}
# in html.entities.html5.  Written by scripts/export_html_entities.py.
# A name without ';' is one of the legacy names that may be written without it.
# name\tcode points
"""


def main():
    names = sorted(html.entities.html5, key=lambda name: name.encode("ascii"))
    version = "%d.%d.%d" % sys.version_info[:3]
    with open(OUTPUT, "w", encoding="ascii", newline="\n") as out:
        out.write(HEADER.format(version=version))
        for name in names:
            chars = html.entities.html5[name]
            out.write(name + "\t" + " ".join("U+%04X" % ord(c) for c in chars) + "\n")
    print("wrote %s: %d names" % (os.path.relpath(OUTPUT, ROOT), len(names)))


if __name__ == "__main__":
    main()
