#!/usr/bin/env bash
# The include rules the compiler does not enforce:
#   - ui/ is split into areas, one folder each. An include of a ui header names
#     its area ("results_list/result_list_box.h"), and an area includes only
#     areas below it in the order of `areas`, so no include runs back up and
#     the areas have no loop;
#   - toolkit/internal/ is the toolkit's own: nothing outside toolkit/ includes
#     from it.
# Usage: check-includes.sh [--graph]   (--graph also prints the area edges)
set -euo pipefail
cd "$(dirname "$0")/.."

# Top to bottom: each area may include those after it, never those before.
areas=(main_window results_list info_pane windows desktop widgets texts)

declare -A rank
for i in "${!areas[@]}"; do rank[${areas[$i]}]=$i; done

failures=0
fail() {
    echo "check-includes: $*" >&2
    failures=$((failures + 1))
}

# Every file of ui/ lies in a known area, so a new folder gets its place above.
while IFS= read -r path; do
    relative=${path#ui/}
    area=${relative%%/*}
    if [[ $relative != */* ]]; then
        [[ $relative == CMakeLists.txt ]] || fail "$path: not in an area folder"
    elif [[ -z ${rank[$area]+set} ]]; then
        fail "$path: area '$area' is not in the order of scripts/check-includes.sh"
    fi
done < <(find ui -type f | sort)

declare -A edges
while IFS= read -r path; do
    relative=${path#ui/}
    from=${relative%%/*}
    [[ -n ${rank[$from]+set} ]] || continue
    while IFS= read -r target; do
        if [[ $target != */* ]]; then
            # Unqualified: a ui header reached by its folder would hide the edge.
            if compgen -G "ui/*/$target" >/dev/null; then
                fail "$path includes \"$target\": name its area"
            fi
            continue
        fi
        to=${target%%/*}
        [[ -n ${rank[$to]+set} && -f ui/$target ]] || continue
        [[ $to == "$from" ]] && continue
        if ((rank[$to] < rank[$from])); then
            fail "$path includes \"$target\": $from may not include $to (above it)"
        fi
        edges["$from -> $to"]=$((${edges["$from -> $to"]:-0} + 1))
    done < <(sed -n 's/^#include "\([^"]*\)".*/\1/p' "$path")
done < <(find ui -type f \( -name '*.cpp' -o -name '*.h' \) | sort)

while IFS= read -r hit; do
    fail "$hit: toolkit/internal/ is for the toolkit's own files"
done < <(grep -rlE '#include "(internal/)?toolkit_internal\.h"' \
    --include='*.cpp' --include='*.h' app ui core search details tests bench tools || true)

if [[ ${1:-} == --graph ]]; then
    for area in "${areas[@]}"; do
        for to in "${areas[@]}"; do
            count=${edges["$area -> $to"]:-}
            [[ -n $count ]] && echo "$area -> $to ($count)"
        done
    done
fi

if ((failures > 0)); then
    echo "check-includes: $failures violation(s)" >&2
    exit 1
fi
echo "check-includes: ui areas layered, toolkit internals private"
