#!/usr/bin/python3
"""readability-lxml (Debian's python3-readability) over every page of a
folder: writes {"ID": {"articleBody": TEXT}} to standard output."""
import json
import sys
from pathlib import Path

import lxml.html
from readability import Document

out = {}
for page in sorted(Path(sys.argv[1]).glob("*.html")):
    html = page.read_text(encoding="utf8", errors="replace")
    try:
        summary = Document(html).summary(html_partial=True)
        text = lxml.html.fromstring(summary).text_content() if summary.strip() else ""
    except Exception:
        text = ""
    out[page.stem] = {"articleBody": text}
json.dump(out, sys.stdout)
