#!/usr/bin/env python3
"""Compares the words of untag's text with those of lynx -dump and w3m -dump.

    readability.py PAGES --untag BINARY [--option OPT] [--limit N] [--jobs N]
                   [--worst N] [--keep DIR]

PAGES is a folder made by bench/pages.sh (p001.htm ... and manifest.tsv).
For each page, `untag pNNN.htm OPT` runs in a copy of the folder, and both
renderers run on the same page.  Printed on standard output, as Markdown:
the share of each renderer's words that untag gives in the same order, the
words of script and style blocks that reach untag's text, the pages whose
text is pure ASCII, and the pages where untag and the renderers disagree
most.  Standard library only.
"""

import argparse
import concurrent.futures
import html.parser
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import unicodedata

WIDTH = 1000
LYNX = ["lynx", "-dump", "-nolist", "-force_html", "-width=%d" % WIDTH,
        "-display_charset=us-ascii", "-assume_charset=utf-8", "-pseudo_inlines=off"]
W3M = ["w3m", "-dump", "-T", "text/html", "-cols", str(WIDTH), "-O", "UTF-8",
       "-o", "pseudo_inlines=0", "-no-graph"]
REFERENCES = ("lynx", "w3m")
# Lines that the renderers write of their own, not the page's text: the
# target of a refresh and, in lynx, of a frame.
CHROME = {
    "lynx": re.compile(rb"^[ \t]*(?:REFRESH\(\d+ sec\)|I?FRAME): .*$", re.M),
    "w3m": re.compile(rb"^Refresh \(\d+ sec\) .*$", re.M),
}
SECONDS = 600

WORD = re.compile(rb"[a-z0-9]+")
PRINTABLE = frozenset([0x09, 0x0A, 0x0D] + list(range(0x20, 0x7F)))


# --- Words -------------------------------------------------------------------

def words_of_bytes(data):
    """ASCII letters and digits, lower-cased; every other byte separates."""
    return WORD.findall(data.lower())


def ascii_fold(text):
    """Latin letters without their accents, as lynx's US-ASCII display gives them."""
    decomposed = unicodedata.normalize("NFKD", text)
    return "".join(c for c in decomposed if not unicodedata.combining(c))


def words_of_utf8(data):
    folded = ascii_fold(data.decode("utf-8", errors="replace"))
    return words_of_bytes(folded.encode("ascii", errors="replace"))


def is_pure_ascii(data):
    return all(byte in PRINTABLE for byte in data)


# --- Longest common subsequence ------------------------------------------------

def masks_of(words):
    """For each word, an integer with bit i set where words[i] is that word."""
    positions = {}
    for i, w in enumerate(words):
        positions.setdefault(w, []).append(i)
    size = (len(words) + 7) // 8
    masks = {}
    for w, where in positions.items():
        if len(where) <= 16:
            mask = 0
            for i in where:
                mask |= 1 << i
        else:
            bits = bytearray(size)
            for i in where:
                bits[i >> 3] |= 1 << (i & 7)
            mask = int.from_bytes(bits, "little")
        masks[w] = mask
    return masks


def lcs_length(a, b):
    """The exact length of a longest common subsequence of two word lists.

    Bit-parallel (Hyyro 2004): one bit per word of the longer list, one
    step of a few big-integer operations per word of the shorter one, so
    len(a) * len(b) / 64 machine words of work.
    """
    if len(a) < len(b):
        a, b = b, a
    if not b:
        return 0
    masks = masks_of(a)
    full = (1 << len(a)) - 1
    v = full
    for w in b:
        m = masks.get(w)
        if m is None:
            continue
        u = v & m
        v = ((v + u) | (v - u)) & full
    return len(a) - v.bit_count()


# --- Script and style blocks ---------------------------------------------------

class BlockWords(html.parser.HTMLParser):
    """Collects the text of script and style blocks and of the title.

    html.parser reads script and style as raw text up to their end tag, as
    HTML does.
    """

    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.open = []
        self.hidden = []
        self.title = []

    def handle_starttag(self, tag, attrs):
        if tag in ("script", "style", "title"):
            self.open.append(tag)

    def handle_endtag(self, tag):
        if self.open and self.open[-1] == tag:
            self.open.pop()

    def handle_data(self, data):
        if not self.open:
            return
        if self.open[-1] == "title":
            self.title.append(data)
        else:
            self.hidden.append(data)


def block_words(page_bytes):
    """(words of script and style blocks, words of the title), as sets."""
    parser = BlockWords()
    try:
        parser.feed(page_bytes.decode("latin-1"))
        parser.close()
    except Exception:  # html.parser is lenient; a page it cannot read leaks nothing
        pass
    hidden = set(words_of_bytes(" ".join(parser.hidden).encode("latin-1", errors="replace")))
    title = set(words_of_bytes(" ".join(parser.title).encode("latin-1", errors="replace")))
    return hidden, title


