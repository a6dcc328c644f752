#!/usr/bin/env python3
"""Writes src/text/generated/ascii_tables.cpp, the clean mode's character tables:
the ASCII text of every code point and HTML's named character references.
It writes data only: the code that reads the tables is in ascii_tables.h
and named_references.cpp.

Reads only the committed data of data/ (see data/README.md):
  data/cldr/Latin-ASCII.xml       CLDR's Latin-ASCII transliteration
  data/cldr/*-Latin.xml, ...      CLDR's transforms of other scripts to Latin
                                  and the steps they call (cldr_rule_reader.py,
                                  cldr_transforms.py, unicode_properties.py)
  data/unicode/UnicodeData.txt    categories, decompositions, lower case
  data/unicode/Scripts.txt        the script of each code point
  data/unicode/CompositionExclusions.txt
  data/unicode/PropList.txt       binary properties ([:Ideographic:])
  data/unicode/Blocks.txt         blocks ([:block=Arabic:])
  data/unicode/ScriptExtensions.txt  the scripts that share a character
  data/ascii-overrides.tsv        texts that win over CLDR's
  data/html/entities.tsv          HTML's named character references

Usage:
  scripts/gen_clean_tables.py [--output FILE]
  scripts/gen_clean_tables.py --cross-check    compare with ICU's uconv
  (scripts/cross_check_scripts.py compares the other scripts with ICU)

Python 3 standard library only; the result depends on the data alone.
"""

import argparse
import glob
import os
import subprocess
import sys
import xml.etree.ElementTree

import cldr_rule_reader
import cldr_transforms
import unicode_properties

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUTPUT = "src/text/generated/ascii_tables.cpp"
CLDR_TRANSFORM = "data/cldr/Latin-ASCII.xml"
UNICODE_DATA = "data/unicode/UnicodeData.txt"
SCRIPTS = "data/unicode/Scripts.txt"
COMPOSITION_EXCLUSIONS = "data/unicode/CompositionExclusions.txt"
PROP_LIST = "data/unicode/PropList.txt"
BLOCKS = "data/unicode/Blocks.txt"
SCRIPT_EXTENSIONS = "data/unicode/ScriptExtensions.txt"
# CLDR's transforms to Latin and the steps they call, one XML file each
# beside Latin-ASCII.xml.
CLDR_FOLDER = "data/cldr"
OVERRIDES = "data/ascii-overrides.tsv"
ENTITIES = "data/html/entities.tsv"

CODE_POINTS = 0x110000
UNKNOWN = "?"
# The white space that a text may hold besides printable ASCII: TAB, LF,
# FF, CR.
WHITE_SPACE = "\t\n\f\r"
HARD_BLANK = "hard-blank"
# Marks a text that a blank separates from a word before it (the syllable
# of a Han character), as ICU's Han-Latin spaces them.
SPACED = "\x01"
# The flags of a text slot.
SLOT_HARD_BLANK = 1
SLOT_SPACED = 2
SLOT_OFFSET_BITS = 22
# text_table::kShift of ascii_tables.h.
TEXT_SHIFT = 7

