#!/usr/bin/env python3
"""Compares the clean mode's ASCII texts of the scripts that CLDR
transforms to Latin with ICU's `uconv -x 'Any-Latin; Latin-ASCII'`
(Debian's icu-devtools): on every assigned code point of each script, one
at a time, and on the words of bench/script_words.tsv, where the rules that
look at a character's neighbours show.  Prints the agreement per script,
and with --show N the first N disagreements of each.

The texts are the generator's (scripts/gen_clean_tables.py), before they
become C++; a word is its characters' texts one after the other, with the
blank before a Han syllable as the clean mode writes it.  Where ICU leaves
a character that is not ASCII, its text counts as "?".  Not part of CI.
"""

import argparse
import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import gen_clean_tables as tables  # noqa: E402

WORDS = os.path.join(tables.ROOT, "bench", "script_words.tsv")


def icu(lines):
    text = "".join(line + "\n" for line in lines)
    try:
        result = subprocess.run(["uconv", "-f", "utf-8", "-t", "utf-8", "-x", "Any-Latin; Latin-ASCII"],
                                input=text.encode("utf-8"), stdout=subprocess.PIPE, check=True)
    except FileNotFoundError:
        sys.exit("cross_check_scripts.py: uconv not found (Debian's package icu-devtools)")
    out = result.stdout.decode("utf-8").split("\n")
    if len(out) != len(lines) + 1:
        sys.exit("cross_check_scripts.py: uconv gave %d lines for %d" % (len(out) - 1, len(lines)))
    return out[:-1]


def as_ascii(characters, text):
    """ICU's result with every character that is not ASCII as '?', but for
    the marks and format characters, which show nothing on their own."""
    return "".join(c if " " <= c <= "~" else "" if characters.category[ord(c)] in ("Mn", "Me", "Cf")
                   else "?" for c in text)


def our_word(texts, word):
    out = ""
    for c in word:
        text = texts[ord(c)]
        if text == tables.HARD_BLANK:
            text = " "
        if text.startswith(tables.SPACED):
            text = text[1:]
            if out and not out.endswith(" "):
                out += " "
        out += text
    return out


def read_words():
    words = {}
    with open(WORDS, encoding="utf-8") as f:
        for line in f:
            line = line.rstrip("\n")
            if line and not line.startswith("#"):
                script, word = line.split("\t")
                words.setdefault(script, []).append(word)
    return words


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--show", type=int, default=0, metavar="N",
                        help="print the first N disagreements of each script")
    arguments = parser.parse_args()

    characters = tables.UnicodeCharacters()
    transforms = tables.script_transforms(characters)
    texts = tables.ascii_texts(characters, tables.transform_texts(characters),
                               tables.script_texts(characters, transforms), tables.read_overrides())
    words = read_words()
    scripts = sorted(tables.SCRIPT_TRANSFORMS)
    print("%-11s %21s %15s" % ("script", "code points", "words"))
    totals = [0, 0, 0, 0]
    for script in scripts:
        cps = [cp for cp in range(tables.CODE_POINTS)
               if characters.script[cp] == script and characters.category[cp] != "Cn"]
        theirs = icu([chr(cp) for cp in cps])
        missed = []
        for cp, icu_text in zip(cps, theirs):
            ours = our_word(texts, chr(cp))
            if ours != as_ascii(characters, icu_text):
                missed.append("U+%04X %s: here %r, ICU %r" % (cp, chr(cp), ours, icu_text))
        script_words = words.get(script, [])
        their_words = icu(script_words)
        missed_words = []
        for word, icu_text in zip(script_words, their_words):
            ours = our_word(texts, word)
            if ours != as_ascii(characters, icu_text):
                missed_words.append("%s: here %r, ICU %r" % (word, ours, icu_text))
        agree = len(cps) - len(missed)
        agree_words = len(script_words) - len(missed_words)
        totals = [totals[0] + agree, totals[1] + len(cps),
                  totals[2] + agree_words, totals[3] + len(script_words)]
        print("%-11s %6d/%6d %5.1f%% %4d/%3d %5.1f%%" % (
            script, agree, len(cps), 100.0 * agree / max(len(cps), 1),
            agree_words, len(script_words), 100.0 * agree_words / max(len(script_words), 1)))
        for line in (missed[:arguments.show] + missed_words[:arguments.show]):
            print("    " + line)
    print("%-11s %6d/%6d %5.1f%% %4d/%3d %5.1f%%" % (
        "all", totals[0], totals[1], 100.0 * totals[0] / totals[1],
        totals[2], totals[3], 100.0 * totals[2] / totals[3]))
    print("\nthe rules that read more than one character (left out here) of each transform run:")
    for name, (contextual, total) in sorted(transforms.rule_counts.items()):
        print("  %-24s %4d of %4d" % (name, contextual, total))


if __name__ == "__main__":
    main()
