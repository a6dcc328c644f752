#!/usr/bin/env python3
"""Writes realistic documentation-like HTML, the same bytes for the same seed.

    gen_html.py stream SIZE [--seed N] > FILE
        Whole pages, one after another, until at least SIZE bytes are written
        (a smaller SIZE gives a prefix of the same pages).  Written as it is
        made, so any size needs only a little memory.
    gen_html.py pages COUNT DIR [--seed N] [--min BYTES] [--max BYTES]
        COUNT pages DIR/P0000.HTM ..., each between --min and --max bytes
        (sizes uniformly distributed).
    gen_html.py references SIZE [--seed N] > FILE
        Pages dense in character references: about every second word is a
        named reference of HTML's list (with and without ';'), a decimal or
        hexadecimal one, an edge value or an ampersand that starts none.
    gen_html.py utf8 SIZE [--seed N] > FILE
        UTF-8 pages whose text is mostly not ASCII: Latin letters with
        accents, Greek, Cyrillic, Chinese, Korean, typographic punctuation
        and emoji, in ASCII markup.
    gen_html.py cyrillic SIZE [--seed N] [--encoding NAME] > FILE
        Pages of Russian-looking text (Cyrillic words, some ASCII words and
        typographic punctuation) in the encoding NAME (default utf-8; also
        windows-1251, koi8-r, iso-8859-5), which their <meta charset> names.
        SIZE counts the bytes of the UTF-8 form, so every encoding of the
        same seed gives the same text: the pages to time a legacy encoding
        against UTF-8.

The pages look like the manuals of a documentation tool: a head with a
style sheet and a script, navigation tables, headings with anchors,
paragraphs with inline markup, links to http: and relative targets, the
common entities, lists, definition lists, option tables, pre blocks with
escaped code, comments and the odd blockquote.  Line ends are LF in about
60 % of the pages, CR LF in 30 % and mixed (blocks edited on both systems)
in the rest.  The text is 7-bit ASCII with a few Latin-1 letters.
"""

import argparse
import html.entities
import os
import random
import sys

WORDS = """
the of and to a in is that for it as with be on by this are or from at
an which can not file option value set when if each one all will use has
buffer stream line output input text table page link list entry name
default command directory path pattern character byte length mode flag
program server client request response header field record format string
number error message warning status return call function module package
library version release system user group host port address socket timer
memory cache block queue thread process signal handler event callback
config section key parameter argument variable environment shell script
index search match filter sort merge split join copy move remove create
open close read write flush seek lock unlock start stop reset restart
enable disable allow deny accept reject send receive encode decode parse
print format convert compare check verify test build install update
upgrade configure compile link load run execute exit abort continue
first last next previous current given following above below before
after during between within without always never usually only also more
most less least many few several other another same different new old
large small long short high low fast slow simple complex valid invalid
local remote public private static dynamic global internal external
""".split()

CODE_WORDS = """
int char void size_t const static struct return if else while for break
buf len ptr fd count flags opts ctx err result data next prev head tail
malloc free memcpy strlen printf fopen fclose read write open close
""".split()

TLDS = ["org", "com", "net", "edu", "de"]
HOSTS = ["www.example", "docs.project", "ftp.mirror", "lists.devel", "www.w3",
         "archive.software", "bugs.tracker", "wiki.community"]