# The scripts whose characters CLDR's transform to Latin turns into Latin
# letters before Latin-ASCII, as ICU's Any-Latin picks a transform by the
# script of a character.
SCRIPT_TRANSFORMS = {
    "Arabic": "Arabic-Latin", "Armenian": "Armenian-Latin", "Bengali": "Bengali-Latin",
    "Cyrillic": "Cyrillic-Latin", "Devanagari": "Devanagari-Latin",
    "Georgian": "Georgian-Latin", "Greek": "Greek-Latin", "Gujarati": "Gujarati-Latin",
    "Gurmukhi": "Gurmukhi-Latin", "Han": "Han-Latin", "Hangul": "Hangul-Latin",
    "Hebrew": "Hebrew-Latin", "Hiragana": "Hiragana-Latin", "Kannada": "Kannada-Latin",
    "Katakana": "Katakana-Latin", "Malayalam": "Malayalam-Latin", "Oriya": "Oriya-Latin",
    "Tamil": "Tamil-Latin", "Telugu": "Telugu-Latin", "Thai": "Thai-Latin",
}
# The short names of those scripts, as ScriptExtensions.txt writes them.
SCRIPT_CODES = {
    "Arab": "Arabic", "Armn": "Armenian", "Beng": "Bengali", "Cyrl": "Cyrillic",
    "Deva": "Devanagari", "Geor": "Georgian", "Grek": "Greek", "Gujr": "Gujarati",
    "Guru": "Gurmukhi", "Hani": "Han", "Hang": "Hangul", "Hebr": "Hebrew", "Hira": "Hiragana",
    "Knda": "Kannada", "Kana": "Katakana", "Mlym": "Malayalam", "Orya": "Oriya",
    "Taml": "Tamil", "Telu": "Telugu", "Thai": "Thai",
}


class DataError(Exception):
    pass


def read_lines(relative_path):
    with open(os.path.join(ROOT, relative_path), encoding="utf-8") as f:
        return f.read().split("\n")


def data_lines(relative_path):
    """The (line number, fields) of each line that is not a comment, the
    fields split at ';' as the Unicode Character Database writes them."""
    for number, line in enumerate(read_lines(relative_path), 1):
        line = line.split("#", 1)[0].strip()
        if line:
            yield number, [field.strip() for field in line.split(";")]


def parse_range(text):
    first, _, last = text.partition("..")
    return int(first, 16), int(last or first, 16)


# ---------------------------------------------------------------- Unicode


class UnicodeCharacters:
    """General category, combining class, canonical decomposition and
    script of every code point, and the canonical compositions."""

    def __init__(self):
        self.category = ["Cn"] * CODE_POINTS
        self.combining_class = [0] * CODE_POINTS
        self.decomposition = {}
        self.compatibility_decomposition = {}
        self.lowercase = {}
        self.script = ["Unknown"] * CODE_POINTS
        self.read_unicode_data()
        self.read_scripts()
        self.composition = self.canonical_compositions()

    def read_unicode_data(self):
        range_first = None
        for number, fields in data_lines(UNICODE_DATA):
            if len(fields) != 15:
                raise DataError("%s:%d: 15 fields expected" % (UNICODE_DATA, number))
            cp = int(fields[0], 16)
            name, category, ccc, decomposition = fields[1], fields[2], int(fields[3]), fields[5]
            if name.endswith(", First>"):
                range_first = cp
                continue
            first = range_first if name.endswith(", Last>") else cp
            range_first = None
            for c in range(first, cp + 1):
                self.category[c] = category
                self.combining_class[c] = ccc
            if decomposition and not decomposition.startswith("<"):
                self.decomposition[cp] = [int(part, 16) for part in decomposition.split()]
            elif decomposition:
                self.compatibility_decomposition[cp] = [
                    int(part, 16) for part in decomposition.split()[1:]]
            if fields[13]:
                self.lowercase[cp] = int(fields[13], 16)

    def read_scripts(self):
        for number, fields in data_lines(SCRIPTS):
            first, last = parse_range(fields[0])
            for c in range(first, last + 1):
                self.script[c] = fields[1]

    def canonical_compositions(self):
        excluded = set()
        for _, fields in data_lines(COMPOSITION_EXCLUSIONS):
            first, last = parse_range(fields[0])
            excluded.update(range(first, last + 1))
        compositions = {}
        for cp, parts in self.decomposition.items():
            # Singletons and decompositions that begin with a combining
            # character never compose (Full_Composition_Exclusion).
            if len(parts) != 2 or cp in excluded:
                continue
            if self.combining_class[cp] != 0 or self.combining_class[parts[0]] != 0:
                continue
            compositions[tuple(parts)] = cp
        return compositions

    def is_hangul_syllable(self, cp):
        return 0xAC00 <= cp <= 0xD7A3

    def full_decomposition(self, cp):
        if self.is_hangul_syllable(cp):
            raise DataError("U+%04X: Hangul syllables are not decomposed here" % cp)
        parts = self.decomposition.get(cp)
        if parts is None:
            return [cp]
        result = []
        for part in parts:
            result.extend(self.full_decomposition(part))
        return result

    def nfd(self, text):
        chars = []
        for c in text:
            chars.extend(self.full_decomposition(ord(c)))
        # Canonical order: a stable sort of each run of combining characters
        # by their class.
        i = 0
        while i < len(chars):
            if self.combining_class[chars[i]] == 0:
                i += 1
                continue
            j = i
            while j < len(chars) and self.combining_class[chars[j]] != 0:
                j += 1
            chars[i:j] = sorted(chars[i:j], key=lambda c: self.combining_class[c])
            i = j
        return "".join(map(chr, chars))

    def nfc(self, text):
        chars = [ord(c) for c in self.nfd(text)]
        if not chars:
            return ""
        result = [chars[0]]
        starter = 0 if self.combining_class[chars[0]] == 0 else None
        last_class = None
        for c in chars[1:]:
            ccc = self.combining_class[c]
            blocked = last_class is not None and (last_class == 0 or last_class >= ccc)
            if starter is not None and not blocked:
                composite = self.composition.get((result[starter], c))
                if composite is not None:
                    result[starter] = composite
                    continue
            if ccc == 0:
                starter = len(result)
                last_class = None
            else:
                last_class = ccc
            result.append(c)
        return "".join(map(chr, result))


