"""The reader of CLDR's transform rules (Unicode's LDML, Transforms): a rule
text split into its statements, and each statement read into tokens, with
the escapes, quotes and Unicode sets of the rule syntax read one way for
every rule: the Latin-ASCII rules of gen_clean_tables.py and the transforms
of the other scripts in cldr_transforms.py.

Python 3 standard library only.
"""

import re

from unicode_properties import CODE_POINTS

ARROWS = {"→": ">", "←": "<", "↔": "<>"}
# Characters that are rule syntax when not quoted or escaped.
SYNTAX = set("[]{}|$@^*?+().<>'\\")


# What the rule syntax skips between tokens (Unicode's Pattern_White_Space:
# the files write direction marks around Hebrew points).
PATTERN_WHITE_SPACE = set("\t\n\x0b\x0c\r \x85\u200e\u200f\u2028\u2029")


class TransformError(Exception):
    pass


def split_rules(text):
    """The statements of a rule text, each without its ';', comments
    dropped; quotes and escapes are kept for the parser."""
    rules, current = [], []
    in_quote = False
    depth = 0
    i = 0
    while i < len(text):
        c = text[i]
        if c == "\\" and not in_quote and i + 1 < len(text):
            current.append(text[i:i + 2])
            i += 2
            continue
        if c == "'" and depth == 0:
            in_quote = not in_quote
        elif not in_quote and c == "[":
            depth += 1
        elif not in_quote and c == "]":
            depth -= 1
        elif not in_quote and depth == 0 and c == "#":
            while i < len(text) and text[i] != "\n":
                i += 1
            continue
        elif not in_quote and depth == 0 and c == ";":
            rules.append("".join(current).strip())
            current = []
            i += 1
            continue
        current.append(c)
        i += 1
    rest = "".join(current).strip()
    if rest:
        rules.append(rest)
    return [rule for rule in rules if rule]


