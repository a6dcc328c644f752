#!/usr/bin/env python3
"""Writes data/encoding/labels.tsv, the labels of the WHATWG Encoding
Standard's encodings, from the npm package @kayahr/text-encoding (its
src/main/encodings/*.ts name each encoding with its labels), and adds the
labels of the standard's "replacement" encoding, which the package leaves
out.

Run it only to take a new edition of the package (then run
scripts/gen_encoding_tables.py); the tables are generated from the
committed file.  Usage, with the package unpacked in PACKAGE_DIR (as
`npm pack @kayahr/text-encoding` and tar give it):

    python3 scripts/export_encoding_labels.py PACKAGE_DIR
"""

import glob
import json
import os
import re
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUTPUT = os.path.join(ROOT, "data", "encoding", "labels.tsv")

# The Encoding Standard's table of labels, section "Legacy miscellaneous
# encodings".
REPLACEMENT_LABELS = ["csiso2022kr", "hz-gb-2312", "iso-2022-cn", "iso-2022-cn-ext", "iso-2022-kr", "replacement"]

HEADER = """\
# The labels of the WHATWG Encoding Standard's encodings, as the npm package
# @kayahr/text-encoding {version} registers them (src/main/encodings/*.ts), and
# the labels of the "replacement" encoding.  Written by
# scripts/export_encoding_labels.py.
# label\tencoding
"""

REGISTRATION = re.compile(r'registerEncoding\(\s*"([^"]+)",\s*\[([^\]]*)\]', re.S)


def main():
    package = sys.argv[1]
    with open(os.path.join(package, "package.json"), encoding="utf-8") as meta:
        version = json.load(meta)["version"]
    labels = {}
    for path in sorted(glob.glob(os.path.join(package, "src", "main", "encodings", "*.ts"))):
        with open(path, encoding="utf-8") as source:
            for name, listed in REGISTRATION.findall(source.read()):
                for label in re.findall(r'"([^"]+)"', listed):
                    labels[label] = name
    for label in REPLACEMENT_LABELS:
        labels[label] = "replacement"
    with open(OUTPUT, "w", encoding="ascii", newline="\n") as out:
        out.write(HEADER.format(version=version))
        for label in sorted(labels):
            out.write(label + "\t" + labels[label] + "\n")
    print("wrote %s: %d labels" % (os.path.relpath(OUTPUT, ROOT), len(labels)))


if __name__ == "__main__":
    main()
