"""The character properties and normalisation forms that CLDR's transform
rules use ([:Letter:], [:sc=Han:], [:ccc=230:], [:block=Arabic:], NFD,
NFKC, Lower), from the Unicode Character Database files of data/unicode/.

Used by scripts/cldr_transforms.py; Python 3 standard library only.
"""

import re

CODE_POINTS = 0x110000


class PropertyError(Exception):
    pass


class Properties:
    """The character properties and normalisation forms the rules use,
    from the Unicode data of data/unicode/."""

    HANGUL_FIRST = 0xAC00
    HANGUL_COUNT = 11172

    def __init__(self, characters, prop_list_path, blocks_path):
        self.characters = characters
        self.cache = {}
        self.binary = {}
        for fields in read_fields(prop_list_path):
            first, last = parse_range(fields[0])
            self.binary.setdefault(loose(fields[1]), set()).update(range(first, last + 1))
        self.blocks = {}
        for fields in read_fields(blocks_path):
            first, last = parse_range(fields[0])
            self.blocks[loose(fields[1])] = set(range(first, last + 1))
        self.categories = {}
        for cp, category in enumerate(characters.category):
            self.categories.setdefault(category, set()).add(cp)
        self.scripts = {}
        for cp, script in enumerate(characters.script):
            self.scripts.setdefault(loose(script), set()).add(cp)
        self.script_codes = {"hani": "han", "hang": "hangul", "hira": "hiragana",
                             "kana": "katakana", "latn": "latin", "grek": "greek",
                             "cyrl": "cyrillic", "zyyy": "common", "zinh": "inherited"}

    def lookup(self, text):
        """The set of `[:text:]` or `\\p{text}`."""
        key = text.strip()
        if key in self.cache:
            return self.cache[key]
        negated = key.startswith("^")
        name = key[1:] if negated else key
        members = self.named_set(name)
        if negated:
            members = set(range(CODE_POINTS)) - members
        self.cache[key] = members
        return members

    def named_set(self, name):
        prop, _, value = name.partition("=")
        if value:
            prop, value = loose(prop), value.strip()
            if prop == "ccc":
                return self.combining_class_set(value)
            if prop in ("sc", "script"):
                return self.script_set(value)
            if prop in ("blk", "block"):
                return set(self.blocks[loose(value)])
            if prop in ("gc", "generalcategory"):
                return self.category_set(value)
            raise PropertyError("unknown property %r" % name)
        for find in (self.category_set, self.script_set, self.binary_set):
            members = find(name)
            if members is not None:
                return members
        raise PropertyError("unknown property %r" % name)

    CATEGORY_NAMES = {
        "letter": "L", "mark": "M", "number": "N", "punctuation": "P", "symbol": "S",
        "separator": "Z", "other": "C", "uppercaseletter": "Lu", "lowercaseletter": "Ll",
        "nonspacingmark": "Mn", "decimalnumber": "Nd",
    }

    def category_set(self, name):
        key = loose(name)
        name = self.CATEGORY_NAMES.get(key, name.strip())
        if len(name) == 1 and name.upper() in "LMNPSZC":
            return {cp for category, members in self.categories.items()
                    if category[0] == name.upper() for cp in members}
        for category, members in self.categories.items():
            if category.lower() == name.lower():
                return set(members)
        return None

    def script_set(self, name):
        key = loose(name)
        key = self.script_codes.get(key, key)
        members = self.scripts.get(key)
        return set(members) if members is not None else None

    def binary_set(self, name):
        key = loose(name)
        if key in ("lowercase", "uppercase"):
            wanted = "Ll" if key == "lowercase" else "Lu"
            return set(self.categories.get(wanted, ()))
        members = self.binary.get(key)
        return set(members) if members is not None else None

    def combining_class_set(self, value):
        named = {"above": 230, "below": 220}
        number = named.get(value.lower())
        if number is None:
            number = int(value)
        return {cp for cp in range(CODE_POINTS) if self.characters.combining_class[cp] == number}

    # Normalisation, with the Hangul syllables and the compatibility forms.

    def decompose(self, cp, compatibility):
        if 0 <= cp - self.HANGUL_FIRST < self.HANGUL_COUNT:
            index = cp - self.HANGUL_FIRST
            parts = [0x1100 + index // 588, 0x1161 + (index % 588) // 28]
            if index % 28:
                parts.append(0x11A7 + index % 28)
            return parts
        parts = self.characters.decomposition.get(cp)
        if parts is None and compatibility:
            parts = self.characters.compatibility_decomposition.get(cp)
        if parts is None:
            return [cp]
        result = []
        for part in parts:
            result.extend(self.decompose(part, compatibility))
        return result

    def normalize(self, text, form):
        chars = []
        for c in text:
            chars.extend(self.decompose(ord(c), form in ("NFKD", "NFKC")))
        ccc = self.characters.combining_class
        i = 0
        while i < len(chars):
            if ccc[chars[i]] == 0:
                i += 1
                continue
            j = i
            while j < len(chars) and ccc[chars[j]] != 0:
                j += 1
            chars[i:j] = sorted(chars[i:j], key=lambda c: ccc[c])
            i = j
        if form in ("NFC", "NFKC"):
            chars = self.compose(chars)
        return "".join(map(chr, chars))

    def compose(self, chars):
        if not chars:
            return chars
        ccc = self.characters.combining_class
        result = [chars[0]]
        starter = 0 if ccc[chars[0]] == 0 else None
        last_class = None
        for c in chars[1:]:
            blocked = last_class is not None and (last_class == 0 or last_class >= ccc[c])
            if starter is not None and not blocked:
                composite = self.composite(result[starter], c)
                if composite is not None:
                    result[starter] = composite
                    continue
            if ccc[c] == 0:
                starter = len(result)
                last_class = None
            else:
                last_class = ccc[c]
            result.append(c)
        return result

    def composite(self, first, second):
        if 0x1100 <= first < 0x1113 and 0x1161 <= second < 0x1176:
            return self.HANGUL_FIRST + ((first - 0x1100) * 21 + second - 0x1161) * 28
        index = first - self.HANGUL_FIRST
        if 0 <= index < self.HANGUL_COUNT and index % 28 == 0 and 0x11A8 <= second < 0x11C3:
            return first + second - 0x11A7
        return self.characters.composition.get((first, second))

    def lower(self, text):
        return "".join(chr(self.characters.lowercase.get(ord(c), ord(c))) for c in text)


def loose(name):
    return re.sub(r"[\s_-]", "", name).lower()


def parse_range(text):
    first, _, last = text.strip().partition("..")
    return int(first, 16), int(last or first, 16)


def read_fields(path):
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.split("#", 1)[0].strip()
            if line:
                yield [field.strip() for field in line.split(";")]
