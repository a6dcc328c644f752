#!/usr/bin/env python3
"""Scores each tool's text of the corpus against the browser's.

    python3 bench/browser_score.py WORK TOOL...

WORK holds one folder per tool (WORK/browser, WORK/untag, ...) with NNN.txt
for each page of the manifest (WORK/pages.tsv: number, family, path).  Every
text is folded the same way: Unicode's compatibility decomposition, marks
dropped, lower case; a word is a run of ASCII letters and digits, so markup
a tool adds (Markdown's `#`, `*`, `|`) and a character it cannot write (`?`)
part words but are no words.  Recall is the longest common subsequence of
the browser's words and the tool's over the browser's word count, precision
the same over the tool's; F1 their harmonic mean, summed over all pages.
Prints Markdown tables: the totals per tool, and the pages where untag's F1
falls furthest below the best peer's.
"""
import os
import re
import sys
import unicodedata

from readability import lcs_length

WORD = re.compile(r"[a-z0-9]+")


def words(path):
    try:
        with open(path, encoding="utf-8", errors="replace") as f:
            text = f.read()
    except FileNotFoundError:
        return []
    text = unicodedata.normalize("NFKD", text)
    text = "".join(ch for ch in text if not unicodedata.combining(ch)).lower()
    return WORD.findall(text)


def f1(recall, precision):
    return 0.0 if recall + precision == 0 else 2 * recall * precision / (recall + precision)


def main():
    work, tools = sys.argv[1], sys.argv[2:]
    pages = []
    with open(os.path.join(work, "pages.tsv"), encoding="utf-8") as f:
        for line in f:
            number, family, path = line.rstrip("\n").split("\t")
            pages.append((number, family, path))
    totals = {tool: [0, 0, 0] for tool in tools}  # common, browser, tool
    per_page = {}
    for number, family, path in pages:
        reference = words(os.path.join(work, "browser", number + ".txt"))
        for tool in tools:
            got = words(os.path.join(work, tool, number + ".txt"))
            common = lcs_length(reference, got)
            t = totals[tool]
            t[0] += common
            t[1] += len(reference)
            t[2] += len(got)
            r = common / len(reference) if reference else 1.0
            p = common / len(got) if got else (1.0 if not reference else 0.0)
            per_page[(number, tool)] = f1(r, p)
    print("| tool | recall | precision | F1 |")
    print("|---|---|---|---|")
    for tool in tools:
        common, ref, got = totals[tool]
        r = common / ref if ref else 0.0
        p = common / got if got else 0.0
        print(f"| {tool} | {r:.3f} | {p:.3f} | {f1(r, p):.3f} |")
    peers = [tool for tool in tools if tool != "untag"]
    if "untag" not in tools or not peers:
        return
    gaps = []
    for number, family, path in pages:
        best = max(peers, key=lambda tool: per_page[(number, tool)])
        gaps.append((per_page[(number, "untag")] - per_page[(number, best)], number, family, path, best))
    gaps.sort()
    print()
    print("| page | family | untag F1 | best peer | its F1 |")
    print("|---|---|---|---|---|")
    for gap, number, family, path, best in gaps[:12]:
        print(f"| {number} `{path}` | {family} | {per_page[(number, 'untag')]:.3f} | {best} | "
              f"{per_page[(number, best)]:.3f} |")


if __name__ == "__main__":
    main()