class Writer:
    """Builds pages from a pool of blocks made once from the seed."""

    def __init__(self, seed):
        self.rng = random.Random(seed)
        self.pool = [self.block() for _ in range(1800)]
        self.page_number = 0

    # --- words and inline text ---------------------------------------

    def word(self):
        rng = self.rng
        w = rng.choice(WORDS)
        r = rng.random()
        if r < 0.02:
            return w + "s"
        if r < 0.025:
            return "caf\xe9" if rng.random() < 0.5 else "na\xefve"
        return w

    def url(self):
        rng = self.rng
        host = rng.choice(HOSTS) + "." + rng.choice(TLDS)
        path = "/".join(rng.choice(WORDS) for _ in range(rng.randint(1, 3)))
        tail = rng.choice(["", ".html", ".htm", "/", "/index.html", ".tar.gz"])
        query = ""
        if rng.random() < 0.15:
            query = "?%s=%d&amp;%s=%s" % (rng.choice(WORDS), rng.randint(1, 99),
                                        rng.choice(WORDS), rng.choice(WORDS))
        return "http://%s/%s%s%s" % (host, path, tail, query)

    def inline(self):
        rng = self.rng
        r = rng.random()
        w = self.word()
        if r < 0.22:
            return "<code>%s</code>" % rng.choice(CODE_WORDS + WORDS)
        if r < 0.32:
            return "<em>%s</em>" % w
        if r < 0.38:
            return "<b>%s</b>" % w
        if r < 0.50:
            text = " ".join(self.word() for _ in range(rng.randint(1, 4)))
            return '<a href="%s">%s</a>' % (self.url(), text)
        if r < 0.62:
            text = " ".join(self.word() for _ in range(rng.randint(1, 3)))
            return '<a class="link" href="ch%02d.html#%s">%s</a>' % (
                rng.randint(1, 40), rng.choice(WORDS), text)
        if r < 0.70:
            return '<span class="%s">%s</span>' % (rng.choice(WORDS), w)
        if r < 0.78:
            return "&lt;%s&gt;" % rng.choice(CODE_WORDS)
        if r < 0.84:
            return "%s &amp; %s" % (w, self.word())
        if r < 0.90:
            return "&quot;%s&quot;" % w
        if r < 0.93:
            return "&copy; %d" % rng.randint(1990, 2024)
        if r < 0.97:
            return "%s&nbsp;%d" % (w, rng.randint(1, 99))
        return "%s &mdash; %s" % (w, self.word())

    def sentence(self):
        rng = self.rng
        parts = []
        for _ in range(rng.randint(6, 22)):
            parts.append(self.inline() if rng.random() < 0.16 else self.word())
        s = " ".join(parts)
        return s[0].upper() + s[1:] + rng.choice([".", ".", ".", ",", ";", ":", "?"])

    def wrapped(self, text, width=None, indent=""):
        """Breaks text into source lines the way editors and generators do."""
        width = width or self.rng.choice([72, 76, 79, 100, 1000])
        lines, line = [], indent
        for w in text.split(" "):
            if len(line) + len(w) + 1 > width and line.strip():
                lines.append(line)
                line = indent + w
            else:
                line = line + (" " if line.strip() else "") + w
        lines.append(line)
        return "\n".join(lines)

    # --- blocks --------------------------------------------------------

    def paragraph(self):
        text = " ".join(self.sentence() for _ in range(self.rng.randint(1, 6)))
        opening = "<p>" if self.rng.random() < 0.6 else '<p class="%s">' % self.rng.choice(WORDS)
        return opening + self.wrapped(text) + "</p>\n"

    def contents(self):
        """The table of contents that a generator puts in every page's side bar."""
        rng = self.rng
        out = ['<div class="toc" id="toc-%d"><p><b>Table of Contents</b></p>\n<dl class="toc">\n'
               % rng.randint(1, 999)]
        for i in range(rng.randint(8, 40)):
            title = " ".join(self.word() for _ in range(rng.randint(1, 5))).title()
            out.append('<dt><span class="section"><a class="reference internal" '
                       'href="ch%02ds%02d.html#%s">%d.%d. %s</a></span></dt>\n'
                       % (rng.randint(1, 40), i + 1, rng.choice(WORDS), rng.randint(1, 40), i + 1, title))
        out.append("</dl></div>\n")
        return "".join(out)

    def heading(self):
        rng = self.rng
        level = rng.randint(2, 4)
        title = " ".join(self.word() for _ in range(rng.randint(2, 6))).title()
        anchor = "sect-%d-%d" % (rng.randint(1, 30), rng.randint(1, 20))
        return '<h%d class="section"><a name="%s" id="%s"></a>%d.%d %s</h%d>\n' % (
            level, anchor, anchor, rng.randint(1, 30), rng.randint(1, 20), title, level)

    def item_list(self):
        rng = self.rng
        tag = rng.choice(["ul", "ul", "ol"])
        out = ['<%s class="itemizedlist">\n' % tag]
        for _ in range(rng.randint(3, 9)):
            text = " ".join(self.sentence() for _ in range(rng.randint(1, 2)))
            out.append("  <li>" + self.wrapped(text, indent="    ").lstrip() + "</li>\n")
        out.append("</%s>\n" % tag)
        return "".join(out)

    def definitions(self):
        rng = self.rng
        out = ["<dl>\n"]
        for _ in range(rng.randint(2, 7)):
            out.append("<dt><code>--%s-%s</code> <var>%s</var></dt>\n" % (
                rng.choice(WORDS), rng.choice(WORDS), rng.choice(WORDS).upper()))
            out.append("<dd><p>" + self.wrapped(self.sentence() + " " + self.sentence())
                       + "</p></dd>\n")
        out.append("</dl>\n")
        return "".join(out)

    def table(self):
        rng = self.rng
        cols = rng.randint(2, 5)
        out = ['<table border="1" cellpadding="4" cellspacing="0" summary="%s">\n'
               % " ".join(self.word() for _ in range(3))]
        if rng.random() < 0.5:
            out.append("<caption>Table %d. %s</caption>\n" % (
                rng.randint(1, 60), " ".join(self.word() for _ in range(4)).title()))
        out.append("<tr>" + "".join("<th>%s</th>" % self.word().title()
                                    for _ in range(cols)) + "</tr>\n")
        for _ in range(rng.randint(3, 12)):
            cells = []
            for c in range(cols):
                if c == 0:
                    cells.append('<td align="left"><code>%s</code></td>' % rng.choice(CODE_WORDS))
                else:
                    text = " ".join(self.word() for _ in range(rng.randint(1, 9)))
                    if rng.random() < 0.1:
                        text += " " + self.inline()
                    cells.append("<td>%s</td>" % text)
            sep = "\n  " if rng.random() < 0.3 else ""
            out.append("<tr>" + sep + sep.join(cells) + "</tr>\n")
        out.append("</table>\n")
        return "".join(out)

    def pre(self):
        rng = self.rng
        lines = []
        depth = 0
        for _ in range(rng.randint(3, 18)):
            w = rng.choice(CODE_WORDS)
            r = rng.random()
            if r < 0.2:
                line = "#include &lt;%s.h&gt;" % rng.choice(WORDS)
            elif r < 0.4:
                line = "if (%s &amp;&amp; %s-&gt;%s &lt; %d) {" % (
                    w, rng.choice(CODE_WORDS), rng.choice(WORDS), rng.randint(0, 512))
                depth += 1
            elif r < 0.55 and depth:
                line = "}"
                depth -= 1
            else:
                line = "%s = %s(%s, %d);   /* %s %s */" % (
                    rng.choice(CODE_WORDS), rng.choice(CODE_WORDS), w,
                    rng.randint(0, 4096), self.word(), self.word())
            lines.append("    " * depth + line)
        return '<pre class="programlisting">\n' + "\n".join(lines) + "\n</pre>\n"

    def comment(self):
        text = " ".join(self.word() for _ in range(self.rng.randint(3, 12)))
        return "<!-- %s -->\n" % text

    def quote(self):
        return "<blockquote><p>" + self.wrapped(self.sentence()) + "</p></blockquote>\n"

    def note(self):
        return ('<div class="note" style="margin-left: 0.5in; margin-right: 0.5in;">'
                '<h3 class="title">Note</h3>\n' + self.paragraph() + "</div>\n")

    def block(self):
        r = self.rng.random()
        for limit, make in ((0.05, self.contents), (0.40, self.paragraph), (0.52, self.heading),
                            (0.64, self.item_list), (0.72, self.definitions),
                            (0.81, self.table), (0.89, self.pre), (0.94, self.comment),
                            (0.99, self.note), (1.00, self.quote)):
            if r < limit:
                return make().encode("latin-1")
        return b""

    # --- pages ---------------------------------------------------------

    def page_head(self, title):
        n = self.page_number
        return (
            '<!DOCTYPE HTML PUBLIC "-//W3C//DTD HTML 4.01 Transitional//EN"\n'
            '  "http://www.w3.org/TR/html4/loose.dtd">\n'
            "<html lang=\"en\">\n<head>\n"
            '<meta http-equiv="Content-Type" content="text/html; charset=ISO-8859-1">\n'
            "<title>%s</title>\n"
            '<link rel="stylesheet" type="text/css" href="../style.css">\n'
            '<link rel="start" href="index.html" title="Manual">\n'
            '<meta name="generator" content="DocBook XSL Stylesheets V1.79.1">\n'
            '<style type="text/css">\n'
            "body { font-family: sans-serif; margin: 0 2em; }\n"
            "pre.programlisting { background: #eeeeee; padding: 0.5em; }\n"
            "</style>\n"
            '<script type="text/javascript">\n'
            "<!--\nfunction toggle(id) { var e = document.getElementById(id);"
            " if (e) e.style.display = (e.style.display == 'none') ? '' : 'none'; }\n// -->\n"
            "</script>\n</head>\n"
            '<body bgcolor="white" text="black" link="#0000FF" vlink="#840084">\n'
            '<div class="navheader"><table width="100%%" summary="Navigation header">\n'
            '<tr><th colspan="3" align="center">%s</th></tr>\n'
            '<tr><td width="20%%" align="left"><a accesskey="p" href="ch%02d.html">Prev</a>&nbsp;</td>\n'
            '<th width="60%%" align="center">Chapter %d</th>\n'
            '<td width="20%%" align="right">&nbsp;<a accesskey="n" href="ch%02d.html">Next</a></td></tr>\n'
            "</table><hr></div>\n"
            '<div class="chapter"><h1 class="title"><a name="ch%d"></a>Chapter %d. %s</h1>\n'
            % (title, title, n % 100, n % 100, (n + 1) % 100, n, n % 100, title))

    def page_foot(self):
        return (
            '</div>\n<div class="navfooter"><hr><table width="100%" summary="Navigation footer">\n'
            '<tr><td width="40%" align="left"><a accesskey="p" href="prev.html">Prev</a>&nbsp;</td>\n'
            '<td width="20%" align="center"><a accesskey="h" href="index.html">Home</a></td>\n'
            '<td width="40%" align="right">&nbsp;<a accesskey="n" href="next.html">Next</a></td></tr>\n'
            "</table></div>\n"
            "<address>Copyright &copy; 2003-2019 The Project Authors.\n"
            'Send comments to <a href="mailto:docs@example.org">docs@example.org</a>.</address>\n'
            "</body>\n</html>\n")

    def page(self, size):
        """One page of about `size` bytes (at least the head and the foot)."""
        rng = self.rng
        self.page_number += 1
        style = rng.random()
        dos = style < 0.30
        mixed = 0.30 <= style < 0.40
        title = " ".join(self.word() for _ in range(rng.randint(2, 5))).title()
        head = self.page_head(title).encode("latin-1")
        foot = self.page_foot().encode("latin-1")
        parts = [head]
        total = len(head) + len(foot)
        while total < size:
            block = rng.choice(self.pool)
            if mixed and rng.random() < 0.5:
                block = block.replace(b"\n", b"\r\n")
            parts.append(block)
            total += len(block)
        parts.append(foot)
        data = b"".join(parts)
        if dos:
            data = data.replace(b"\n", b"\r\n")
        return data


