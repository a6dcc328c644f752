# Sourced by the clean-mode benchmarks: warns when the binary's --help does
# not list the long form of the option measured, as a binary that does not
# know the option converts in the exact mode without a word.
warn_unknown_option() {  # untag binary, option(s)
    local first=${2%% *} long
    [ -n "$first" ] || return 0
    long="--$(tr 'A-Z' 'a-z' <<<"${first#/}" | sed 's/^-*//; s/=.*//')"
    if ! "$1" --help 2>/dev/null | grep -q -- " $long\\b"; then
        printf 'warning: %s --help lists no %s: %s may run in the exact mode\n' "$1" "$long" "$first" >&2
    fi
}
