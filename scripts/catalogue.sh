#!/usr/bin/env bash
# Tarvik's texts: "extract OUT" writes every marked text of the shell and the pages into a
# template; "check" fails when a marked text has no English entry in locale/EN/Tarvik.po.
set -euo pipefail
cd "$(dirname "$0")/.."
keywords=(--keyword=GetRes --keyword=Translate --keyword=N_ --keyword=N_NOOP
          --keyword=AddField --keyword=AddFlag --keyword=NewRequestButton:3,5t)

extract() {
    local out=$1
    find shell pages -name '*.cpp' -o -name '*.h' -o -name '*.inc' | LC_ALL=C sort |
        xgettext --from-code=UTF-8 --language=C++ --no-wrap --sort-output --package-name=Tarvik \
                 "${keywords[@]}" --files-from=- -o "$out"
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
    echo "English catalogue: all $((count - 1)) texts have an entry"
    ;;
*)
    echo "usage: $0 extract OUT | check" >&2
    exit 2
    ;;
esac