class RuleReader:
    """Reads the tokens of a rule: ('char', c), ('set', members), ('ref', n)
    for $n, and ('syntax', c); a variable stands for its tokens.  Sets of
    [:property:] and \\p{property} are looked up in `properties` (a
    unicode_properties.Properties)."""

    def __init__(self, text, properties, variables=None):
        self.text = text
        self.pos = 0
        self.properties = properties
        self.variables = {} if variables is None else variables

    def more(self):
        while self.pos < len(self.text) and self.text[self.pos] in PATTERN_WHITE_SPACE:
            self.pos += 1
        return self.pos < len(self.text)

    def escape(self):
        """At a backslash: \\uXXXX, \\UXXXXXXXX, \\x{X...}, \\n, \\t, \\r, or
        any other character itself."""
        kind = self.text[self.pos + 1:self.pos + 2]
        if not kind:
            raise TransformError("a backslash ends %r" % self.text)
        if kind in "uU":
            width = 4 if kind == "u" else 8
            digits = self.text[self.pos + 2:self.pos + 2 + width]
            if len(digits) != width or not all(c in "0123456789abcdefABCDEF" for c in digits):
                raise TransformError("short escape in %r" % self.text)
            self.pos += 2 + width
            return chr(int(digits, 16))
        if kind == "x" and self.text.startswith("{", self.pos + 2):
            end = self.text.index("}", self.pos)
            value = chr(int(self.text[self.pos + 3:end], 16))
            self.pos = end + 1
            return value
        self.pos += 2
        return {"n": "\n", "t": "\t", "r": "\r"}.get(kind, kind)

    def quoted(self):
        """At a quote: '' is a quote; else the text up to the next quote,
        where '' inside stands for a quote."""
        if self.text.startswith("''", self.pos):
            self.pos += 2
            return "'"
        text = ""
        while True:
            end = self.text.find("'", self.pos + 1)
            if end < 0:
                raise TransformError("unterminated quote in %r" % self.text)
            text += self.text[self.pos + 1:end]
            self.pos = end + 1
            if not self.text.startswith("'", self.pos):
                return text
            text += "'"

    def tokens(self):
        result = []
        while self.more():
            c = self.text[self.pos]
            if c == "[" or self.text.startswith(("\\p", "\\P"), self.pos):
                result.append(("set", frozenset(self.unicode_set())))
            elif c == "\\":
                result.append(("char", self.escape()))
            elif c == "'":
                result.extend(("char", ch) for ch in self.quoted())
            elif c == "$":
                match = re.compile(r"\$([A-Za-z_][A-Za-z_0-9]*|[0-9]+)?").match(self.text, self.pos)
                self.pos = match.end()
                name = match.group(1)
                if name is None:
                    result.append(("syntax", "$"))
                elif name.isdigit():
                    result.append(("ref", int(name)))
                else:
                    if name not in self.variables:
                        raise TransformError("undefined variable $%s" % name)
                    result.extend(self.variables[name])
            elif c in SYNTAX or c in ARROWS:
                result.append(("syntax", c))
                self.pos += 1
            else:
                result.append(("char", c))
                self.pos += 1
        return result

    # Sets: [...] with ranges, nested sets, $variables, [:property:],
    # \p{property}, ^ for the complement, '-' and '&' between sets.

    def unicode_set(self):
        text = self.text
        if text.startswith("[:", self.pos):
            end = text.index(":]", self.pos)
            name = text[self.pos + 2:end]
            self.pos = end + 2
            return self.properties.lookup(name)
        if text.startswith("\\p", self.pos) or text.startswith("\\P", self.pos):
            negate = text[self.pos + 1] == "P"
            end = text.index("}", self.pos)
            name = text[self.pos + 3:end]
            self.pos = end + 1
            return self.properties.lookup(("^" if negate else "") + name)
        self.pos += 1
        negated = False
        if text[self.pos] == "^":
            negated = True
            self.pos += 1
        members = set()
        operation = None
        previous = None  # the last single character, for a range
        while True:
            while text[self.pos] in PATTERN_WHITE_SPACE:
                self.pos += 1
            c = text[self.pos]
            if c == "]":
                self.pos += 1
                break
            item = None
            if c == "[" or text.startswith("\\p", self.pos) or text.startswith("\\P", self.pos):
                item = self.unicode_set()
            elif c == "$":
                match = re.compile(r"\$([A-Za-z_][A-Za-z_0-9]*)").match(text, self.pos)
                self.pos = match.end()
                value = self.variables[match.group(1)]
                item = set()
                for kind, v in value:
                    if kind == "set":
                        item |= v
                    elif kind == "char":
                        item.add(ord(v))
            elif c in "-&" and previous is None and members:
                operation = c
                self.pos += 1
                continue
            elif c == "-" and previous is not None:
                self.pos += 1
                while text[self.pos] in PATTERN_WHITE_SPACE:
                    self.pos += 1
                last = self.set_char()
                members |= set(range(ord(previous), ord(last) + 1))
                previous = None
                continue
            else:
                ch = self.set_char()
                if len(ch) > 1:
                    # a quoted string in a set: its characters
                    members |= {ord(x) for x in ch}
                    previous = None
                else:
                    members.add(ord(ch))
                    previous = ch
                continue
            previous = None
            if operation == "-":
                members -= item
            elif operation == "&":
                members &= item
            else:
                members |= item
            operation = None
        if negated:
            members = set(range(CODE_POINTS)) - members
        return members

    def set_char(self):
        # A quote in a set is an apostrophe, as CLDR's files write it.
        c = self.text[self.pos]
        if c == "\\":
            return self.escape()
        self.pos += 1
        return c



def set_end(text, start):
    depth = 0
    i = start
    while i < len(text):
        c = text[i]
        if c == "\\":
            i += 2
            continue
        if c == "[":
            depth += 1
        elif c == "]":
            depth -= 1
            if depth == 0:
                return i + 1
        i += 1
    raise TransformError("unterminated set in %r" % text)