class TextPages:
    """Pages of headings, paragraphs, lists and tables whose words come from
    a function: the markup is the same for every kind of text."""

    def __init__(self, seed, word, encoding="utf-8"):
        self.rng = random.Random(seed)
        self.word = word
        self.encoding = encoding
        self.pool = [self.block() for _ in range(1200)]

    def words(self, low, high):
        return " ".join(self.word(self.rng) for _ in range(self.rng.randint(low, high)))

    def block(self):
        rng = self.rng
        r = rng.random()
        if r < 0.15:
            level = rng.randint(1, 3)
            return "<h%d>%s</h%d>\n" % (level, self.words(2, 6), level)
        if r < 0.65:
            return "<p>%s</p>\n" % self.words(20, 80)
        if r < 0.80:
            return "<ul>\n%s</ul>\n" % "".join("<li>%s</li>\n" % self.words(3, 15)
                                              for _ in range(rng.randint(2, 8)))
        if r < 0.92:
            rows = []
            for _ in range(rng.randint(2, 6)):
                rows.append("<tr>%s</tr>\n" % "".join("<td>%s</td>" % self.words(1, 5)
                                                    for _ in range(rng.randint(2, 4))))
            return "<table>\n%s</table>\n" % "".join(rows)
        return '<p><a href="http://example.org/%d">%s</a> %s</p>\n' % (
            rng.randint(1, 999), self.words(1, 4), self.words(5, 20))

    def page(self, size):
        head = ('<!DOCTYPE html>\n<html><head><meta charset="%s">\n<title>%s</title>\n'
                "</head>\n<body>\n" % (self.encoding, self.words(2, 5)))
        parts = [head]
        # Counted as the UTF-8 page, whatever the encoding.
        total = len(head.encode("utf-8")) - len(self.encoding) + len("utf-8")
        while total < size:
            block = self.rng.choice(self.pool)
            parts.append(block)
            total += len(block.encode("utf-8"))
        parts.append("</body>\n</html>\n")
        return "".join(parts).encode(self.encoding)


