#!/usr/bin/env python3
"""Checks that every relative link of the project's Markdown pages resolves.

Usage: python3 scripts/check_doc_links.py

Reads README.md, CONTRIBUTING.md and every .md file under doc/, examples/,
bench/ and data/.  A link `[text](target)` outside code is followed from its
page's folder: the file or folder must exist, and a `#fragment` must be a
heading of the target page, as GitHub names its headings (lower case,
punctuation but `-` and `_` dropped, each blank a `-`).  Links with a
scheme (`https:`, `mailto:`) are not followed.
"""

import os
import re
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
LINK = re.compile(r'\[[^\]]*\]\(([^)\s]+)\)')


def pages():
    found = [os.path.join(ROOT, 'README.md'), os.path.join(ROOT, 'CONTRIBUTING.md')]
    for folder in ('doc', 'examples', 'bench', 'data'):
        for where, _, names in os.walk(os.path.join(ROOT, folder)):
            found.extend(os.path.join(where, name) for name in sorted(names) if name.endswith('.md'))
    return found


def prose_lines(text):
    """The lines outside fenced code blocks."""
    fenced = False
    for line in text.splitlines():
        if line.lstrip().startswith('```'):
            fenced = not fenced
            continue
        if not fenced:
            yield line


def anchor(heading):
    text = heading.strip().lower().replace('`', '')
    text = re.sub(r'[^\w\- ]', '', text)
    return text.replace(' ', '-')


def anchors(path):
    with open(path, encoding='utf-8') as page:
        names, seen = set(), {}
        for line in prose_lines(page.read()):
            heading = re.match(r'^#{1,6} (.*)$', line)
            if heading:
                name = anchor(heading.group(1))
                count = seen.get(name, 0)
                seen[name] = count + 1
                names.add(name if count == 0 else f'{name}-{count}')
        return names


def main():
    faults = []
    checked = 0
    for page in pages():
        with open(page, encoding='utf-8') as source:
            text = source.read()
        for line in prose_lines(text):
            # Inline code may hold brackets; links are read from the rest.
            for target in LINK.findall(re.sub(r'`[^`]*`(?!\])', 'code', line)):
                if re.match(r'^[a-z][a-z0-9+.-]*:', target):
                    continue
                checked += 1
                path, _, fragment = target.partition('#')
                resolved = os.path.normpath(os.path.join(os.path.dirname(page), path)) if path else page
                where = os.path.relpath(page, ROOT)
                if not os.path.exists(resolved):
                    faults.append(f'{where}: {target}: no such file')
                elif fragment and (not resolved.endswith('.md') or fragment not in anchors(resolved)):
                    faults.append(f'{where}: {target}: no such heading')
    for fault in faults:
        print(fault)
    print(f'check_doc_links: {checked} links, {len(faults)} broken')
    sys.exit(1 if faults else 0)


if __name__ == '__main__':
    main()
