"""plume.batch over the benchmark corpus with 1 and with 4 workers: the
time of each run, the ratio, and the outputs held against plume's.

    PYTHONPATH=build/python /usr/bin/python3 bench/batch_scaling.py [CORPUS] [--rounds N] [--copies N] [--plume PATH] [--KEY VALUE ...]

CORPUS is a folder with filelist.txt (the pages, relative to it; default
/work/corpus or $PLUME_CORPUS); the pages are reached through a tree of
links so that the batch walks exactly those. Each round runs 1 worker then
4 on a fresh output folder; the best round of each counts, since the
machine may be shared, and so does the median of the rounds' own ratios
(1 worker against the 4 that ran right after it). The whole command is
timed, and the part of it the pages take once the cluster is up (the
batch's own figure). The machine's load (one-minute average) is shown with
each round, since the ratio falls when other work takes the cores.
"""

import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time


def main(argv):
    corpus = os.environ.get("PLUME_CORPUS", "/work/corpus")
    rounds, copies, command, options = 3, 1, "build/plume", []
    i = 0
    while i < len(argv):
        if argv[i] == "--rounds":
            rounds = int(argv[i + 1])
            i += 2
        elif argv[i] == "--copies":
            copies = int(argv[i + 1])
            i += 2
        elif argv[i] == "--plume":
            command = argv[i + 1]
            i += 2
        elif argv[i].startswith("--"):
            options += argv[i : i + 2] if "=" not in argv[i] else argv[i : i + 1]
            i += 2 if "=" not in argv[i] else 1
        else:
            corpus = argv[i]
            i += 1
    with open(os.path.join(corpus, "filelist.txt")) as f:
        pages = [line.strip() for line in f if line.strip()]
    work = tempfile.mkdtemp(prefix="plume-batch-")
    try:
        src = os.path.join(work, "src")
        for copy in range(copies):
            for rel in pages:
                link = os.path.join(src, "copy%d" % copy if copies > 1 else "", rel)
                os.makedirs(os.path.dirname(link), exist_ok=True)
                os.symlink(os.path.join(os.path.abspath(corpus), rel), link)
        best = {}
        loads, ratios = [], []
        for round in range(rounds):
            loads.append(os.getloadavg()[0])
            for jobs in (1, 4):
                # A fresh folder each run: the file system's work for the
                # outputs of the last run removed would fall into this one.
                dest = os.path.join(work, "out%d-%d" % (jobs, round))
                started = time.monotonic()
                run = subprocess.run([sys.executable, "-m", "plume.batch", src, dest, "--jobs", str(jobs), *options],
                                     capture_output=True, text=True)
                wall = time.monotonic() - started
                line = run.stderr.strip().splitlines()[-1]
                if run.returncode != 0:
                    sys.exit("plume.batch failed: " + run.stderr)
                pages_time = float(re.search(r"\(([0-9.]+) s for the pages", line).group(1))
                if jobs == 1:
                    single = wall
                else:
                    ratios.append(single / wall)
                old = best.get(jobs, (1e9, 1e9))
                best[jobs] = (min(old[0], wall), min(old[1], pages_time))
                print("jobs %d: %.2f s, pages %.2f s (load %.1f)" % (jobs, wall, pages_time, os.getloadavg()[0]),
                      flush=True)
        print("%d pages x %d, best of %d (load %.1f to %.1f on %d cores): 1 worker %.2f s (pages %.2f s), "
              "4 workers %.2f s (pages %.2f s)"
              % (len(pages), copies, rounds, min(loads), max(loads), os.cpu_count(), best[1][0], best[1][1],
                 best[4][0], best[4][1]))
        print("ratio 1/4: command %.2f, pages %.2f; the rounds' own command ratios: median %.2f, %s"
              % (best[1][0] / best[4][0], best[1][1] / best[4][1], statistics.median(ratios),
                 " ".join("%.2f" % r for r in ratios)))

        differ = 0
        for rel in pages:
            first = os.path.join("copy0" if copies > 1 else "", rel)
            expected = subprocess.run([command, *options, os.path.join(src, first)], capture_output=True).stdout
            for jobs in (1, 4):
                out = os.path.join(work, "out%d-0" % jobs, first)
                got = open(out, "rb").read() if os.path.exists(out) else b""
                if got != expected:
                    differ += 1
                    print("differs from plume's (%d workers): %s" % (jobs, rel))
        print("%d pages, %d outputs differ from plume's" % (len(pages), differ))
        return 1 if differ else 0
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