NAMED_REFERENCES = sorted(html.entities.html5)
LEGACY_REFERENCES = [name for name in NAMED_REFERENCES if not name.endswith(";")]
EDGE_REFERENCES = ["&#0;", "&#x0;", "&#xD800;", "&#xDFFF;", "&#x110000;", "&#1114111;",
                   "&#128;", "&#x80;", "&#x9F;", "&#150;", "&#x1F600;", "&#65533;",
                   "&#x;", "&#;", "&#12345678901234567890;"]


def reference_word(rng):
    """A word of text, or a character reference of some kind."""
    r = rng.random()
    if r < 0.45:
        return rng.choice(WORDS)
    if r < 0.75:
        return "&" + rng.choice(NAMED_REFERENCES)
    if r < 0.82:
        return "&#%d;" % rng.randint(32, 0x2FFF)
    if r < 0.89:
        return "&#x%X;" % rng.randint(32, 0x2FFF)
    if r < 0.93:
        # A legacy name without ';', followed by letters.
        return "&%s%s" % (rng.choice(LEGACY_REFERENCES), rng.choice(WORDS))
    if r < 0.97:
        return rng.choice(EDGE_REFERENCES)
    return rng.choice(["AT&T", "&unknown;", "a & b", "&amp", "&;", "&#", "R&D"])