# ---------------------------------------------------------- CLDR transform


class RuleSyntaxError(DataError):
    pass


def transform_rules():
    """The rule text of the Latin to ASCII transform of the XML file."""
    tree = xml.etree.ElementTree.parse(os.path.join(ROOT, CLDR_TRANSFORM))
    found = [t for t in tree.iter("transform")
             if t.get("source") == "Latin" and t.get("target") == "ASCII"]
    if len(found) != 1:
        raise DataError("%s: one Latin to ASCII transform expected" % CLDR_TRANSFORM)
    rules = found[0].findall("tRule")
    if len(rules) != 1:
        raise DataError("%s: one tRule expected" % CLDR_TRANSFORM)
    return rules[0].text


class LatinAscii:
    """CLDR's Latin-ASCII applied to one code point at a time.

    The transform is a filter and four passes: NFD, a rule that drops the
    nonspacing marks after a Latin letter or a digit, NFC, and the
    conversion rules, each of which here takes one character.  The reader
    accepts only that shape and stops on any other rule."""

    def __init__(self, characters):
        self.characters = characters
        self.properties = character_properties(characters)
        self.filter = None
        self.mark_base = None     # the letters and digits whose marks go
        self.marks = None         # the marks that go
        self.conversions = {}     # one character -> its text
        self.read(cldr_rule_reader.split_rules(transform_rules()))

    def read(self, rules):
        passes = []
        for rule in rules:
            if rule.startswith("::"):
                passes.append(rule[2:].strip())
            elif rule:
                self.read_rule(rule, len(passes))
            else:
                raise RuleSyntaxError("unsupported rule %r" % rule)
        if len(passes) != 3 or passes[1:] != ["NFD()", "NFC()"]:
            raise RuleSyntaxError("a filter, NFD() and NFC() expected, found %r" % passes)
        self.filter = cldr_rule_reader.RuleReader(passes[0], self.properties).unicode_set()
        if self.mark_base is None:
            raise RuleSyntaxError("the rule that drops marks is missing")

    def read_rule(self, rule, pass_number):
        tokens = self.tokens(rule)
        arrows = [i for i, token in enumerate(tokens) if token == ("syntax", "→")]
        if len(arrows) != 1:
            raise RuleSyntaxError("one arrow expected: %r" % rule)
        source_tokens = tokens[:arrows[0]]
        target_tokens = tokens[arrows[0] + 1:]
        if pass_number == 2:
            if (len(source_tokens) != 4 or target_tokens
                    or [kind for kind, _ in source_tokens] != ["set", "syntax", "set", "syntax"]
                    or source_tokens[1][1] != "{" or source_tokens[3][1] != "+"):
                raise RuleSyntaxError("unsupported rule between NFD and NFC: %r" % rule)
            self.mark_base = source_tokens[0][1]
            self.marks = source_tokens[2][1]
            return
        if pass_number != 3:
            raise RuleSyntaxError("unsupported rule before NFD: %r" % rule)
        if len(source_tokens) != 1 or source_tokens[0][0] != "char":
            raise RuleSyntaxError("a rule for one character expected: %r" % rule)
        if any(kind != "char" for kind, _ in target_tokens):
            raise RuleSyntaxError("a text expected after the arrow: %r" % rule)
        source_char = source_tokens[0][1]
        # Of two rules for one character the first applies.
        self.conversions.setdefault(source_char, "".join(text for _, text in target_tokens))

    def tokens(self, side):
        return cldr_rule_reader.RuleReader(side, self.properties).tokens()

    def drop_marks(self, text):
        result = []
        i = 0
        while i < len(text):
            if result and ord(result[-1]) in self.mark_base and ord(text[i]) in self.marks:
                while i < len(text) and ord(text[i]) in self.marks:
                    i += 1
                continue
            result.append(text[i])
            i += 1
        return "".join(result)

    def text_of_string(self, text):
        """The transform's result for a text: each run of characters that
        the filter lets through converted, the others left as they are."""
        return cldr_transforms.Transforms.run_filtered(text, self.filter, self.convert)

    def convert(self, text):
        text = self.characters.nfc(self.drop_marks(self.characters.nfd(text)))
        return "".join(self.conversions.get(c, c) for c in text)

    def text_of(self, cp):
        """The transform's result for the one character `cp`, or None when
        the filter leaves it unchanged."""
        if cp not in self.filter:
            return None
        text = self.characters.nfd(chr(cp))
        text = self.drop_marks(text)
        text = self.characters.nfc(text)
        return "".join(self.conversions.get(c, c) for c in text)


