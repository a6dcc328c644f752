#!/usr/bin/env python3
"""Writes main_split.tsv: each page of the article benchmark with its site
and its half, "tune" or "held".  A site's pages stay in one half; the
sites are ordered by the sha256 of their name and dealt out in turn, so
that the split is fixed by the names alone.  Usage: main_split.py BENCH_DIR"""
import hashlib
import json
import sys
from pathlib import Path
from urllib.parse import urlsplit


def site_of(url):
    host = urlsplit(url).hostname or ""
    parts = host.split(".")
    if parts and parts[0] == "www":
        parts = parts[1:]
    return ".".join(parts)


def main():
    truth = json.loads((Path(sys.argv[1]) / "ground-truth.json").read_text(encoding="utf8"))
    sites = sorted({site_of(page["url"]) for page in truth.values()},
                   key=lambda s: hashlib.sha256(s.encode()).hexdigest())
    half_of = {site: ("tune", "held")[i % 2] for i, site in enumerate(sites)}
    rows = sorted((half_of[site_of(p["url"])], site_of(p["url"]), key) for key, p in truth.items())
    with open(Path(__file__).with_name("main_split.tsv"), "w", encoding="utf8") as out:
        out.write("id\tsite\thalf\n")
        for half, site, key in rows:
            out.write(f"{key}\t{site}\t{half}\n")


if __name__ == "__main__":
    main()
