"""CLDR's transform rules, read from their XML files and applied to a text
as ICU applies them: the rule syntax of Unicode's LDML (Transforms),
compound transforms (`::Name;` steps, run forward or in reverse), global
and step filters, and the built-in steps they call (NFD, NFC, NFKD, NFKC,
Lower, Null, Any-BreakInternal).

The rules are read by cldr_rule_reader.py.  Used by
scripts/gen_clean_tables.py; Python 3 standard library only.
"""

import os
import re
import xml.etree.ElementTree

from cldr_rule_reader import ARROWS, RuleReader, TransformError, set_end, split_rules
from unicode_properties import loose

# ------------------------------------------------------------------ rules


def regex_of(tokens, groups):
    """A Python regular expression for a sequence of pattern tokens;
    `groups` counts the capturing segments."""
    out = []
    for kind, value in tokens:
        if kind == "char":
            out.append(re.escape(value))
        elif kind == "set":
            out.append(char_class(value))
        elif kind == "syntax":
            if value == "(":
                groups[0] += 1
                out.append("(")
            elif value in ")*+?":
                out.append(value)
            elif value == ".":
                out.append("[^\n]")
            elif value == "^":
                out.append(r"\A")
            elif value == "$":
                out.append(r"\Z")
            else:
                raise TransformError("unexpected %r in a pattern" % value)
        else:
            raise TransformError("unexpected %r in a pattern" % (value,))
    return "".join(out)


_class_cache = {}


def char_class(members):
    cached = _class_cache.get(members)
    if cached is not None:
        return cached
    if not members:
        result = "(?!)"
    else:
        ranges = []
        for cp in sorted(members):
            if ranges and ranges[-1][1] == cp - 1:
                ranges[-1][1] = cp
            else:
                ranges.append([cp, cp])
        parts = []
        for first, last in ranges:
            if 0xD800 <= first <= 0xDFFF and 0xD800 <= last <= 0xDFFF:
                continue
            parts.append(class_char(first) if first == last
                         else class_char(first) + "-" + class_char(last))
        result = "[" + "".join(parts) + "]"
    _class_cache[members] = result
    return result


def class_char(cp):
    return "\\U%08x" % cp if cp < 0x20 or cp > 0x7E or chr(cp) in "\\]^-[" else chr(cp)


class Rule:
    def __init__(self, source, ante, key, post, output, cursor):
        self.source = source
        groups = [0]
        self.ante = re.compile("(?:" + regex_of(ante, groups) + r")\Z") if ante else None
        self.key = re.compile("(" + regex_of(key, groups) + ")"
                              + regex_of(post, groups))
        self.output = output      # list of str and int (segment numbers)
        self.cursor = cursor      # cursor position in the output, or None
        # A rule that reads more than the one character it replaces: a
        # context, or a key of several characters.
        elements = [t for t in key if t[0] in ("char", "set") or t == ("syntax", ".")]
        self.contextual = bool(ante or post) or len(elements) > 1 \
            or ("syntax", "+") in key or ("syntax", "*") in key
        self.first = first_chars(key)

    def apply_at(self, text, position, limit):
        """(new text, new cursor) when the rule matches at `position`, the
        key ending at or before `limit`; else None."""
        if self.ante is not None and not self.ante.search(text, 0, position):
            return None
        match = self.key.match(text, position)
        if match is None or match.end(1) > limit:
            return None
        pieces = []
        for piece in self.output:
            if isinstance(piece, int):
                # segments are numbered from 1 after the key's own group
                pieces.append(match.group(piece + 1) or "")
            else:
                pieces.append(piece)
        replacement = "".join(pieces)
        if not replacement and match.end(1) == position:
            return None
        cursor = len(replacement) if self.cursor is None else self.cursor
        new_text = text[:position] + replacement + text[match.end(1):]
        return new_text, position + cursor, len(replacement) - (match.end(1) - position)


def first_chars(key):
    """The code points the key may begin with, or None when any may (an
    empty key, or one that begins with an optional element)."""
    if not key:
        return None
    kind, value = key[0]
    if len(key) > 1 and key[1] == ("syntax", "*") or len(key) > 1 and key[1] == ("syntax", "?"):
        return None
    if kind == "char":
        return {ord(value)}
    if kind == "set":
        return value
    return None


def split_context(tokens):
    """(ante, key, post) of one side of a rule."""
    if ("syntax", "{") in tokens:
        i = tokens.index(("syntax", "{"))
        ante, tokens = tokens[:i], tokens[i + 1:]
    else:
        ante = []
    if ("syntax", "}") in tokens:
        i = tokens.index(("syntax", "}"))
        key, post = tokens[:i], tokens[i + 1:]
    else:
        key, post = tokens, []
    return ante, key, post