# ------------------------------------------------------------- ASCII texts


def is_ascii_text(text):
    return all(" " <= c <= "~" for c in text)


def is_allowed_text(cp, text):
    """Printable ASCII, or the white space TAB, LF, FF or CR as the text of
    itself."""
    return is_ascii_text(text) or (text == chr(cp) and text in WHITE_SPACE)


def read_overrides():
    """code point -> text, or HARD_BLANK."""
    overrides = {}
    for number, line in enumerate(read_lines(OVERRIDES), 1):
        if not line or line.startswith("#"):
            continue
        where = "%s:%d" % (OVERRIDES, number)
        fields = line.split("\t")
        if len(fields) != 3 or not fields[2]:
            raise DataError("%s: three fields separated by TAB expected" % where)
        code_points, text, _ = fields
        if not code_points.startswith("U+"):
            raise DataError("%s: a code point U+XXXX expected" % where)
        first, last = parse_range(code_points.replace("U+", ""))
        for cp in range(first, last + 1):
            if cp in overrides:
                raise DataError("%s: U+%04X is listed twice" % (where, cp))
            if text == "self":
                overrides[cp] = chr(cp)
            elif text == HARD_BLANK:
                overrides[cp] = HARD_BLANK
            elif len(text) >= 2 and text[0] == '"' and text[-1] == '"' and '"' not in text[1:-1]:
                overrides[cp] = text[1:-1]
            else:
                raise DataError('%s: a text "...", self or %s expected' % (where, HARD_BLANK))
            if overrides[cp] != HARD_BLANK and not is_allowed_text(cp, overrides[cp]):
                raise DataError("%s: U+%04X: not printable ASCII or white space" % (where, cp))
    return overrides


def transform_texts(characters):
    """The transform's result for every code point (None where it leaves
    the character as it is)."""
    transform = LatinAscii(characters)
    return [transform.text_of(cp) for cp in range(CODE_POINTS)]


