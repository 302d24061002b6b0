#!/usr/bin/env bash
# Runs plume over the same corpus with --jobs 1, 2, 4 and 8 and prints the
# time of each and its speed-up over one job; says whether every run wrote
# the same bytes (pages and reports) as one job.
#   [ROUNDS=N] bench/scaling.sh [corpus-dir | file-list] [plume-binary]
# A file list (the reference corpus's filelist.txt) names one page a line,
# relative to the list's folder. ROUNDS=N (default 3) keeps the fastest of
# N runs of each count, taken in turn, since other work on a shared machine
# slows single runs.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
corpus="${1:-$here/corpus/debian}"
default="$here/../build-bench/plume"
[ -x "$default" ] || default="$here/../build/plume"
plume="${2:-$default}"
if [ -f "$corpus" ]; then
  base="$(cd "$(dirname "$corpus")" && pwd)"
  mapfile -t files < <(grep -v '^$' "$corpus" | sed "s|^|$base/|")
else
  mapfile -d '' files < <(find "$corpus" -type f -name '*.html' -print0 | sort -z)
fi
[ ${#files[@]} -gt 0 ] || { echo "no pages in $corpus"; exit 2; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
counts=(1 2 4 8)
rounds="${ROUNDS:-3}"
declare -A best
for ((r = 0; r < rounds; ++r)); do
  for j in "${counts[@]}"; do
    t0=$(date +%s.%N)
    "$plume" -j "$j" --indent auto --force-output yes "${files[@]}" >"$tmp/out.$j" 2>"$tmp/err.$j" || true
    t1=$(date +%s.%N)
    t=$(echo "$t1 - $t0" | bc -l)
    if [ -z "${best[$j]:-}" ] || [ "$(echo "$t < ${best[$j]}" | bc -l)" = 1 ]; then best[$j]=$t; fi
  done
done
printf 'corpus: %d files, %d cores, load %s\n' "${#files[@]}" "$(nproc)" "$(cut -d' ' -f1-3 /proc/loadavg)"
for j in "${counts[@]}"; do
  same=same
  cmp -s "$tmp/out.1" "$tmp/out.$j" && cmp -s "$tmp/err.1" "$tmp/err.$j" || same=DIFFERS
  printf -- '-j %d: %6.2f s  speed-up %5.2f  (%s output)\n' "$j" "${best[$j]}" \
    "$(echo "${best[1]} / ${best[$j]}" | bc -l)" "$same"
done
