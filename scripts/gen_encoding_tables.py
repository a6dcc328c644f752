#!/usr/bin/env python3
"""Writes src/encoding/generated/encoding_tables.cpp, the tables of the clean mode's
decoders: the labels of the WHATWG Encoding Standard's encodings, the
character of every byte from 0x80 up of each single-byte encoding, and the
standard's indexes of the multi-byte encodings.  It writes data only: the
code that reads the tables is in encoding_tables.h and encoding_labels.cpp.

Reads only the committed data of data/encoding/ (see data/README.md):
  labels.tsv                 the labels and the encoding of each
  NAME.cp.js                 an index: the code point of each pointer, 0
                             for none (x-mac-cyrillic.cp.json the same)
  gb18030.ranges.js          the index gb18030 ranges

Usage:
  scripts/gen_encoding_tables.py [--output FILE]

Python 3 standard library only; the result depends on the data alone.
"""

import argparse
import json
import os
import re

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUTPUT = "src/encoding/generated/encoding_tables.cpp"
DATA = "data/encoding"

# The single-byte encodings in the order of Encoding (encoding_tables.h)
# from kFirstSingleByte on, each read by the index of its name; iso-8859-8-i
# reads iso-8859-8's row and has none of its own.
SINGLE_BYTE = [
    "ibm866", "iso-8859-2", "iso-8859-3", "iso-8859-4", "iso-8859-5", "iso-8859-6", "iso-8859-7",
    "iso-8859-8", "iso-8859-10", "iso-8859-13", "iso-8859-14", "iso-8859-15", "iso-8859-16", "koi8-r",
    "koi8-u", "macintosh", "windows-874", "windows-1250", "windows-1251", "windows-1252", "windows-1253",
    "windows-1254", "windows-1255", "windows-1256", "windows-1257", "windows-1258", "x-mac-cyrillic",
]

# The multi-byte indexes: the C++ name, the data file, how many pointers
# the standard's decoder may ask for.
POINTER_INDEXES = [
    ("kJis0208Index", "jis0208", 60 * 188),  # Shift_JIS reaches furthest
    ("kJis0212Index", "jis0212", 94 * 94),
    ("kEucKrIndex", "euc-kr", 126 * 190),
    ("kGb18030Index", "gb18030", 126 * 190),
    ("kBig5Index", "big5", 126 * 157),
    ("kIso2022JpKatakanaIndex", "iso-2022-jp-katakana", 63),
]

REPLACEMENT = 0xFFFD
PLANE_2 = 0x20000


def read_array(name):
    """The JSON array of data/encoding/NAME.cp.js (an `export default`
    module) or NAME.cp.json."""
    for suffix in (".cp.js", ".cp.json", ".js"):
        path = os.path.join(ROOT, DATA, name + suffix)
        if os.path.exists(path):
            with open(path, encoding="utf-8") as source:
                text = source.read()
            text = re.sub(r"^\s*export\s+default\s+", "", text).strip().rstrip(";")
            return json.loads(text)
    raise SystemExit("gen_encoding_tables.py: no data for %s in %s" % (name, DATA))


def read_labels():
    labels = []
    with open(os.path.join(ROOT, DATA, "labels.tsv"), encoding="ascii") as source:
        for line in source:
            line = line.rstrip("\n")
            if not line or line.startswith("#"):
                continue
            label, encoding = line.split("\t")
            labels.append((label, encoding))
    labels.sort(key=lambda pair: pair[0].encode("ascii"))
    return labels


def enumerator(encoding):
    return "Encoding::" + encoding.replace("-", "_")


def numbers(values, form, per_line):
    lines = []
    for start in range(0, len(values), per_line):
        lines.append("    " + " ".join(form % v + "," for v in values[start:start + per_line]))
    return "\n".join(lines)


def write_labels(out, labels):
    longest = max(len(label) for label, _ in labels)
    out.append("static_assert(kLongestEncodingLabel == %d, \"kLongestEncodingLabel of encoding_tables.h"
               " is the length of the longest label\");" % longest)
    out.append("")
    out.append("const EncodingLabel kEncodingLabels[] = {")
    for label, encoding in labels:
        out.append('    {"%s", %s},' % (label, enumerator(encoding)))
    out.append("};")
    out.append("const size_t kEncodingLabelCount = std::size(kEncodingLabels);")
    out.append("")


