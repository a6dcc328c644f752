#!/usr/bin/env python3
"""The text files untag wrote for a folder of pages, as the benchmark's
prediction file: {"ID": {"articleBody": TEXT}}.  Usage: main_collect.py TXT_DIR"""
import json
import sys
from pathlib import Path

out = {p.stem: {"articleBody": p.read_text(encoding="utf8", errors="replace")}
       for p in sorted(Path(sys.argv[1]).glob("*.txt"))}
json.dump(out, sys.stdout)
