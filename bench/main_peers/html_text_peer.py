#!/usr/bin/python3
"""html_text (Debian's python3-html-text) over every page of a folder:
writes {"ID": {"articleBody": TEXT}} to standard output."""
import json
import sys
from pathlib import Path

import html_text

out = {}
for page in sorted(Path(sys.argv[1]).glob("*.html")):
    html = page.read_text(encoding="utf8", errors="replace")
    try:
        text = html_text.extract_text(html)
    except Exception:
        text = ""
    out[page.stem] = {"articleBody": text}
json.dump(out, sys.stdout)