# --- One page --------------------------------------------------------------------

def run(command, cwd=None):
    done = subprocess.run(command, cwd=cwd, stdin=subprocess.DEVNULL, capture_output=True,
                          timeout=SECONDS)
    return done.returncode, done.stdout, done.stderr


def untag_text(untag, option, folder, page):
    """untag's text of the page, or an error message."""
    text_file = os.path.join(folder, page[:-len(".htm")] + ".txt")
    if os.path.exists(text_file):
        os.remove(text_file)
    rc, out, err = run([untag, page] + option, cwd=folder)
    if rc != 0 or not os.path.exists(text_file):
        return None, "exit %d: %s %s" % (rc, out.decode("latin-1").strip(), err.decode("latin-1").strip())
    if b"Created ascii file" not in out:
        return None, "no 'Created ascii file' on stdout: %r" % out[:200]
    with open(text_file, "rb") as f:
        return f.read(), None


def renderer_texts(page_file):
    """lynx's and w3m's text of the page, without their own lines, and an
    error message or None."""
    texts, errors = {}, []
    for name, command in (("lynx", LYNX), ("w3m", W3M)):
        rc, out, _ = run(command + [page_file])
        if rc != 0:
            errors.append("%s exit %d" % (name, rc))
        texts[name] = CHROME[name].sub(b"", out)
    return texts, ", ".join(errors) or None


def keep_texts(keep, page, texts):
    base = os.path.join(keep, page[:-len(".htm")])
    for name, data in texts.items():
        with open("%s.%s.txt" % (base, name), "wb") as f:
            f.write(data)


def measure_page(job):
    page, source, path, pages, copy, untag, option, keep = job
    page_file = os.path.join(pages, page)
    with open(page_file, "rb") as f:
        page_bytes = f.read()
    text, error = untag_text(untag, option, copy, page)
    outputs, renderer_error = renderer_texts(page_file)
    if keep:
        keep_texts(keep, page, dict(outputs, untag=text or b""))
    result = {"page": page, "source": source, "path": path, "bytes": len(page_bytes),
              "error": error or renderer_error}
    if result["error"]:
        return result
    ours = words_of_bytes(text)
    reference = {"lynx": words_of_bytes(outputs["lynx"]), "w3m": words_of_utf8(outputs["w3m"])}
    result["words"] = len(ours)
    for name in REFERENCES:
        result[name + "_words"] = len(reference[name])
        result[name + "_matched"] = lcs_length(reference[name], ours)
    hidden, title = block_words(page_bytes)
    hidden_only = hidden - set(reference["lynx"]) - set(reference["w3m"]) - title
    leaked = [w for w in ours if w in hidden_only]
    result["leaked"] = len(leaked)
    result["leaked_words"] = sorted({w.decode() for w in leaked})[:12]
    result["ascii"] = is_pure_ascii(text)
    return result


# --- The report --------------------------------------------------------------------

def share(matched, total):
    return matched / total if total else 1.0


def fmt(x):
    return "%.3f" % x


def read_manifest(pages):
    rows = []
    with open(os.path.join(pages, "manifest.tsv"), encoding="utf-8") as f:
        for line in f:
            if line.startswith("#") or line.startswith("page\t"):
                continue
            page, source, _size, path = line.rstrip("\n").split("\t", 3)
            rows.append((page, source, path))
    return rows


