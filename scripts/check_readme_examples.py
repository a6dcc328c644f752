#!/usr/bin/env python3
"""Runs every command of the README's Examples section against a build.

Usage: python3 scripts/check_readme_examples.py [BUILD_DIR | UNTAG_BINARY]

Each command runs with bash (pipefail on) in a temporary folder of its own,
which is also its HOME, with `untag` (the build's) and `untag-tree` (the
script of this tree) first on the PATH.  The folder holds the pages the
examples name, made from examples/:

    web/       the example pages, as they are (web/table.htm, ...)
    page.html.gz  examples/table.htm, compressed
    docs/      a small tree of .html pages made from the example pages

A command passes when it ends with status 0, every file or folder it names
(in the command or in its comment) exists and is not empty, every file it
made is not empty, and it made a file or wrote to standard output.
"""

import gzip
import os
import re
import shlex
import shutil
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
# A page dated well before the run, so that the start-time filter never
# takes it for a page written by the run.
PAGE_TIME = 978307200  # 2001-01-01 00:00:00 UTC


def readme_commands(readme):
    """The commands of the Examples section: each line of its sh blocks."""
    commands, in_section, in_block = [], False, False
    for line in readme.splitlines():
        if line.startswith('## '):
            in_section = line == '## Examples'
            continue
        if not in_section:
            continue
        if line.startswith('```'):
            in_block = not in_block
            continue
        if in_block and line.strip() and not line.lstrip().startswith('#'):
            commented = re.match(r'^(.*?)\s{2,}# (.*)$', line)
            command, comment = commented.groups() if commented else (line, '')
            commands.append((command.strip(), comment.strip()))
    return commands


def make_pages(folder):
    examples = os.path.join(ROOT, 'examples')
    pages = sorted(name for name in os.listdir(examples) if name.endswith('.htm'))
    web = os.path.join(folder, 'web')
    os.makedirs(web)
    for name in pages:
        shutil.copyfile(os.path.join(examples, name), os.path.join(web, name))
    with open(os.path.join(examples, 'table.htm'), 'rb') as page:
        with gzip.open(os.path.join(folder, 'page.html.gz'), 'wb') as packed:
            packed.write(page.read())
    tree = {'docs/index.html': 'dosfile.htm', 'docs/guide/table.html': 'table.htm',
            'docs/guide/links.html': 'links.htm', 'docs/ref/entities.html': 'entities.htm',
            'docs/ref/listing.html': 'listing.htm'}
    for target, source in tree.items():
        os.makedirs(os.path.join(folder, os.path.dirname(target)), exist_ok=True)
        shutil.copyfile(os.path.join(examples, source), os.path.join(folder, target))
    for path in files_under(folder):
        os.utime(path, (PAGE_TIME, PAGE_TIME))


def files_under(folder):
    found = set()
    for where, _, names in os.walk(folder):
        found.update(os.path.join(where, name) for name in names)
    return found


def not_empty(path):
    if os.path.isdir(path):
        return any(os.path.getsize(name) > 0 for name in files_under(path))
    return os.path.isfile(path) and os.path.getsize(path) > 0


PATH_WORD = re.compile(r'^(~/)?[A-Za-z0-9_.-]+(/[A-Za-z0-9_.-]*)*$')
PAGE_SUFFIX = re.compile(r'\.(txt|htm|html|gz|rec)$')


def named_paths(command, comment, folder):
    """The files and folders a command names: its words that name a path
    of the folder, what it writes with `>`, `--out=`, `-o`, and the paths
    its comment names (words holding a `/` or ending like a page or text)."""
    words = shlex.split(command)
    named = []
    for index, word in enumerate(words):
        following = words[index + 1] if index + 1 < len(words) else ''
        if word in ('>', '-o') and following:
            named.append(following)
        elif re.match(r'^(--|/)out=', word):
            named.append(word.split('=', 1)[1])
        elif not word.startswith(('-', '/')) and PATH_WORD.match(word) and \
                os.path.exists(os.path.join(folder, os.path.expanduser(word) if word.startswith('~') else word)):
            named.append(word)
    for word in comment.split():
        word = word.strip('.,;:()')
        if PATH_WORD.match(word) and ('/' in word or PAGE_SUFFIX.search(word)):
            named.append(word)
    return named


def run_example(command, comment, bin_folder):
    with tempfile.TemporaryDirectory(prefix='untag-readme-') as folder:
        make_pages(folder)
        before = {path: os.stat(path).st_mtime_ns for path in files_under(folder)}
        env = dict(os.environ, HOME=folder, PATH=bin_folder + os.pathsep + os.environ.get('PATH', ''))
        result = subprocess.run(['bash', '-o', 'pipefail', '-c', command], cwd=folder, env=env,
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=60)
        faults = []
        if result.returncode != 0:
            faults.append(f'status {result.returncode}')
        for name in named_paths(command, comment, folder):
            path = os.path.join(folder, name[2:] if name.startswith('~/') else name)
            if not not_empty(path):
                faults.append(f'{name}: missing or empty')
        made = [path for path in files_under(folder)
                if path not in before or os.stat(path).st_mtime_ns != before[path]]
        for path in made:
            if os.path.getsize(path) == 0:
                faults.append(f'{os.path.relpath(path, folder)}: empty')
        if not made and not result.stdout:
            faults.append('it made no file and wrote nothing')
        return faults, result


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, 'build', 'release')
    untag = build if os.path.isfile(build) else os.path.join(build, 'untag')
    if not os.access(untag, os.X_OK):
        sys.exit(f'check_readme_examples: no program {untag}: build it first')
    with open(os.path.join(ROOT, 'README.md'), encoding='utf-8') as readme:
        commands = readme_commands(readme.read())
    if not commands:
        sys.exit('check_readme_examples: no command in the README\'s Examples section')
    failed = 0
    with tempfile.TemporaryDirectory(prefix='untag-readme-bin-') as bin_folder:
        os.symlink(os.path.abspath(untag), os.path.join(bin_folder, 'untag'))
        os.symlink(os.path.join(ROOT, 'scripts', 'untag-tree.sh'), os.path.join(bin_folder, 'untag-tree'))
        for command, comment in commands:
            faults, result = run_example(command, comment, bin_folder)
            if faults:
                failed += 1
                print(f'FAILED: {command}\n  ' + '\n  '.join(faults))
                print('  stdout: ' + result.stdout.decode('latin-1')[-2000:].replace('\n', '\n    '))
                print('  stderr: ' + result.stderr.decode('latin-1')[-2000:].replace('\n', '\n    '))
            else:
                print(f'ok: {command}')
    print(f'check_readme_examples: {len(commands) - failed} of {len(commands)} commands passed')
    sys.exit(1 if failed else 0)


if __name__ == '__main__':
    main()
