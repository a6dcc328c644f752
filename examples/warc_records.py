#!/usr/bin/env python3
"""Writes the HTML responses of WARC files as records for untag --records.

    python3 warc_records.py crawl.warc.gz ... | untag --records --clean

Each record is the target URI as its key, a TAB and the response body, both
escaped as untag reads them.  Reads plain and gzip-compressed WARC files
(a .warc.gz is a series of gzip members, which gzip reads as one stream);
only 'response' records of an HTML type are taken, their HTTP head
skipped.  A body sent chunked or compressed is passed on as it came.
"""
import gzip
import sys

def escaped(data):
    return (data.replace(b'\\', b'\\\\').replace(b'\t', b'\\t').replace(b'\n', b'\\n')
            .replace(b'\r', b'\\r').replace(b'\0', b'\\0'))


def warc_records(stream):
    """Yields (headers, block) for each WARC record of `stream`."""
    while True:
        line = stream.readline()
        if not line:
            return
        if not line.startswith(b'WARC/'):
            continue  # the blank lines between records
        headers = {}
        for line in iter(stream.readline, b'\r\n'):
            if not line:
                return
            name, _, value = line.partition(b':')
            headers[name.strip().lower()] = value.strip()
        yield headers, stream.read(int(headers.get(b'content-length', b'0')))


def http_body(block):
    """The body of an HTTP response, or None when it is not HTML."""
    head, found, body = block.partition(b'\r\n\r\n')
    if not found:
        return None
    lines = head.split(b'\r\n')
    fields = dict(line.split(b':', 1) for line in lines[1:] if b':' in line)
    kind = {k.strip().lower(): v.strip().lower() for k, v in fields.items()}.get(b'content-type', b'')
    return body if b'html' in kind else None


def main(paths):
    out = sys.stdout.buffer
    for path in paths:
        with open(path, 'rb') as raw:
            stream = gzip.open(raw) if raw.read(2) == b'\x1f\x8b' else raw
            raw.seek(0)
            for headers, block in warc_records(stream):
                if headers.get(b'warc-type') != b'response':
                    continue
                body = http_body(block)
                if body is not None:
                    uri = headers.get(b'warc-target-uri', b'').strip(b'<>')
                    out.write(escaped(uri) + b'\t' + escaped(body) + b'\n')


if __name__ == '__main__':
    main(sys.argv[1:])
