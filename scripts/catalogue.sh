#!/usr/bin/env bash
# Tarvik's texts: "extract OUT" writes every marked text of the shared units, the shell and the
# pages into a template; "check" fails when a marked text has no English entry in
# locale/EN/Tarvik.po, and when a Russian literal has no entry and is not listed in
# locale/fixed-texts.txt (texts shown as they stand): a text handed to the screen through a
# table or a helper that translates it is seen that way too, marked or not.
set -euo pipefail
cd "$(dirname "$0")/.."
keywords=(--keyword=GetRes --keyword=Translate --keyword=N_ --keyword=N_NOOP
          --keyword=AddField --keyword=AddFlag --keyword=NewRequestButton:3,5t)

sources() { find common shell pages -name '*.cpp' -o -name '*.h' -o -name '*.inc' | LC_ALL=C sort; }

extract() {
    local out=$1
    sources | xgettext --from-code=UTF-8 --language=C++ --no-wrap --sort-output --package-name=Tarvik \
                       "${keywords[@]}" --files-from=- -o "$out"
}

# The message ids of a template, one a line, as they are written there.
ids() { LC_ALL=C sed -n 's/^msgid "\(..*\)"$/\1/p' "$1" | LC_ALL=C sort -u; }

# Russian literals with no entry that are not listed as fixed, with where they stand.
unmarked() {
    local tmp=$1
    sources | xgettext --from-code=UTF-8 --language=C++ --no-wrap --extract-all --files-from=- \
                       -o "$tmp/all.pot" 2>/dev/null
    # Cyrillic letters are the UTF-8 sequences that start with the bytes D0 or D1.
    ids "$tmp/all.pot" | LC_ALL=C grep -a $'[\xD0\xD1]' >"$tmp/russian" || true
    { ids "$tmp/Tarvik.pot"; ids locale/EN/Tarvik.po; } | LC_ALL=C sort -u >"$tmp/marked"
    LC_ALL=C grep -av '^#' locale/fixed-texts.txt | LC_ALL=C grep -av '^$' | LC_ALL=C sort -u >"$tmp/fixed"
    LC_ALL=C comm -23 "$tmp/russian" "$tmp/marked" | LC_ALL=C comm -23 - "$tmp/fixed" >"$tmp/left"
    [ -s "$tmp/left" ] || return 0
    LC_ALL=C awk 'NR == FNR { left["msgid \"" $0 "\""] = 1; next }
                  /^#: / { refs = substr($0, 4) }
                  ($0 in left) { print refs ": " substr($0, 7) }' "$tmp/left" "$tmp/all.pot" >&2
    return 1
}

case ${1:-} in
extract)
    extract "${2:?output file}"
    ;;
check)
    tmp=$(mktemp -d)
    trap 'rm -rf "$tmp"' EXIT
    extract "$tmp/Tarvik.pot"
    count=$(grep -c '^msgid "' "$tmp/Tarvik.pot" || true)
    # Untranslated entries count as missing.
    if ! msgcmp locale/EN/Tarvik.po "$tmp/Tarvik.pot" 2>"$tmp/missing"; then
        cat "$tmp/missing" >&2
        echo "English catalogue: $(grep -c 'this message is used but not defined' "$tmp/missing") of $((count - 1)) texts have no entry" >&2
        exit 1
    fi
    if ! unmarked "$tmp"; then
        echo "Russian texts with no English entry, not listed in locale/fixed-texts.txt:" \
             "$(wc -l <"$tmp/left")" >&2
        exit 1
    fi
    echo "English catalogue: all $((count - 1)) texts have an entry"
    ;;
*)
    echo "usage: $0 extract OUT | check" >&2
    exit 2
    ;;
esac