def character_properties(characters):
    """The properties that the rules' sets name ([:Latin:], [:Mn:], ...)."""
    return unicode_properties.Properties(
        characters, os.path.join(ROOT, PROP_LIST), os.path.join(ROOT, BLOCKS))


def script_transforms(characters):
    paths = sorted(glob.glob(os.path.join(ROOT, CLDR_FOLDER, "*.xml")))
    return cldr_transforms.Transforms(paths, character_properties(characters))


def script_text(characters, transforms, latin_ascii, name, cp):
    """The ASCII text that transform `name` and Latin-ASCII give `cp`, or
    None."""
    latin = transforms.run(name, chr(cp))
    if latin == chr(cp):
        return None
    # A combining mark left after Latin-ASCII (as under a Cyrillic hard
    # sign's quote) shows nothing on its own and goes.
    text = "".join(c for c in latin_ascii.text_of_string(latin)
                   if characters.category[ord(c)] != "Mn")
    if is_ascii_text(text) and len(text) > 1 and text.isupper() and characters.category[cp] == "Lu":
        # A capital that becomes several letters is written as CLDR writes
        # it before a small letter (Θ "Th"), the usual case in running text.
        text = text[0] + text[1:].lower()
    return text if is_ascii_text(text) else None


def shared_characters():
    """code point -> the scripts of SCRIPT_TRANSFORMS that its Script_Extensions
    name, for the characters that are shared by several scripts."""
    shared = {}
    for _, fields in data_lines(SCRIPT_EXTENSIONS):
        first, last = parse_range(fields[0])
        scripts = [SCRIPT_CODES[code] for code in fields[1].split() if code in SCRIPT_CODES]
        if scripts:
            for cp in range(first, last + 1):
                shared[cp] = scripts
    return shared


def script_texts(characters, transforms=None):
    """code point -> its text through the transform to Latin of its script
    (SCRIPT_TRANSFORMS) and then Latin-ASCII, for the code points of those
    scripts; a text with a character that is not ASCII left is None.  Each
    code point is transformed alone: the rules that look at its neighbours
    do not apply."""
    transforms = transforms or script_transforms(characters)
    latin_ascii = LatinAscii(characters)
    shared = shared_characters()
    texts = {}
    for cp in range(CODE_POINTS):
        name = SCRIPT_TRANSFORMS.get(characters.script[cp])
        if name is not None:
            texts[cp] = script_text(characters, transforms, latin_ascii, name, cp)
            continue
        # Characters that these scripts share (the Arabic comma, the
        # Devanagari danda, the kana's prolonged sound mark), where
        # Latin-ASCII has no text for them: the text of the first of their
        # scripts whose transform gives one.
        if cp not in shared or is_ascii_text(latin_ascii.text_of_string(chr(cp))):
            continue
        for script in shared[cp]:
            text = script_text(characters, transforms, latin_ascii, SCRIPT_TRANSFORMS[script], cp)
            if text is not None:
                texts[cp] = text
                break
    return texts


def ascii_texts(characters, transformed, scripts, overrides):
    """The final text of every code point: the override, else the
    transform's result when it is ASCII, else UNKNOWN."""
    texts = []
    for cp in range(CODE_POINTS):
        text = overrides.get(cp)
        if text is None and cp in scripts:
            text = scripts[cp]
            if text is None:
                # A mark of these scripts that gives nothing ASCII alone
                # belongs to the letter before it, like a Latin accent.
                text = "" if characters.category[cp][0] == "M" else UNKNOWN
            elif characters.script[cp] == "Han" and text.strip():
                text = SPACED + text.strip()
        elif text is None:
            text = transformed[cp]
            if text is None or not is_ascii_text(text):
                # A nonspacing mark that the filter lets through is dropped
                # after a Latin letter or a digit; read on its own it
                # follows the character it belongs to, whose text already
                # stands for both.
                if text is not None and characters.category[cp] == "Mn":
                    text = ""
                else:
                    text = UNKNOWN
        if text != HARD_BLANK and not is_allowed_text(cp, text.lstrip(SPACED)):
            raise DataError("U+%04X: text %r is not printable ASCII or white space" % (cp, text))
        texts.append(text)
    return texts


