#!/usr/bin/env bash
# Builds the benchmark corpus in bench/corpus/: HTML pages that Debian
# documentation packages ship, plus generated stress pages.
#   bench/make-corpus.sh [--no-install]
set -euo pipefail
cd "$(dirname "$0")"
out=corpus
mkdir -p "$out/debian" "$out/stress"

packages=(python3.11-doc libstdc++-12-doc debian-reference-en)
if [ "${1:-}" != "--no-install" ]; then
  missing=()
  for p in "${packages[@]}"; do dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p"); done
  if [ ${#missing[@]} -gt 0 ]; then
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq && apt-get install -y -qq "${missing[@]}" >/dev/null
  fi
fi

# Real pages: every .html file the documentation packages installed,
# decompressed where Debian ships them gzipped.
n=0
while IFS= read -r -d '' f; do
  n=$((n + 1))
  case "$f" in
    *.gz) gzip -dc "$f" > "$out/debian/$n.html" ;;
    *)    cp "$f" "$out/debian/$n.html" ;;
  esac
done < <(find /usr/share/doc -type f \( -name '*.html' -o -name '*.html.gz' -o -name '*.htm' \) -print0)
echo "debian pages: $n ($(du -sh "$out/debian" | cut -f1))"

# Stress pages.
python3 - "$out/stress" <<'PY'
import sys, os
d = sys.argv[1]
with open(os.path.join(d, "nested.html"), "w") as f:          # 1 million nested elements
    f.write("<html><body>" + "<div>" * 1000000 + "deep" + "</div>" * 1000000 + "</body></html>\n")
with open(os.path.join(d, "unclosed-inline.html"), "w") as f:  # 100,000 unclosed inline elements
    f.write("<html><body><p>" + "<b>x<font color=red>y<i>z" * 33334 + "<p>end\n")
with open(os.path.join(d, "table.html"), "w") as f:            # a 50 MB table
    f.write("<html><body><table>\n")
    row = "<tr><td>cell one</td><td>cell <b>two</b></td><td>3 &amp; 4</td><td><a href=x.html>link</a></td></tr>\n"
    for _ in range(50 * 1024 * 1024 // len(row)):
        f.write(row)
    f.write("</table></body></html>\n")
PY
ls -la "$out/stress"
