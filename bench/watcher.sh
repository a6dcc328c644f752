#!/usr/bin/env bash
# Whether another user can read a private text while untag replaces it: a
# watcher running as "nobody" is told of every new name in the folder
# (inotify) and opens it at once; each file it opened is read once the run
# has ended.  The folder holds a page and its text a.txt of mode 0600,
# owned by root, converted again and again.  The named new file
# (.untag-PID-N.tmp) is what a watcher can see: it is the form used where
# /proc is missing, which the script makes by mounting an empty tmpfs over
# /proc in a mount namespace of its own.
#
#   sudo bench/watcher.sh [--runs N] UNTAG...
#
#   UNTAG       one or more untag programs (say build/release/untag and the
#               program of an earlier commit), each watched in turn
#   --runs N    conversions per program (default 300)
#
# Prints, per program, how many new files the watcher opened and how many
# of those it read text from.  Needs: root, util-linux
# (unshare, setpriv), a C compiler (cc).
set -euo pipefail

runs=300
while [ $# -gt 0 ]; do
    case "$1" in
    --runs) runs=$2; shift 2 ;;
    *) break ;;
    esac
done
[ $# -ge 1 ] || { sed -n '2,19p' "$0" >&2; exit 2; }
[ "$(id -u)" -eq 0 ] || { echo "watcher.sh: run it as root" >&2; exit 2; }
programs=()
for program in "$@"; do programs+=("$(realpath "$program")"); done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
chmod 0755 "$work"

# The watcher: opens every file made in the folder at once; at the end
# (its standard input closed) reads each and prints how many it opened and
# how many held text.  In C, to be as quick as a hostile one.
cat >"$work/watch.c" <<'C'
#include <fcntl.h>
#include <poll.h>
#include <stdio.h>
#include <string.h>
#include <sys/inotify.h>
#include <unistd.h>
int main(int argc, char** argv) {
    int in = inotify_init();
    inotify_add_watch(in, argv[1], IN_CREATE);
    int dir = open(argv[1], O_RDONLY | O_DIRECTORY);
    static int opened[100000];
    int count = 0;
    printf("ready\n");
    fflush(stdout);
    struct pollfd fds[2] = {{in, POLLIN, 0}, {0, POLLIN, 0}};
    char buf[65536];
    for (;;) {
        poll(fds, 2, -1);
        if (fds[0].revents & POLLIN) {
            ssize_t n = read(in, buf, sizeof buf);
            for (char* p = buf; p < buf + n;) {
                struct inotify_event* e = (struct inotify_event*)p;
                int fd = openat(dir, e->name, O_RDONLY);
                if (fd >= 0 && count < 100000) opened[count++] = fd;
                p += sizeof *e + e->len;
            }
        }
        if (fds[1].revents) {
            if (read(0, buf, 1) <= 0) break;
        }
    }
    int read_count = 0;
    for (int i = 0; i < count; ++i) {
        if (pread(opened[i], buf, 64, 0) > 0) ++read_count;
    }
    printf("%d %d\n", count, read_count);
    return 0;
}
C
cc -O2 -o "$work/watch" "$work/watch.c"

watch_one() {
    local program=$1 folder=$work/pages
    rm -rf "$folder"
    mkdir "$folder"
    chmod 0755 "$folder"
    printf '<p>the private text of a</p>\n' >"$folder/a.htm"
    (cd "$folder" && "$program" a.htm >/dev/null)
    chmod 0600 "$folder/a.txt"
    # The watcher waits on a FIFO for the end of the runs.
    rm -f "$work/control" "$work/counts"
    mkfifo "$work/control"
    setpriv --reuid=nobody --regid=nogroup --clear-groups "$work/watch" "$folder" \
        <"$work/control" >"$work/counts" &
    local watcher=$!
    exec 3>"$work/control"
    until grep -q ready "$work/counts" 2>/dev/null; do sleep 0.1; done
    unshare -m bash -s "$program" "$folder" "$runs" <<'SH'
set -euo pipefail
program=$1 folder=$2 runs=$3
mount --make-rprivate /
mount -t tmpfs none /proc
for ((i = 0; i < runs; ++i)); do
    (cd "$folder" && "$program" a.htm >/dev/null)
done
SH
    exec 3>&-
    wait "$watcher"
    sed -i 1d "$work/counts"
    read -r opened read_runs <"$work/counts"
    printf '%s: %d runs; the watcher opened %d new files, %d of them with the text\n' \
        "$program" "$runs" "$opened" "$read_runs"
}

for program in "${programs[@]}"; do
    watch_one "$program"
done