# ------------------------------------------------------------ table layout


def element_type(values):
    largest = max(values) if values else 0
    for limit, name, size in ((0xFF, "std::uint8_t", 1), (0xFFFF, "std::uint16_t", 2),
                              (0xFFFFFFFF, "std::uint32_t", 4)):
        if largest <= limit:
            return name, size
    raise DataError("value too large for a table: %d" % largest)


def split_bins(values, shifts=None):
    """Two arrays and a shift such that
    values[i] == t2[(t1[i >> shift] << shift) + (i & ((1 << shift) - 1))],
    with the shift of `shifts` that makes them smallest in bytes."""
    best = None
    for shift in shifts or range(0, len(values).bit_length()):
        size = 1 << shift
        t1 = []
        t2 = []
        blocks = {}
        for start in range(0, len(values), size):
            block = tuple(values[start:start + size])
            number = blocks.get(block)
            if number is None:
                number = len(blocks)
                blocks[block] = number
                t2.extend(block)
            t1.append(number)
        total = len(t1) * element_type(t1)[1] + len(t2) * element_type(t2)[1]
        if best is None or total < best[0]:
            best = (total, t1, t2, shift)
    _, t1, t2, shift = best
    mask = (1 << shift) - 1
    for i, value in enumerate(values):
        assert t2[(t1[i >> shift] << shift) + (i & mask)] == value
    return t1, t2, shift


def c_string(text):
    out = []
    for i, c in enumerate(text):
        if c in '"\\' or (c == "?" and i > 0 and text[i - 1] == "?"):
            # A '?' after a '?' is escaped, so no trigraph can ever form.
            out.append("\\" + c)
        elif " " <= c <= "~":
            out.append(c)
        else:
            out.append("\\%03o" % ord(c))
    return '"' + "".join(out) + '"'


def c_array(type_name, name, values, per_line=16, storage="constexpr"):
    lines = ["%s %s %s[] = {" % (storage, type_name, name)]
    for start in range(0, len(values), per_line):
        lines.append("    " + ", ".join(str(v) for v in values[start:start + per_line]) + ",")
    lines.append("};")
    return "\n".join(lines)


def c_string_pool(name, pieces, width=72, storage="constexpr"):
    """One char array holding the pieces one after the other, written as
    adjacent string literals (no NUL between pieces, one at the end)."""
    lines = ["%s char %s[] =" % (storage, name)]
    line = ""
    for piece in pieces:
        literal = c_string(piece)
        if line and len(line) + 1 + len(literal) > width:
            lines.append("    " + line)
            line = ""
        line += (" " if line else "") + literal
    lines.append("    " + (line or '""') + ";")
    return "\n".join(lines)


def text_table(texts):
    """The distinct texts, UNKNOWN first, and the number of each code
    point's text."""
    distinct = sorted(set(texts), key=lambda t: (t != UNKNOWN, t == HARD_BLANK, t))
    numbers = {text: n for n, text in enumerate(distinct)}
    return distinct, [numbers[text] for text in texts]


def pool_pieces(distinct):
    """(pool pieces, offset of each text, size of each text, flags of each
    text); a text that ends another one is not stored twice."""
    pieces, offsets, sizes, flags = [], [], [], []
    bodies = []
    for text in distinct:
        is_hard = text == HARD_BLANK
        body = " " if is_hard else text.lstrip(SPACED)
        bodies.append(body)
        sizes.append(len(body))
        flags.append((SLOT_HARD_BLANK if is_hard else 0)
                     | (SLOT_SPACED if text.startswith(SPACED) else 0))
    # Longest first, so that a body found inside the pool so far is reused.
    where = {}
    pool = ""
    for body in sorted(set(bodies), key=lambda b: (-len(b), b)):
        found = pool.find(body)
        if found < 0:
            found = len(pool)
            pool += body
            pieces.append(body)
        where[body] = found
    offsets = [where[body] for body in bodies]
    return pieces, offsets, sizes, flags