# Ranges of letters: Latin with accents, Greek, Cyrillic, Chinese, Korean.
SCRIPTS = [(0xC0, 0xFF), (0x100, 0x17F), (0x3B1, 0x3C9), (0x430, 0x44F),
           (0x4E00, 0x9FFF), (0xAC00, 0xD7A3)]
PUNCTUATION = ["\u2014", "\u2013", "\u2018", "\u2019", "\u201C", "\u201D", "\u2026",
               "\u00A0", "\u20AC", "\u2122", "\u2190", "\u2192", "\u00AB", "\u00BB"]


def utf8_word(rng):
    """A word of mostly non-ASCII letters, now and then punctuation, an
    emoji or an ASCII word."""
    r = rng.random()
    if r < 0.08:
        return rng.choice(WORDS)
    if r < 0.16:
        return rng.choice(PUNCTUATION)
    if r < 0.20:
        return chr(rng.randint(0x1F600, 0x1F64F))
    low, high = rng.choice(SCRIPTS)
    return "".join(chr(rng.randint(low, high)) for _ in range(rng.randint(2, 9)))


CYRILLIC_PUNCTUATION = ["\u2014", "\u2013", "\u00AB", "\u00BB", "\u2026", ",", ".", "\u2116"]


def cyrillic_word(rng):
    """A word of Cyrillic letters, now and then an ASCII word or
    punctuation that windows-1251 has."""
    r = rng.random()
    if r < 0.08:
        return rng.choice(WORDS)
    if r < 0.14:
        return rng.choice(CYRILLIC_PUNCTUATION)
    word = "".join(chr(rng.randint(0x430, 0x44F)) for _ in range(rng.randint(2, 10)))
    return word.capitalize() if r < 0.25 else word