def output_of(tokens):
    """(output pieces, cursor) of the replacement side; its context, if
    any, only matters in the other direction."""
    _, key, _ = split_context(tokens)
    pieces, cursor, length = [], None, 0
    pending_offset = 0
    for kind, value in key:
        if kind == "char":
            pieces.append(value)
            length += len(value)
        elif kind == "ref":
            pieces.append(value)
        elif kind == "syntax" and value == "|":
            cursor = length
        elif kind == "syntax" and value == "@":
            pending_offset += 1
        elif kind == "syntax" and value in "()":
            continue
        else:
            raise TransformError("unexpected %r in a replacement" % (value,))
    if pending_offset and cursor is not None:
        cursor += pending_offset if cursor == length else -pending_offset
    return pieces, cursor


class RuleSet:
    """One pass of conversion rules: at each position the first rule that
    matches there applies."""

    def __init__(self, rules):
        self.rules = rules
        self.by_char = {}
        self.anywhere = [i for i, rule in enumerate(rules) if rule.first is None]
        for i, rule in enumerate(rules):
            if rule.first is not None:
                for cp in rule.first:
                    self.by_char.setdefault(cp, []).append(i)
        self.merged = {}

    def candidates(self, cp):
        found = self.merged.get(cp)
        if found is None:
            found = sorted(self.by_char.get(cp, []) + self.anywhere)
            self.merged[cp] = found
        return found

    def apply(self, text, start, limit):
        position = start
        steps = 0
        while position < limit:
            for i in self.candidates(ord(text[position])):
                result = self.rules[i].apply_at(text, position, limit)
                if result is not None:
                    text, cursor, growth = result
                    limit += growth
                    steps += 1
                    if steps > 100 * (limit + 1):
                        raise TransformError("a rule set does not end on %r" % text)
                    position = cursor
                    break
            else:
                position += 1
        return text, limit


# ------------------------------------------------------------- transforms


class Step:
    """One step of a compound transform: a rule set, a built-in, or a
    named transform, with its filter."""

    def __init__(self, kind, value, members=None):
        self.kind = kind          # "rules", "builtin", "named"
        self.value = value
        self.filter = members     # a set, or None for every character