# ------------------------------------------------------- named references


def read_entities():
    """Sorted list of (name, [code points])."""
    entities = []
    for number, line in enumerate(read_lines(ENTITIES), 1):
        if not line or line.startswith("#"):
            continue
        fields = line.split("\t")
        if len(fields) != 2:
            raise DataError("%s:%d: a name and its code points expected" % (ENTITIES, number))
        name, code_points = fields
        if not name.isascii() or not all(c.isalnum() or c == ";" for c in name):
            raise DataError("%s:%d: a name of letters and digits expected" % (ENTITIES, number))
        chars = [int(part[2:], 16) for part in code_points.split()]
        if not 1 <= len(chars) <= 2:
            raise DataError("%s:%d: one or two code points expected" % (ENTITIES, number))
        entities.append((name, chars))
    entities.sort(key=lambda entity: entity[0].encode("ascii"))
    names = [name for name, _ in entities]
    if len(set(names)) != len(names):
        raise DataError("%s: a name is listed twice" % ENTITIES)
    return entities


# ------------------------------------------------------------------ output


def source_file(texts, entities):
    distinct, numbers = text_table(texts)
    # The shift is fixed, as the lookup of ascii_tables.h is written for it.
    t1, t2, shift = split_bins(numbers, [TEXT_SHIFT])
    pieces, offsets, sizes, flags = pool_pieces(distinct)
    if sum(len(piece) for piece in pieces) >= 1 << SLOT_OFFSET_BITS or max(sizes) > 0xFF:
        raise DataError("the text pool outgrows the offsets of its slots")

    names = [name for name, _ in entities]
    name_offsets = [0]
    for name in names:
        name_offsets.append(name_offsets[-1] + len(name))
    if name_offsets[-1] > 0xFFFF:
        raise DataError("the name pool outgrows its 16-bit offsets")
    longest = max(len(name) for name in names)

    if max(t1) > 0xFFFF or max(t2) > 0xFFFF:
        raise DataError("the text blocks or numbers outgrow 16 bits")
    slots = [(offset << 10) | (size << 2) | flag
             for offset, size, flag in zip(offsets, sizes, flags)]
    char_rows = []
    for _, chars in entities:
        second = chars[1] if len(chars) > 1 else 0
        char_rows.append("{0x%04X, 0x%04X}," % (chars[0], second))
    char_lines = ["    " + " ".join(char_rows[i:i + 4]) for i in range(0, len(char_rows), 4)]

    sources = ", ".join([CLDR_FOLDER + "/*.xml", UNICODE_DATA, SCRIPTS, COMPOSITION_EXCLUSIONS,
                         PROP_LIST, BLOCKS, OVERRIDES, ENTITIES])
    parts = [
        "// Generated by scripts/gen_clean_tables.py from %s; do not edit." % sources,
        "// The ASCII text of every code point (CLDR's transforms to Latin of the scripts",
        "// that have one, then Latin-ASCII, with the overrides) and HTML's named",
        "// character references.",
        "#include <cstddef>",
        "#include <cstdint>",
        "#include <iterator>",
        "#include <string_view>",
        "",
        '#include "text/ascii_tables.h"',
        "",
        "static_assert(kLongestReferenceName == %d, \"kLongestReferenceName of ascii_tables.h"
        " is the length of the longest name\");" % longest,
        "",
        "static_assert(text_table::kShift == %d);" % shift,
        "",
        "// %d distinct texts, %d blocks of %d code points."
        % (len(distinct), len(t2) >> shift, 1 << shift),
        c_string_pool("text_table::kPool", pieces, storage="const"),
        "",
        c_array("std::uint32_t", "text_table::kSlots", slots, per_line=8, storage="const"),
        "",
        c_array("std::uint16_t", "text_table::kBlocks", t1, storage="const"),
        "",
        c_array("std::uint16_t", "text_table::kNumbers", t2, storage="const"),
        "",
        "static_assert(std::size(text_table::kBlocks) << text_table::kShift == 0x110000);",
        "",
        "// The names in byte order, one after the other: name i is",
        "// kNamePool[kNameOffsets[i] .. kNameOffsets[i + 1]).",
        c_string_pool("reference_table::kNamePool", names, storage="const"),
        "",
        c_array("std::uint16_t", "reference_table::kNameOffsets", name_offsets, per_line=12, storage="const"),
        "",
        "// The one or two code points of name i; the second is 0 when there is one.",
        "const char32_t reference_table::kNameChars[][2] = {",
        "\n".join(char_lines),
        "};",
        "",
        "const std::size_t reference_table::kNameCount = std::size(reference_table::kNameChars);",
        "static_assert(std::size(reference_table::kNameOffsets) == std::size(reference_table::kNameChars) + 1);",
        "",
    ]
    return "\n".join(parts)