def write_text_pages(size, seed, word, encoding="utf-8"):
    pages = TextPages(seed, word, encoding)
    out = sys.stdout.buffer
    written = 0
    while written < size:
        data = pages.page(int(2048 * (60 ** pages.rng.random())))
        out.write(data)
        written += len(data.decode(encoding).encode("utf-8")) - len(encoding) + len("utf-8")
    out.flush()


def write_stream(size, seed):
    writer = Writer(seed)
    out = sys.stdout.buffer
    written = 0
    while written < size:
        # Pages of 2 to 120 KiB, small ones more often, as in real manuals.
        target = int(2048 * (60 ** writer.rng.random()))
        data = writer.page(target)
        out.write(data)
        written += len(data)
    out.flush()


def write_pages(count, folder, seed, smallest, largest):
    writer = Writer(seed)
    os.makedirs(folder, exist_ok=True)
    for i in range(count):
        size = writer.rng.randint(smallest, largest)
        data = writer.page(size)[:size]
        with open(os.path.join(folder, "P%04d.HTM" % i), "wb") as f:
            f.write(data)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    sub = parser.add_subparsers(dest="what", required=True)
    stream = sub.add_parser("stream", help="SIZE bytes of pages on standard output")
    stream.add_argument("size", type=int)
    stream.add_argument("--seed", type=int, default=1)
    pages = sub.add_parser("pages", help="COUNT page files in DIR")
    pages.add_argument("count", type=int)
    pages.add_argument("dir")
    pages.add_argument("--seed", type=int, default=2)
    pages.add_argument("--min", type=int, default=1024)
    pages.add_argument("--max", type=int, default=65536)
    for name, seed, what in (("references", 3, "pages dense in character references"),
                             ("utf8", 4, "UTF-8 pages of mostly non-ASCII text")):
        kind = sub.add_parser(name, help="SIZE bytes of %s on standard output" % what)
        kind.add_argument("size", type=int)
        kind.add_argument("--seed", type=int, default=seed)
    cyrillic = sub.add_parser("cyrillic", help="pages of Cyrillic text, SIZE bytes in UTF-8, on standard output")
    cyrillic.add_argument("size", type=int)
    cyrillic.add_argument("--seed", type=int, default=5)
    cyrillic.add_argument("--encoding", default="utf-8")
    args = parser.parse_args()
    if args.what == "stream":
        write_stream(args.size, args.seed)
    elif args.what == "references":
        write_text_pages(args.size, args.seed, reference_word)
    elif args.what == "utf8":
        write_text_pages(args.size, args.seed, utf8_word)
    elif args.what == "cyrillic":
        write_text_pages(args.size, args.seed, cyrillic_word, args.encoding)
    else:
        write_pages(args.count, args.dir, args.seed, args.min, args.max)


if __name__ == "__main__":
    main()
