#!/bin/bash
# The share of pages whose plume output is a fixed point (a second run on it
# changes nothing), under the option sets people use; each difference is
# shrunk to a small input and the causes are grouped.
#   bench/fixed-point.sh [FOLDER|FILELIST ...]     (default: the reference corpus outside enc/)
#   SETS=default,indent SHRINK=40 OUT=/tmp/fp PLUME=build/plume JOBS=4 bench/fixed-point.sh /work/corpus/real
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
plume=${PLUME:-$here/../build/plume}
args=(--plume "$plume" --jobs "${JOBS:-4}" --sets "${SETS:-default,indent,xhtml,clean,wrap0,html4}" --shrink "${SHRINK:-0}")
[ -n "${OUT:-}" ] && args+=(--out "$OUT")
[ $# -eq 0 ] && set -- /work/corpus/filelist.txt
for target in "$@"; do
    if [ -d "$target" ] && ls "$target"/*.dat >/dev/null 2>&1; then
        args+=(--dat "$target")
    elif [ -f "$target" ]; then
        args+=(--filelist "$target" --skip enc/)
    else
        args+=("$target")
    fi
done
exec python3 "$here/fixed_point.py" "${args[@]}"
