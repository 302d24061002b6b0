#!/usr/bin/env bash
# Runs `plume --output-xhtml yes` on every page of a corpus and checks that
#   - plume does not crash or hang and exits with 0, 1 or 2;
#   - where it exits below 2, what it wrote is well-formed XML by
#     `xmllint --noout`.
# The XHTML DTD is loaded from the local catalog (Debian w3c-sgml-lib, no
# network), so that named entities such as &nbsp; are declared. Every
# "parser error" of xmllint counts as a failure, whatever its exit status:
# xmllint exits 0 for an undeclared entity when the DOCTYPE names an external
# DTD. Its "validity error" lines (a loaded DTD makes it check ID attributes,
# for example an id repeated by the input page) are not about well-formedness;
# they are counted apart. --huge lifts xmllint's own depth limit (256) for
# the deeply nested stress pages.
#   bench/check-xhtml.sh [--no-install] [corpus-dir] [plume-binary]
# PLUME_OPTIONS adds options to every run (for example "--indent auto
# --wrap 40"); JOBS sets the parallel runs (4), PLUME_TIME_LIMIT the seconds
# allowed per page (60).
# Prints one line per failing page and the counts; exits 1 when a page fails.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
install=yes
if [ "${1:-}" = "--no-install" ]; then install=no; shift; fi
corpus="${1:-$here/corpus/debian}"
plume="${2:-$here/../build/plume}"
jobs="${JOBS:-4}"
limit="${PLUME_TIME_LIMIT:-60}"   # seconds per page

[ -x "$plume" ] || { echo "plume binary not found: $plume"; exit 2; }
[ -d "$corpus" ] || { echo "corpus not found: $corpus (bench/make-corpus.sh builds it)"; exit 2; }

dtd_public="-//W3C//DTD XHTML 1.0 Strict//EN"
have_dtd() { xmlcatalog /etc/xml/catalog "$dtd_public" 2>/dev/null | grep -q '^file:'; }
if ! command -v xmllint >/dev/null || ! have_dtd; then
  if [ "$install" = yes ]; then
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq && apt-get install -y -qq libxml2-utils w3c-sgml-lib >/dev/null
  fi
fi
command -v xmllint >/dev/null || { echo "xmllint missing (Debian libxml2-utils)"; exit 2; }
have_dtd || { echo "XHTML DTD not in the XML catalog (Debian w3c-sgml-lib)"; exit 2; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# One page: prints "ok STATUS", or "fail REASON" with the reason on one line.
check_one() {
  local page="$1" work="$2" plume="$3" limit="$4" extra="$5"
  local out err rc xmlerr
  out="$(mktemp -p "$work")"
  err="$(mktemp -p "$work")"
  set +e
  # shellcheck disable=SC2086
  timeout "$limit" "$plume" --output-xhtml yes $extra "$page" >"$out" 2>"$err"
  rc=$?
  set -e
  if [ "$rc" -eq 124 ]; then
    echo "fail $page: no result within ${limit}s"
  elif [ "$rc" -ge 128 ]; then
    echo "fail $page: killed by signal $((rc - 128))"
  elif [ "$rc" -gt 2 ]; then
    echo "fail $page: exit status $rc"
  elif [ "$rc" -lt 2 ]; then
    local xmlrc=0
    xmlerr="$(xmllint --noout --nonet --huge --loaddtd "$out" 2>&1)" || xmlrc=$?
    if [ "$xmlrc" -ne 0 ] || printf '%s' "$xmlerr" | grep -q 'parser error'; then
      echo "fail $page: status $rc, not well-formed: $(printf '%s' "$xmlerr" | grep -m1 'error' | sed "s|^$out|output|")"
    elif printf '%s' "$xmlerr" | grep -q 'validity error'; then
      echo "ok $rc valid-no"
    else
      echo "ok $rc"
    fi
  else
    echo "ok $rc"
  fi
  rm -f "$out" "$err"
}
export -f check_one

results="$work/results"
find "$corpus" -type f -name '*.html' -print0 | sort -z |
  xargs -0 -P "$jobs" -I{} bash -c 'check_one "$1" "$2" "$3" "$4" "$5"' _ {} "$work" "$plume" "$limit" \
    "${PLUME_OPTIONS:-}" >"$results"

total=$(wc -l <"$results")
failed=$(grep -c '^fail' "$results" || true)
grep '^fail' "$results" | sed 's/^fail //' | sort || true
for s in 0 1 2; do printf 'status %s: %d\n' "$s" "$(grep -c "^ok $s\( \|\$\)" "$results" || true)"; done
printf 'well-formed with validity errors (not counted as failures): %d\n' "$(grep -c 'valid-no$' "$results" || true)"
printf '%d pages, %d failed\n' "$total" "$failed"
[ "$failed" -eq 0 ]