def write_single_byte(out):
    out.append("const char16_t kSingleByteChars[][128] = {")
    for encoding in SINGLE_BYTE:
        index = read_array(encoding)
        if len(index) != 128:
            raise SystemExit("gen_encoding_tables.py: %s has %d code points, not 128" % (encoding, len(index)))
        chars = [cp if cp != 0 else REPLACEMENT for cp in index]
        if any(not 0x80 <= cp <= 0xFFFF for cp in chars):
            raise SystemExit("gen_encoding_tables.py: %s has a code point below U+0080 or past U+FFFF" % encoding)
        out.append("    // %s" % encoding)
        out.append("    {")
        out.append(numbers(chars, "0x%04X", 12).replace("    ", "        ", 1).replace("\n    ", "\n        "))
        out.append("    },")
    out.append("};")
    out.append("")
    for number, encoding in enumerate(SINGLE_BYTE):
        out.append("static_assert(static_cast<int>(%s) == static_cast<int>(kFirstSingleByte) + %d);"
                   % (enumerator(encoding), number))
    out.append("static_assert(std::size(kSingleByteChars) == kSingleByteRows);")
    out.append("")


def write_pointer_index(out, name, index_name, reach, sizes):
    index = read_array(index_name)
    if len(index) > reach:
        raise SystemExit("gen_encoding_tables.py: %s has %d pointers, past %d" % (index_name, len(index), reach))
    used = [pointer for pointer, cp in enumerate(index) if cp != 0]
    first, last = used[0], used[-1]
    plane2 = []
    values = []
    for pointer in range(first, last + 1):
        cp = index[pointer]
        if cp > 0xFFFF:
            if index_name != "big5" or cp >> 16 != PLANE_2 >> 16:
                raise SystemExit("gen_encoding_tables.py: %s pointer %d is U+%X, out of reach" % (index_name, pointer, cp))
            plane2.append(pointer)
            cp -= PLANE_2
        values.append(cp)
    array = name + "Points"
    out.append("// %s: pointers %d to %d, %d of them with a code point." % (index_name, first, last, len(used)))
    out.append("constexpr uint16_t %s[] = {" % array)
    out.append(numbers(values, "0x%04X", 12))
    out.append("};")
    out.append("")
    sizes.append(2 * len(values))
    if plane2:
        bits = [0] * ((reach + 7) // 8)
        for pointer in plane2:
            bits[pointer // 8] |= 1 << (pointer % 8)
        out.append("// The %d pointers of %s whose code point is in plane 2, a bit each." % (len(plane2), index_name))
        out.append("const uint8_t kBig5Plane2[] = {")
        out.append(numbers(bits, "0x%02X", 16))
        out.append("};")
        out.append("")
        sizes.append(len(bits))
    return "const PointerIndex %s = {%s, %d, %d};" % (name, array, first, len(values))


def write_ranges(out, sizes):
    ranges = read_array("gb18030.ranges")
    out.append("const Gb18030Range kGb18030Ranges[] = {")
    for i in range(0, len(ranges), 5):
        out.append("    " + " ".join("{%d, 0x%X}," % (p, c) for p, c in ranges[i:i + 5]))
    out.append("};")
    out.append("const size_t kGb18030RangeCount = std::size(kGb18030Ranges);")
    out.append("")
    sizes.append(8 * len(ranges))


def generate():
    labels = read_labels()
    sizes = []
    out = []
    out.append("// Generated by scripts/gen_encoding_tables.py from data/encoding/; do not edit.")
    out.append("// The labels of the WHATWG Encoding Standard's encodings, the characters of")
    out.append("// the bytes of its single-byte encodings and the indexes of its multi-byte")
    out.append("// encodings.")
    out.append("#include <cstddef>")
    out.append("#include <cstdint>")
    out.append("#include <iterator>")
    out.append("#include <string_view>")
    out.append("")
    out.append('#include "encoding/encoding_tables.h"')
    out.append("")
    write_labels(out, labels)
    write_single_byte(out)
    sizes.append(2 * 128 * len(SINGLE_BYTE))
    descriptors = []
    for name, index_name, reach in POINTER_INDEXES:
        descriptors.append(write_pointer_index(out, name, index_name, reach, sizes))
    out.extend(descriptors)
    out.append("")
    write_ranges(out, sizes)
    return "\n".join(out) + "\n", sum(sizes)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--output", default=os.path.join(ROOT, OUTPUT), help="the file to write (default %(default)s)")
    args = parser.parse_args()
    text, size = generate()
    with open(args.output, "w", encoding="ascii", newline="\n") as out:
        out.write(text)
    print("wrote %s: %d bytes of tables" % (os.path.relpath(args.output, ROOT) if args.output.startswith(ROOT)
                                             else args.output, size))


if __name__ == "__main__":
    main()
