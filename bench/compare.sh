#!/usr/bin/env bash
# Runs plume and xmllint's HTML parser over the same corpus files, one
# process each, in the same run, and prints both throughputs, their ratio and
# plume's peak memory.
#   bench/compare.sh [corpus-dir] [plume-binary]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
corpus="${1:-$here/corpus/debian}"
plume="${2:-$here/../build/plume}"
command -v xmllint >/dev/null || { echo "xmllint missing (Debian libxml2-utils)"; exit 1; }
mapfile -d '' files < <(find "$corpus" -type f -name '*.html' -print0 | sort -z)
bytes=$(cat "${files[@]}" | wc -c)
mb=$(echo "$bytes / 1048576" | bc -l)

run() {  # prints seconds and peak KiB
  local t0 t1 stats
  stats=$(mktemp)
  t0=$(date +%s.%N)
  /usr/bin/time -o "$stats" -f '%M' "$@" >/dev/null 2>/dev/null || true
  t1=$(date +%s.%N)
  echo "$(echo "$t1 - $t0" | bc -l) $(tail -1 "$stats")"
  rm -f "$stats"
}

read -r tp mp < <(run "$plume" --indent auto --quiet yes --show-warnings no --force-output yes "${files[@]}")
read -r tx mx < <(run xmllint --html --format --recover "${files[@]}")
printf 'corpus: %d files, %.1f MB\n' "${#files[@]}" "$mb"
printf 'plume:   %6.1f MB/s  (%.2f s, peak %d KiB)\n' "$(echo "$mb / $tp" | bc -l)" "$tp" "$mp"
printf 'xmllint: %6.1f MB/s  (%.2f s, peak %d KiB)\n' "$(echo "$mb / $tx" | bc -l)" "$tx" "$mx"
printf 'ratio:   %.2f\n' "$(echo "$tx / $tp" | bc -l)"
