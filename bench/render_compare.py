#!/usr/bin/python3
"""Does a browser draw a page the same before and after plume?

Renders a seeded sample of pages in headless Chromium (JavaScript off by
the server's content security policy, 1024 pixels wide) as they are and as plume writes them, and counts the pages
whose screenshots differ in at most 0.1% of their pixels. The pages are
served from a local HTTP server under two roots, /in/ and /out/, which hold
the same files but for the page itself, so that style sheets and images the
page names load alike in both renderings. Pages that redirect at once (a
refresh of 0 seconds) are passed over: a browser never draws them.

    /usr/bin/python3 bench/render_compare.py --corpus /work/corpus --plume build/plume
    /usr/bin/python3 bench/render_compare.py --pages 40 --keep /tmp/shots -- --indent auto

Arguments after "--" go to plume. Needs Debian's chromium and python3-pil.
Not run by CI: a sample of 120 pages takes a few minutes.
"""

import argparse
import concurrent.futures
import functools
import http.server
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile
import threading
import urllib.parse

from PIL import Image, ImageChops

WIDTH = 1024
HEIGHT = 2000
BAR = 0.001  # share of pixels that may differ for a page to look the same
# A page that sends the browser elsewhere at once is never drawn itself.
REDIRECT = re.compile(rb"<meta[^>]+http-equiv\s*=\s*[\"']?refresh[^>]+content\s*=\s*[\"']?\s*0\s*[;,]", re.I)


def find_chromium(named):
    for name in ([named] if named else []) + ["chromium", "chromium-browser", "google-chrome"]:
        path = shutil.which(name)
        if path:
            return path
    sys.exit("no chromium on PATH (apt-get install chromium), or name one with --chromium")


class Handler(http.server.BaseHTTPRequestHandler):
    """/in/REL is the corpus file REL; /out/REL the repaired page when REL is
    a page of the sample, the corpus file otherwise."""

    corpus = ""
    outputs = {}

    def do_GET(self):
        path = urllib.parse.unquote(urllib.parse.urlsplit(self.path).path)
        root, _, rel = path.lstrip("/").partition("/")
        rel = os.path.normpath(rel)
        if root not in ("in", "out") or rel.startswith(".."):
            return self.send_error(404)
        file = self.outputs.get(rel) if root == "out" else None
        file = file or os.path.join(self.corpus, rel)
        try:
            with open(file, "rb") as f:
                body = f.read()
        except OSError:
            return self.send_error(404)
        self.send_response(200)
        kind = "text/html" if rel.endswith((".html", ".htm")) else \
            "text/css" if rel.endswith(".css") else "application/octet-stream"
        if rel.endswith((".png", ".gif", ".jpg", ".jpeg")):
            kind = "image/" + rel.rsplit(".", 1)[1].replace("jpg", "jpeg")
        self.send_header("Content-Type", kind)
        # JavaScript off: the pages are compared as drawn from their markup.
        self.send_header("Content-Security-Policy", "script-src 'none'")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def log_message(self, *args):
        pass


def screenshot(chromium, url, png, scratch):
    profile = tempfile.mkdtemp(dir=scratch)
    flags = ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
             "--disable-background-networking", "--disable-component-update", "--disable-sync",
             "--hide-scrollbars", "--user-data-dir=" + profile, "--window-size=%d,%d" % (WIDTH, HEIGHT),
             "--screenshot=" + png]
    # Chromium will not start as root without it; it turns its protection off.
    if hasattr(os, "geteuid") and os.geteuid() == 0:
        flags.append("--no-sandbox")
    # A start now and then ends without a picture on a busy machine: one
    # more try before the page counts as failed.
    for _ in range(2):
        try:
            subprocess.run([chromium, *flags, url], capture_output=True, timeout=60)
        except subprocess.TimeoutExpired:
            pass
        if os.path.exists(png):
            break
    shutil.rmtree(profile, ignore_errors=True)
    return os.path.exists(png)


