#!/usr/bin/env bash
# Runs two plume binaries over the same corpus with several option sets and
# says whether standard output and standard error are the same byte for
# byte: the check for a speed-up, which must change nothing a user sees.
#   bench/same-output.sh REFERENCE-BINARY NEW-BINARY [corpus-dir]
# Exits 1 when any set differs.
set -u
here="$(cd "$(dirname "$0")" && pwd)"
ref="${1:?reference binary}"
new="${2:?new binary}"
corpus="${3:-$here/corpus/debian}"
mapfile -d '' files < <(find "$corpus" "$here/corpus/stress/unclosed-inline.html" -type f -name '*.html' -print0 2>/dev/null | sort -z)
[ ${#files[@]} -gt 0 ] || { echo "no pages under $corpus (bench/make-corpus.sh builds them)"; exit 2; }
sets=("--indent auto" "" "--output-xhtml yes --indent auto --wrap 68" "--output-xml yes"
      "--clean yes --word-2000 yes --indent yes" "--input-encoding win1252 --output-encoding latin1"
      "--output-encoding utf16le --wrap 40 --indent yes")
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail=0
for i in "${!sets[@]}"; do
  o=${sets[$i]}
  # shellcheck disable=SC2086
  "$ref" $o --force-output yes "${files[@]}" > "$tmp/ref.out" 2> "$tmp/ref.err"
  # shellcheck disable=SC2086
  "$new" $o --force-output yes "${files[@]}" > "$tmp/new.out" 2> "$tmp/new.err"
  if cmp -s "$tmp/ref.out" "$tmp/new.out" && cmp -s "$tmp/ref.err" "$tmp/new.err"; then
    echo "same:    ${o:-(defaults)}"
  else
    echo "DIFFERS: ${o:-(defaults)}"
    fail=1
  fi
done
exit $fail