def stride(rows, limit):
    if not limit or limit >= len(rows):
        return rows
    return [rows[(2 * i + 1) * len(rows) // (2 * limit)] for i in range(limit)]


def report(results, label, worst, tsv):
    good = [r for r in results if not r.get("error")]
    failed = [r for r in results if r not in good]
    out = []
    say = out.append
    say("Readability of `%s` on %d pages (%d failed)." % (label, len(results), len(failed)))
    say("")
    say("| measure | against `lynx -dump -nolist` | against `w3m -dump` |")
    say("| --- | --- | --- |")
    row = lambda name, cells: say("| %s | %s |" % (name, " | ".join(cells)))
    shares = {n: [share(r[n + "_matched"], r[n + "_words"]) for r in good] for n in REFERENCES}
    total_ref = {n: sum(r[n + "_words"] for r in good) for n in REFERENCES}
    total_matched = {n: sum(r[n + "_matched"] for r in good) for n in REFERENCES}
    total_ours = sum(r["words"] for r in good)
    row("the reference's words", ["{:,}".format(total_ref[n]) for n in REFERENCES])
    row("untag's words", ["{:,}".format(total_ours)] * 2)
    row("words in the same order (longest common subsequence)",
        ["{:,}".format(total_matched[n]) for n in REFERENCES])
    row("**share of the reference's words that untag gives in the same order**, all pages",
        ["**%s**" % fmt(share(total_matched[n], total_ref[n])) for n in REFERENCES])
    row("the same, median page", [fmt(statistics.median(shares[n])) if good else "n/a" for n in REFERENCES])
    row("the same, lowest page", [fmt(min(shares[n])) if good else "n/a" for n in REFERENCES])
    row("pages with a share of 0.95 or more",
        ["%d of %d" % (sum(1 for s in shares[n] if s >= 0.95), len(good)) for n in REFERENCES])
    row("share of untag's words that the reference gives in the same order, all pages",
        [fmt(share(total_matched[n], total_ours)) for n in REFERENCES])
    leaked = sum(r["leaked"] for r in good)
    leaky = sum(1 for r in good if r["leaked"])
    say("| **words of script and style blocks in untag's text** | **{:,}** on {} pages | |".format(leaked, leaky))
    say("| **pages whose text is pure ASCII** | **%d of %d** | |" % (sum(1 for r in good if r["ascii"]), len(good)))
    say("")
    say("Pages where untag and the renderers disagree most (lowest share against either):")
    say("")
    say("| page | source | bytes | words: untag / lynx / w3m | share against lynx | against w3m | leaked | path |")
    say("| --- | --- | --- | --- | --- | --- | --- | --- |")
    ranked = sorted(good, key=lambda r: min(share(r[n + "_matched"], r[n + "_words"]) for n in REFERENCES))
    for r in ranked[:worst]:
        say("| %s | %s | {:,} | {:,} / {:,} / {:,} | %s | %s | %d | `%s` |".format(
            r["bytes"], r["words"], r["lynx_words"], r["w3m_words"]) % (
            r["page"], r["source"], fmt(share(r["lynx_matched"], r["lynx_words"])),
            fmt(share(r["w3m_matched"], r["w3m_words"])), r["leaked"], r["path"]))
    leakers = sorted((r for r in good if r["leaked"]), key=lambda r: -r["leaked"])
    if leakers:
        say("")
        say("Pages with the most leaked words (some of the words):")
        say("")
        for r in leakers[:worst]:
            say("- %s (%s): %d, e.g. %s" % (r["page"], r["source"], r["leaked"], " ".join(r["leaked_words"])))
    not_ascii = [r["page"] for r in good if not r["ascii"]]
    if not_ascii:
        say("")
        say("Pages whose text is not pure ASCII: %d (%s%s)" % (
            len(not_ascii), " ".join(not_ascii[:20]), " ..." if len(not_ascii) > 20 else ""))
    for r in failed:
        say("")
        say("failed: %s (%s): %s" % (r["page"], r["path"], r.get("error")))
    if tsv:
        with open(tsv, "w", encoding="utf-8") as f:
            f.write("page\tsource\tbytes\tuntag_words\tlynx_words\tlynx_matched\tw3m_words\tw3m_matched"
                    "\tleaked\tascii\terror\tpath\n")
            for r in results:
                f.write("\t".join(str(r.get(k, "")) for k in (
                    "page", "source", "bytes", "words", "lynx_words", "lynx_matched", "w3m_words",
                    "w3m_matched", "leaked", "ascii", "error", "path")) + "\n")
    return "\n".join(out)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("pages")
    parser.add_argument("--untag", required=True)
    parser.add_argument("--option", default="/clean",
                        help="what follows the page on untag's command line (default /clean; '' for none)")
    parser.add_argument("--limit", type=int, default=0, help="only N pages, at an even stride")
    parser.add_argument("--jobs", type=int, default=min(4, os.cpu_count() or 1))
    parser.add_argument("--worst", type=int, default=10)
    parser.add_argument("--keep", help="folder for the three texts of every page and results.tsv")
    args = parser.parse_args()

    untag = os.path.realpath(args.untag)
    pages = os.path.realpath(args.pages)
    option = args.option.split()
    rows = stride(read_manifest(pages), args.limit)
    keep = os.path.realpath(args.keep) if args.keep else None
    if keep:
        os.makedirs(keep, exist_ok=True)
    copy = tempfile.mkdtemp(prefix="untag-readability-")
    try:
        # Stamped in the past: untag skips files written after its run started.
        past = 978307200  # 2001-01-01
        for page, _source, _path in rows:
            shutil.copyfile(os.path.join(pages, page), os.path.join(copy, page))
            os.utime(os.path.join(copy, page), (past, past))
        jobs = [(page, source, path, pages, copy, untag, option, keep) for page, source, path in rows]
        results = []
        with concurrent.futures.ProcessPoolExecutor(max_workers=args.jobs) as pool:
            for i, result in enumerate(pool.map(measure_page, jobs), 1):
                results.append(result)
                if i % 25 == 0 or i == len(jobs):
                    print("%d of %d pages" % (i, len(jobs)), file=sys.stderr)
    finally:
        shutil.rmtree(copy, ignore_errors=True)
    label = " ".join(["untag", "pNNN.htm"] + option)
    print(report(results, label, args.worst, os.path.join(keep, "results.tsv") if keep else None))


if __name__ == "__main__":
    main()
