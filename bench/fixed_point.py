#!/usr/bin/env python3
"""Runs plume twice on each page (its output is the second run's input) under
the option sets people use, reports the share of pages whose first output is
a fixed point, and shrinks each difference to a small input that still shows
it, grouped by the first differing line of the shrunk pair.

    bench/fixed_point.py --plume build/plume /work/corpus/real /work/corpus/messy
    bench/fixed_point.py --plume build/plume --filelist /work/corpus/filelist.txt --skip enc/
    bench/fixed_point.py --plume build/plume --dat ../shared/testdata/html5lib-tests/tree-construction
    bench/fixed_point.py --plume build/plume --sets indent --shrink 20 --out /tmp/fp DIR
"""
import argparse
import concurrent.futures
import os
import subprocess
import sys

SETS = {
    "default": [],
    "indent": ["--indent", "auto"],
    "xhtml": ["--output-xhtml", "yes"],
    "clean": ["--clean", "yes"],
    "wrap0": ["--wrap", "0"],
    "html4": ["--html5", "no"],
}


def run(plume, args, data):
    p = subprocess.run([plume, "--force-output", "yes", "--quiet", "yes", "--show-warnings", "no"] + args,
                       input=data, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, timeout=60)
    return p.stdout


def differs(plume, args, data):
    """The first and the second output when they differ, else None."""
    first = run(plume, args, data)
    second = run(plume, args, first)
    return (first, second) if first != second else None


def ddmin(items, still_fails, budget):
    """Delta debugging: the smallest sublist of items (by removing chunks) for
    which still_fails holds, within a budget of trials."""
    n = 2
    while len(items) >= 2 and budget[0] > 0:
        chunk = max(1, len(items) // n)
        reduced = False
        start = 0
        while start < len(items) and budget[0] > 0:
            candidate = items[:start] + items[start + chunk:]
            budget[0] -= 1
            if candidate and still_fails(candidate):
                items = candidate
                n = max(n - 1, 2)
                reduced = True
            else:
                start += chunk
        if not reduced:
            if chunk == 1:
                break
            n = min(len(items), n * 2)
    return items


def tokens(data):
    """Tags and text runs: the unit between lines and bytes."""
    out, i = [], 0
    while i < len(data):
        j = data.find(b"<", i + 1) if data[i:i + 1] != b"<" else data.find(b">", i)
        if data[i:i + 1] == b"<":
            j = len(data) if j < 0 else j + 1
        elif j < 0:
            j = len(data)
        out.append(data[i:j])
        i = j
    return out


def shrink(plume, args, data, trials=600):
    budget = [trials]
    fails = lambda parts, sep: differs(plume, args, sep.join(parts)) is not None
    lines = ddmin(data.split(b"\n"), lambda p: fails(p, b"\n"), budget)
    data = b"\n".join(lines)
    parts = ddmin(tokens(data), lambda p: fails(p, b""), budget)
    data = b"".join(parts)
    chars = ddmin([bytes([c]) for c in data], lambda p: fails(p, b""), budget)
    return b"".join(chars)


def cause(first, second):
    a, b = first.split(b"\n"), second.split(b"\n")
    for x, y in zip(a, b):
        if x != y:
            return (x.strip()[:70] + b"  ->  " + y.strip()[:70]).decode("utf-8", "replace")
    return "length %d -> %d lines" % (len(a), len(b))


def dat_inputs(folder):
    for name in sorted(os.listdir(folder)):
        if not name.endswith(".dat"):
            continue
        text = open(os.path.join(folder, name), "rb").read().split(b"\n")
        current, inside, k = [], False, 0
        for line in text + [b"#end"]:
            if line.startswith(b"#"):
                if inside:
                    yield "%s#%d" % (name, k), b"\n".join(current)
                    k += 1
                inside = line == b"#data"
                current = []
            elif inside:
                current.append(line)


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--plume", default="build/plume")
    ap.add_argument("--sets", default=",".join(SETS), help="comma-separated: " + ", ".join(SETS))
    ap.add_argument("--filelist", help="pages listed one a line, relative to the list's folder")
    ap.add_argument("--skip", action="append", default=[], help="leave out pages whose listed path starts so")
    ap.add_argument("--dat", help="a folder of tree-construction .dat files: each #data section is a page")
    ap.add_argument("--jobs", type=int, default=4)
    ap.add_argument("--shrink", type=int, default=0, help="shrink up to N differences a set")
    ap.add_argument("--out", help="folder for the shrunk inputs")
    ap.add_argument("folders", nargs="*")
    opts = ap.parse_args()

    pages = []
    if opts.filelist:
        base = os.path.dirname(os.path.abspath(opts.filelist))
        for line in open(opts.filelist):
            rel = line.strip()
            if rel and not any(rel.startswith(s) for s in opts.skip):
                pages.append((rel, lambda p=os.path.join(base, rel): open(p, "rb").read()))
    for folder in opts.folders:
        for root, _, files in os.walk(folder):
            for f in sorted(files):
                if f.endswith((".html", ".htm", ".xhtml")):
                    p = os.path.join(root, f)
                    pages.append((p, lambda p=p: open(p, "rb").read()))
    if opts.dat:
        pages += [(name, lambda d=data: d) for name, data in dat_inputs(opts.dat)]
    if not pages:
        ap.error("no pages")

    worst = 0
    for setname in opts.sets.split(","):
        args = SETS[setname]
        with concurrent.futures.ThreadPoolExecutor(opts.jobs) as pool:
            results = list(pool.map(lambda pg: (pg[0], differs(opts.plume, args, pg[1]())), pages))
        bad = [(name, d) for name, d in results if d]
        share = 100.0 * (len(pages) - len(bad)) / len(pages)
        print("%-8s %d of %d fixed points (%.2f%%)" % (setname, len(pages) - len(bad), len(pages), share))
        worst = max(worst, len(bad))
        if opts.shrink and bad:
            groups = {}
            todo = bad[:opts.shrink]
            data_of = dict(pages)
            with concurrent.futures.ThreadPoolExecutor(opts.jobs) as pool:
                small = list(pool.map(lambda b: shrink(opts.plume, args, data_of[b[0]]()), todo))
            for (name, _), s in zip(todo, small):
                d = differs(opts.plume, args, s)
                key = cause(*d) if d else "(does not shrink)"
                groups.setdefault(key, []).append((name, s))
            for key, members in sorted(groups.items(), key=lambda kv: -len(kv[1])):
                print("  %3d  %s" % (len(members), key))
                print("       e.g. %s: %r" % (members[0][0], members[0][1][:200]))
                if opts.out:
                    os.makedirs(opts.out, exist_ok=True)
                    for i, (name, s) in enumerate(members):
                        safe = "%s-%s" % (setname, name.replace("/", "_"))
                        with open(os.path.join(opts.out, safe), "wb") as f:
                            f.write(s)
        elif bad:
            for name, _ in bad[:10]:
                print("  ", name)
    return 1 if worst else 0


if __name__ == "__main__":
    sys.exit(main())
