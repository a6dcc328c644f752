#!/usr/bin/env python3
"""The labelled set of undeclared legacy pages, and its score.

make PAGES OUT: every UTF-8 page under PAGES (Debian's translated
documentation, unpacked by bench/encodings.sh) in each legacy encoding its
text fits, its declarations removed: OUT/ENCODING/NAME.html.  A text fits
an encoding when at least 95 % of its characters beyond ASCII are in it;
the others are written as character references, as a page in that
encoding writes them.

score OUT UNTAG [UNTAG...]: for each page, whether each program reads it
right: its clean text is the text of the same page with its encoding
declared.  A program named uchardet is scored by its label: the page read
with --encoding= of the label by the first UNTAG.  Prints a table of the
share read right per encoding.
"""
import concurrent.futures
import os
import re
import subprocess
import sys

# The languages of the pages (by the name of their file or folder) and the
# legacy encodings their text may fit.
WESTERN = ["windows-1252", "iso-8859-15", "macintosh"]
LANGUAGES = {
    "ja": ["shift_jis", "euc-jp", "iso-2022-jp"],
    "zh-cn": ["gbk", "gb18030"],
    "zh_CN": ["gbk", "gb18030"],
    "zh-tw": ["big5"],
    "ko": ["euc-kr"],
    "ru": ["windows-1251", "koi8-r", "koi8-u", "iso-8859-5", "ibm866", "x-mac-cyrillic"],
    "el": ["windows-1253", "iso-8859-7"],
    "cs": ["windows-1250", "iso-8859-2"],
    "ro": ["windows-1250", "iso-8859-2", "iso-8859-16"],
    **{lang: WESTERN for lang in ["de", "fr", "es", "it", "pt", "ca", "da", "nl", "sv", "id"]},
}
# Python's names where they are not the WHATWG label.
CODECS = {"windows-1252": "cp1252", "macintosh": "mac_roman", "x-mac-cyrillic": "mac_cyrillic",
          "ibm866": "cp866", "shift_jis": "cp932", "euc-kr": "cp949", "big5": "big5"}
PER_LANGUAGE = 24  # pages of each language and source
DECLARATION = re.compile(
    rb'<meta[^>]*charset[^>]*>|<\?xml[^>]*\?>', re.IGNORECASE)


def language_of(path):
    parts = path.split(os.sep)
    name = parts[-1].split(".")
    if len(name) >= 3 and name[-2] in LANGUAGES:
        return name[-2]
    for part in reversed(parts[:-1]):
        if part in LANGUAGES:
            return part
    return None


def fits(text, codec):
    beyond = [ch for ch in text if ord(ch) > 127]
    if not beyond:
        return False
    missing = 0
    for ch in set(beyond):
        try:
            ch.encode(codec)
        except UnicodeEncodeError:
            missing += beyond.count(ch)
    return missing * 20 <= len(beyond)


def make(pages, out):
    chosen = {}
    for root, _, files in os.walk(pages):
        for name in sorted(files):
            path = os.path.join(root, name)
            if not name.endswith(".html"):
                continue
            lang = language_of(path)
            if lang is None:
                continue
            key = (lang, root)
            chosen.setdefault(key, [])
            if len(chosen[key]) < PER_LANGUAGE:
                chosen[key].append(path)
    count = 0
    for (lang, _), paths in sorted(chosen.items()):
        for path in paths:
            raw = DECLARATION.sub(b"", open(path, "rb").read())
            try:
                text = raw.decode("utf-8")
            except UnicodeDecodeError:
                continue
            for encoding in LANGUAGES[lang]:
                codec = CODECS.get(encoding, encoding)
                if not fits(text, codec):
                    continue
                folder = os.path.join(out, encoding)
                os.makedirs(folder, exist_ok=True)
                stem = lang + "-" + os.path.basename(os.path.dirname(path)) + "-" + os.path.basename(path)
                with open(os.path.join(folder, stem), "wb") as page:
                    page.write(text.encode(codec, "xmlcharrefreplace"))
                count += 1
    print(f"{count} pages in {len(os.listdir(out))} encodings")


def clean_text(untag, page, encoding=None):
    arguments = [untag, "-", "--clean"]
    if encoding:
        arguments.append("--encoding=" + encoding)
    with open(page, "rb") as source:
        run = subprocess.run(arguments, stdin=source, capture_output=True)
    return run.stdout if run.returncode == 0 else None


# uchardet's names that are no WHATWG label.
UCHARDET_LABELS = {"mac-cyrillic": "x-mac-cyrillic", "ascii": "windows-1252", "uhc": "euc-kr",
                   "mac-centraleurope": None}


def uchardet_label(page):
    label = subprocess.run(["uchardet", page], capture_output=True, text=True).stdout.strip().lower()
    return UCHARDET_LABELS.get(label, label)


def score_page(encoding, page, programs):
    truth = clean_text(programs[0], page, encoding)
    right = []
    for program in programs:
        if os.path.basename(program) == "uchardet":
            label = uchardet_label(page)
            got = clean_text(programs[0], page, label) if label else None
        else:
            got = clean_text(program, page)
        right.append(got is not None and got == truth)
    return encoding, right


def score(out, programs):
    jobs = []
    for encoding in sorted(os.listdir(out)):
        for name in sorted(os.listdir(os.path.join(out, encoding))):
            jobs.append((encoding, os.path.join(out, encoding, name)))
    totals = {}
    with concurrent.futures.ThreadPoolExecutor(os.cpu_count() or 2) as pool:
        for encoding, right in pool.map(lambda job: score_page(job[0], job[1], programs), jobs):
            entry = totals.setdefault(encoding, [0] + [0] * len(programs))
            entry[0] += 1
            for i, ok in enumerate(right):
                entry[i + 1] += ok
    names = [os.path.basename(p) if os.path.basename(p) == "uchardet" else p for p in programs]
    print("| encoding | pages | " + " | ".join(names) + " |")
    print("|---|---:|" + "---:|" * len(programs))
    all_pages = 0
    all_right = [0] * len(programs)
    for encoding, entry in sorted(totals.items()):
        all_pages += entry[0]
        cells = []
        for i in range(len(programs)):
            all_right[i] += entry[i + 1]
            cells.append(f"{entry[i + 1]} ({entry[i + 1] / entry[0]:.2f})")
        print(f"| {encoding} | {entry[0]} | " + " | ".join(cells) + " |")
    cells = [f"{r} ({r / all_pages:.3f})" for r in all_right]
    print(f"| all | {all_pages} | " + " | ".join(cells) + " |")


def main():
    if len(sys.argv) >= 4 and sys.argv[1] == "make":
        make(sys.argv[2], sys.argv[3])
    elif len(sys.argv) >= 4 and sys.argv[1] == "score":
        score(sys.argv[2], sys.argv[3:])
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main()