class Transforms:
    """The transforms of a folder of CLDR XML files, found by their names
    and aliases, each run forward or in reverse."""

    BUILTINS = {"nfd": "NFD", "nfc": "NFC", "nfkd": "NFKD", "nfkc": "NFKC",
                "lower": "Lower", "anylower": "Lower", "null": "Null", "anynull": "Null",
                "anybreakinternal": "Null"}
    BUILTIN_INVERSES = {"NFD": "NFC", "NFC": "NFD", "NFKD": "NFKC", "NFKC": "NFKD",
                        "Lower": "Null", "Null": "Null"}

    def __init__(self, paths, properties):
        self.properties = properties
        self.sources = {}   # loose name -> (rule text, direction "forward"/"reverse")
        self.compiled = {}
        # name -> (the rules that read more than one character, all rules),
        # of the transforms compiled so far
        self.rule_counts = {}
        for path in paths:
            self.read_file(path)

    def read_file(self, path):
        tree = xml.etree.ElementTree.parse(path)
        for transform in tree.iter("transform"):
            rules = transform.find("tRule")
            text = rules.text if rules is not None else ""
            direction = transform.get("direction")
            forward = ["%s-%s" % (transform.get("source"), transform.get("target"))]
            forward += (transform.get("alias") or "").split()
            backward = ["%s-%s" % (transform.get("target"), transform.get("source"))]
            backward += (transform.get("backwardAlias") or "").split()
            for name in forward:
                self.sources.setdefault(loose(name), (text, False, os.path.basename(path)))
            if direction == "both":
                for name in backward:
                    self.sources.setdefault(loose(name), (text, True, os.path.basename(path)))

    def known(self, name):
        return loose(name) in self.sources or loose(name) in self.BUILTINS

    def steps(self, name):
        key = loose(name)
        if key not in self.compiled:
            if key not in self.sources:
                raise TransformError("no transform %r" % name)
            text, reverse, _ = self.sources[key]
            self.compiled[key] = self.compile(text, reverse, name)
        return self.compiled[key]

    def compile(self, text, reverse, name):
        """The steps of a rule text, forward or reversed: (global filter,
        list of steps)."""
        statements = split_rules(text)
        variables = {}
        items = []  # ("call", forward id, reverse id, filter text) or ("rule", text)
        for statement in statements:
            if statement.startswith("::"):
                items.append(("call",) + parse_call(statement[2:].strip()))
            elif re.match(r"\$[A-Za-z_][A-Za-z_0-9]*\s*=", statement):
                var, _, value = statement.partition("=")
                variables[var.strip()[1:]] = RuleReader(value, self.properties, variables).tokens()
                items.append(("var",))
            else:
                items.append(("rule", statement))
        global_filter = None
        calls = [i for i, item in enumerate(items) if item[0] == "call"]
        # A filter-only call first (forward) or last (reverse) is the global filter.
        if calls:
            first, last = calls[0], calls[-1]
            if not reverse and items[first][1] is None and items[first][3]:
                global_filter = self.filter_set(items[first][3])
                items[first] = ("var",)
            if reverse and items[last][2] is None and items[last][4]:
                global_filter = self.filter_set(items[last][4])
                items[last] = ("var",)
        if reverse:
            # The steps run in the opposite order; the rules of one pass keep
            # theirs.
            groups = []
            for item in items:
                if item[0] == "rule" and groups and groups[-1][0][0] == "rule":
                    groups[-1].append(item)
                else:
                    groups.append([item])
            items = [item for group in reversed(groups) for item in group]
        steps = []
        pending = []
        contextual = 0
        total = 0
        for item in items:
            if item[0] == "rule":
                rule = self.rule(item[1], reverse, variables)
                if rule is not None:
                    pending.append(rule)
                    total += 1
                    contextual += rule.contextual
                continue
            if item[0] == "call":
                if pending:
                    steps.append(Step("rules", RuleSet(pending)))
                    pending = []
                target = item[2] if reverse else item[1]
                filter_text = item[4] if reverse else item[3]
                if target is not None:
                    steps.append(self.call(target, filter_text))
        if pending:
            steps.append(Step("rules", RuleSet(pending)))
        self.rule_counts[name] = (contextual, total)
        return global_filter, steps

    def filter_set(self, text):
        return frozenset(RuleReader(text, self.properties, {}).unicode_set())

    def call(self, target, filter_text):
        members = self.filter_set(filter_text) if filter_text else None
        key = loose(target)
        if key in self.BUILTINS:
            return Step("builtin", self.BUILTINS[key], members)
        return Step("named", key, members)

    def rule(self, statement, reverse, variables):
        tokens = RuleReader(statement, self.properties, variables).tokens()
        arrow = None
        for i, token in enumerate(tokens):
            if token[0] == "syntax" and (token[1] in "<>" or token[1] in ARROWS):
                arrow = i
                break
        if arrow is None:
            raise TransformError("no arrow in %r" % statement)
        kind = ARROWS.get(tokens[arrow][1], tokens[arrow][1])
        rest = arrow + 1
        if kind == "<" and rest < len(tokens) and tokens[rest] == ("syntax", ">"):
            kind = "<>"
            rest += 1
        left, right = tokens[:arrow], tokens[rest:]
        if reverse:
            if kind == ">":
                return None
            pattern, replacement = right, left
        else:
            if kind == "<":
                return None
            pattern, replacement = left, right
        # A pattern's '|' marks nothing for matching.
        pattern = [t for t in pattern if t != ("syntax", "|")]
        ante, key, post = split_context(pattern)
        pieces, cursor = output_of(replacement)
        return Rule(statement, ante, key, post, pieces, cursor)

    # Running.

    def run(self, name, text):
        global_filter, steps = self.steps(name)
        return self.run_filtered(text, global_filter, lambda run: self.run_steps(steps, run))

    def run_steps(self, steps, text):
        for step in steps:
            text = self.run_filtered(text, step.filter, lambda run, s=step: self.run_step(s, run))
        return text

    def run_step(self, step, text):
        if step.kind == "builtin":
            if step.value == "Null":
                return text
            if step.value == "Lower":
                return self.properties.lower(text)
            return self.properties.normalize(text, step.value)
        if step.kind == "named":
            return self.run(step.value, text)
        result, _ = step.value.apply(text, 0, len(text))
        return result

    @staticmethod
    def run_filtered(text, members, convert):
        """`convert` applied to each run of characters of `members`."""
        if members is None:
            return convert(text)
        out = []
        i = 0
        while i < len(text):
            j = i
            while j < len(text) and ord(text[j]) in members:
                j += 1
            if j > i:
                out.append(convert(text[i:j]))
                i = j
            else:
                out.append(text[i])
                i += 1
        return "".join(out)


def parse_call(text):
    """(forward id, reverse id, forward filter, reverse filter) of a
    `::` statement: `[filter] Id (ReverseId)`, `(Id)`, `[filter]`,
    `([filter])`."""
    forward_filter = reverse_filter = None
    forward = reverse = None
    text = text.strip()
    if text.startswith("["):
        end = set_end(text, 0)
        forward_filter = text[:end]
        text = text[end:].strip()
    match = re.match(r"([A-Za-z][A-Za-z0-9_/-]*)?\s*(?:\((.*)\))?\s*$", text, re.S)
    if match is None:
        raise TransformError("unsupported :: statement %r" % text)
    forward = match.group(1)
    inner = match.group(2)
    if inner is not None:
        inner = inner.strip()
        if inner.startswith("["):
            end = set_end(inner, 0)
            reverse_filter = inner[:end]
            inner = inner[end:].strip()
        reverse = inner or None
        if reverse is None and reverse_filter is None:
            reverse = "Null"
    elif forward is not None:
        reverse = inverse_name(forward)
    if forward is None and forward_filter is None and inner is None:
        raise TransformError("empty :: statement")
    return forward, reverse, forward_filter, reverse_filter


def inverse_name(name):
    key = loose(name)
    builtin = Transforms.BUILTINS.get(key)
    if builtin is not None:
        return Transforms.BUILTIN_INVERSES[builtin]
    source, _, target = name.partition("-")
    return "%s-%s" % (target, source) if target else name