def generate(output_path):
    characters = UnicodeCharacters()
    transformed = transform_texts(characters)
    texts = ascii_texts(characters, transformed, script_texts(characters), read_overrides())
    source = source_file(texts, read_entities())
    with open(output_path, "w", encoding="ascii", newline="\n") as out:
        out.write(source)


# ------------------------------------------------------------- cross-check


def cross_check():
    """Compares the transform's result, before the overrides, with ICU's
    Latin-ASCII (uconv -x Latin-ASCII) for every code point but the
    surrogates and LF, and prints the disagreements by kind."""
    characters = UnicodeCharacters()
    transformed = transform_texts(characters)
    sample = [cp for cp in range(CODE_POINTS)
              if not 0xD800 <= cp <= 0xDFFF and cp != 0x0A]
    text = "".join(chr(cp) + "\n" for cp in sample)
    try:
        result = subprocess.run(["uconv", "-f", "utf-8", "-t", "utf-8", "-x", "Latin-ASCII"],
                                input=text.encode("utf-8"), stdout=subprocess.PIPE, check=True)
    except FileNotFoundError:
        raise DataError("uconv not found (Debian's package icu-devtools)")
    icu_lines = result.stdout.decode("utf-8").split("\n")
    if len(icu_lines) != len(sample) + 1:
        raise DataError("uconv gave %d lines for %d" % (len(icu_lines) - 1, len(sample)))
    kinds = {}
    for cp, icu in zip(sample, icu_lines):
        ours = transformed[cp]
        if ours is None:
            ours = chr(cp)
        if ours == icu:
            continue
        if icu == chr(cp):
            kind = "ICU leaves it as it is, here a text"
        elif ours == chr(cp):
            kind = "ICU gives a text, here left as it is"
        elif is_ascii_text(ours) and is_ascii_text(icu):
            kind = "both ASCII, different texts"
        else:
            kind = "other"
        kinds.setdefault(kind, []).append((cp, ours, icu))
    total = sum(len(cases) for cases in kinds.values())
    print("%d code points compared, %d disagreements" % (len(sample), total))
    for kind, cases in sorted(kinds.items()):
        print("\n%s: %d" % (kind, len(cases)))
        for cp, ours, icu in cases[:25]:
            print("  U+%04X %s: here %r, ICU %r" % (cp, characters.category[cp], ours, icu))
        if len(cases) > 25:
            print("  ...")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--output", default=os.path.join(ROOT, OUTPUT),
                        help="the file to write (default: %s)" % OUTPUT)
    parser.add_argument("--cross-check", action="store_true",
                        help="compare CLDR's texts here with ICU's uconv, write nothing")
    arguments = parser.parse_args()
    try:
        if arguments.cross_check:
            cross_check()
        else:
            generate(arguments.output)
    except (DataError, cldr_transforms.TransformError, unicode_properties.PropertyError,
            OSError) as error:
        sys.exit("gen_clean_tables.py: %s" % error)


if __name__ == "__main__":
    main()
