#!/usr/bin/env bash
# Each top-level folder is one layer (README, "Layout"): a unit includes only from its own layer
# and the layers below it, and the widget-free folders include no widget folder.
set -euo pipefail
cd "${1:?source folder}"
# folder: the include prefixes it may use ("!" in front: refused even where a wider one allows).
rules=(
    "common/widgets:common/"
    "common:!common/widgets/ common/"
    "kestrel/dialogs:common/ kestrel/"
    "kestrel:!common/widgets/ !kestrel/dialogs/ common/ kestrel/"
    "shell/core:!common/widgets/ !kestrel/dialogs/ common/ kestrel/ shell/core/"
    "shell/forms:common/ kestrel/ shell/core/ shell/forms/"
    "shell/main:common/ kestrel/ shell/ pages/"
    "shell/app:shell/main/"
    "pages/*/core:!common/widgets/ !kestrel/dialogs/ common/ kestrel/ shell/core/ pages/fiscal/core/ pages/printing/core/ pages/service/core/"
    "pages:common/ kestrel/ shell/core/ shell/forms/ pages/"
    "wizard/core:!common/widgets/ !kestrel/dialogs/ common/ kestrel/ wizard/core/"
    "wizard:common/ kestrel/ wizard/"
)
allowed() { # folder of the unit, included path
    local dir=$1 path=$2 rule folder prefixes p
    for rule in "${rules[@]}"; do
        folder=${rule%%:*}
        # shellcheck disable=SC2053 # the folder is a pattern
        [[ $dir == $folder || $dir == $folder/* ]] || continue
        prefixes=${rule#*:}
        for p in $prefixes; do
            [[ $p == !* && $path == ${p#!}* ]] && return 1
        done
        for p in $prefixes; do
            [[ $p != !* && $path == $p* ]] && return 0
        done
        return 1
    done
    return 0 # tests, fuzz targets and benchmarks may include any layer
}
faults=0
while IFS= read -r -d '' unit; do
    dir=$(dirname "${unit#./}")
    while IFS= read -r path; do
        if ! allowed "$dir" "$path"; then
            echo "${unit#./} includes $path" >&2
            faults=$((faults + 1))
        fi
    done < <(sed -n 's/^#include "\([^"]*\/[^"]*\)".*/\1/p' "$unit")
done < <(find common kestrel shell pages wizard \( -name '*.cpp' -o -name '*.h' \) -print0)
if ((faults)); then
    echo "$faults includes cross the layers" >&2
    exit 1
fi
echo "every include keeps to its layer"
