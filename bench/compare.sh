#!/usr/bin/env bash
# Runs plume and xmllint's HTML parser over the same corpus files, one
# process each, in the same run, and prints both throughputs, their ratio and
# plume's peak memory. Both write every page, and both write their findings
# (plume with its defaults and --indent auto; each tool's findings go where
# its pages go, to /dev/null).
#   [ROUNDS=N] bench/compare.sh [corpus-dir | file-list] [plume-binary]
# A file list (the reference corpus's filelist.txt) names one page a line,
# relative to the list's folder; a folder is searched for *.html.
# Throughput is by wall time; the CPU times are printed beside it.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
corpus="${1:-$here/corpus/debian}"
default="$here/../build-bench/plume"
[ -x "$default" ] || default="$here/../build/plume"
plume="${2:-$default}"
command -v xmllint >/dev/null || { echo "xmllint missing (Debian libxml2-utils)"; exit 1; }
if [ -f "$corpus" ]; then
  base="$(cd "$(dirname "$corpus")" && pwd)"
  mapfile -t files < <(grep -v '^$' "$corpus" | sed "s|^|$base/|")
else
  mapfile -d '' files < <(find "$corpus" -type f -name '*.html' -print0 | sort -z)
fi
bytes=$(cat "${files[@]}" | wc -c)
mb=$(echo "$bytes / 1048576" | bc -l)

run() {  # prints wall seconds, peak KiB and CPU (user + system) seconds
  local t0 t1 stats
  stats=$(mktemp)
  t0=$(date +%s.%N)
  /usr/bin/time -o "$stats" -f '%M %U %S' "$@" >/dev/null 2>/dev/null || true
  t1=$(date +%s.%N)
  read -r peak user sys < <(tail -1 "$stats")
  echo "$(echo "$t1 - $t0" | bc -l) $peak $(echo "$user + $sys" | bc -l)"
  rm -f "$stats"
}

# On a shared machine one run can be slowed by others: ROUNDS=N runs both
# tools N times, alternating, and keeps the fastest run of each.
rounds="${ROUNDS:-1}"
min() { echo "if ($1 < $2) $1 else $2" | bc -l; }
tp=1000000; tx=1000000; cp=1000000; cx=1000000
for ((r = 0; r < rounds; ++r)); do
  read -r t m c < <(run "$plume" --indent auto --force-output yes "${files[@]}")
  tp=$(min "$t" "$tp"); cp=$(min "$c" "$cp"); mp=$m
  read -r t m c < <(run xmllint --html --format --recover "${files[@]}")
  tx=$(min "$t" "$tx"); cx=$(min "$c" "$cx"); mx=$m
done
printf 'corpus: %d files, %.1f MB\n' "${#files[@]}" "$mb"
printf 'plume:   %6.1f MB/s  (%.2f s, cpu %.2f s, peak %d KiB)\n' "$(echo "$mb / $tp" | bc -l)" "$tp" "$cp" "$mp"
printf 'xmllint: %6.1f MB/s  (%.2f s, cpu %.2f s, peak %d KiB)\n' "$(echo "$mb / $tx" | bc -l)" "$tx" "$cx" "$mx"
printf 'ratio:   %.2f  (cpu time: %.2f)\n' "$(echo "$tx / $tp" | bc -l)" "$(echo "$cx / $cp" | bc -l)"