def differing_share(a, b):
    with Image.open(a) as ia, Image.open(b) as ib:
        ia, ib = ia.convert("RGB"), ib.convert("RGB")
        if ia.size != ib.size:
            return 1.0
        diff = ImageChops.difference(ia, ib).convert("L").point(lambda v: 255 if v else 0)
        return diff.histogram()[255] / (ia.size[0] * ia.size[1])


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--corpus", default="/work/corpus")
    ap.add_argument("--group", default="real", help="pages under this folder of the corpus")
    ap.add_argument("--pages", type=int, default=120)
    ap.add_argument("--seed", type=int, default=27)
    ap.add_argument("--plume", default="build/plume")
    ap.add_argument("--chromium")
    ap.add_argument("--jobs", type=int, default=4)
    ap.add_argument("--keep", help="keep the screenshots of differing pages here")
    ap.add_argument("plume_args", nargs="*")
    args = ap.parse_args()

    chromium = find_chromium(args.chromium)
    corpus = os.path.abspath(args.corpus)
    pages = sorted(os.path.relpath(os.path.join(d, f), corpus)
                   for d, _, files in os.walk(os.path.join(corpus, args.group))
                   for f in files if f.endswith((".html", ".htm")))
    random.Random(args.seed).shuffle(pages)
    sample, redirects = [], 0
    for rel in pages:
        if len(sample) == args.pages:
            break
        with open(os.path.join(corpus, rel), "rb") as f:
            if REDIRECT.search(f.read(4096)):
                redirects += 1
                continue
        sample.append(rel)
    scratch = tempfile.mkdtemp(prefix="render-compare-")
    outputs = {}
    for i, rel in enumerate(sample):
        out = os.path.join(scratch, "page%d.html" % i)
        with open(out, "wb") as f:
            subprocess.run([args.plume, *args.plume_args, os.path.join(corpus, rel)],
                           stdout=f, stderr=subprocess.DEVNULL)
        outputs[rel] = out

    Handler.corpus, Handler.outputs = corpus, outputs
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    base = "http://127.0.0.1:%d/" % server.server_address[1]

    def render(i, rel):
        quoted = urllib.parse.quote(rel)
        shots = [os.path.join(scratch, "page%d.%s.png" % (i, side)) for side in ("in", "out")]
        if not all(screenshot(chromium, base + side + "/" + quoted, png, scratch)
                   for side, png in zip(("in", "out"), shots)):
            return rel, None, shots
        return rel, differing_share(*shots), shots

    same, results = 0, []
    with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
        for rel, share, shots in pool.map(lambda p: render(*p), enumerate(sample)):
            results.append((rel, share))
            if share is not None and share <= BAR:
                same += 1
            elif args.keep:
                os.makedirs(args.keep, exist_ok=True)
                stem = rel.replace("/", "_")
                for side, png in zip(("in", "out"), shots):
                    if os.path.exists(png):
                        shutil.copy(png, os.path.join(args.keep, "%s.%s.png" % (stem, side)))
                shutil.copy(outputs[rel], os.path.join(args.keep, stem + ".out.html"))
    server.shutdown()
    shutil.rmtree(scratch, ignore_errors=True)

    for rel, share in sorted(results, key=lambda r: -(r[1] if r[1] is not None else 2)):
        if share is None or share > BAR:
            # A page read without a DOCTYPE is drawn in the browser's quirks
            # mode; the one plume gives it switches that off.
            with open(os.path.join(corpus, rel), "rb") as f:
                note = "" if re.search(rb"<!doctype", f.read(4096), re.I) else "  (no DOCTYPE read)"
            print("%-8s %s%s" % ("failed" if share is None else "%.2f%%" % (100 * share), rel, note))
    print("%d of %d pages look the same (%.1f%%; at most %.1f%% of pixels differ); "
          "%d redirecting pages passed over" % (same, len(sample), 100.0 * same / max(1, len(sample)), 100 * BAR,
                                                 redirects))


if __name__ == "__main__":
    main()
