"""python3 -m plume.batch: a tree of generated pages repaired on a local
cluster and on a scheduler with workers of its own, against a repair of the
same pages in this process; failing pages listed without stopping the run;
reruns skipping the pages already done."""

import json
import os
import subprocess
import sys
import time

import pytest

import plume

# A bound far beyond what a run or a start takes (a few seconds), so that
# only a hang reaches it, told as such, on a machine however loaded. Dask's
# own connection timeout stays its own: it also bounds the retries of a
# fetch from a worker just lost, which a longer one would only prolong.
PATIENCE = 300

pytest.importorskip("dask")
pytest.importorskip("distributed")

OPTIONS = {"indent": "auto", "wrap": "100"}
ARGS = ["--indent", "auto", "--wrap=100"]

FRAGMENTS = [
    "<p>Hello <b>world",
    "<ul><li>one<li>two</ul><p>after",
    "<table><tr><td>cell<td>cell</table>",
    "<p>caf\u00e9 &euro; \u00e6\u00f8\u00e5 &lt;tag&gt; &amp;",
    "<div><span>misnested</div></span>",
    '<img src="x.png"><a href="#">link</a>',
    "<h1>Head</h2><p>text</p>",
    "<p>unknown <reading>element</reading> is an error",
    "<pre>  keep\n  this </pre>",
    '<font color="red">old</font><center>c</center>',
]


def generate_page(i):
    body = "\n".join(FRAGMENTS[(i * k) % len(FRAGMENTS)] for k in range(1, 2 + i % 4))
    if i % 7 == 0:
        return ('<?xml version="1.0"?>\n<!DOCTYPE html PUBLIC "-//W3C//DTD XHTML 1.0 Strict//EN" '
                '"http://www.w3.org/TR/xhtml1/DTD/xhtml1-strict.dtd">\n'
                '<html xmlns="http://www.w3.org/1999/xhtml"><head><title>x%d</title></head>'
                "<body>%s</body></html>\n" % (i, body)).encode()
    return ("<title>page %d</title>\n%s\n" % (i, body)).encode()


@pytest.fixture(scope="module")
def site(tmp_path_factory):
    """200 pages in nested folders, with files that are no pages beside
    them and two pages that cannot be read: a dangling link and a pipe (which
    a careless reader would wait on for ever)."""
    src = tmp_path_factory.mktemp("site")
    pages = []
    for i in range(200):
        folder = ["", "a", "a/b", "c/d/e"][i % 4]
        ext = [".html", ".htm", ".xhtml", ".HTML"][i % 4 if i % 11 else 0]
        rel = os.path.join(folder, "page%03d%s" % (i, ext))
        os.makedirs(src / folder, exist_ok=True)
        (src / rel).write_bytes(generate_page(i))
        pages.append(rel)
    (src / "a" / "notes.txt").write_text("not a page")
    (src / "style.css").write_text("p { }")
    os.symlink("nowhere.html", src / "a" / "broken.html")
    os.mkfifo(src / "c" / "pipe.html")
    return src, sorted(pages), ["a/broken.html", "c/pipe.html"]


@pytest.fixture(scope="module")
def expected(site):
    """The single-process run: each page repaired here, in order."""
    src, pages, _ = site
    return {rel: plume.repair_file(src / rel, **OPTIONS) for rel in pages}


def run_batch(*args, env=None):
    return subprocess.run([sys.executable, "-m", "plume.batch", *map(str, args)], capture_output=True,
                          text=True, timeout=PATIENCE, env=env)


def read_findings(dest):
    by_file = {}
    with open(dest / "findings.jsonl", encoding="utf-8") as f:
        order = []
        for line in f:
            record = json.loads(line)
            if not order or order[-1] != record["file"]:
                order.append(record["file"])
            by_file.setdefault(record["file"], []).append(record)
    assert order == sorted(set(order)), "findings grouped by page, in page order"
    return by_file


def check_tree(dest, site, expected, failing=None):
    """DEST holds exactly the outputs of the single-process run, and its
    findings are that run's, the failing pages listed with their reason."""
    failing = failing or {rel: "cannot read" for rel in site[2]}
    written = sorted(os.path.relpath(os.path.join(d, n), dest)
                     for d, _, names in os.walk(dest) for n in names if n != "findings.jsonl")
    assert written == sorted(rel for rel, r in expected.items() if r.output)
    for rel in written:
        assert (dest / rel).read_bytes() == expected[rel].output, rel
    findings = read_findings(dest)
    for rel, result in expected.items():
        got = [(r["line"], r["column"], r["level"], r["code"], r["message"]) for r in findings.get(rel, [])]
        assert got == [tuple(f) for f in result.findings], rel
    for rel, reason in failing.items():
        (record,) = findings[rel]
        assert record["level"] == "Failure" and record["message"].startswith(reason), record
    assert set(findings) <= set(expected) | set(failing)


def summary(run):
    return run.stderr.strip().splitlines()[-1]


def test_local_cluster_then_reruns(site, expected, tmp_path):
    src, pages, failing = site
    dest = tmp_path / "out"
    first = run_batch(src, dest, "--jobs", "2", *ARGS)
    # A failing page is a failure of the run, reported at its end.
    assert first.returncode == 1, first.stderr
    check_tree(dest, site, expected)
    with_output = [rel for rel in pages if expected[rel].output]
    assert len(with_output) < len(pages), "the pages with errors give no output"
    assert "%d failed" % len(failing) in summary(first)

    # Nothing changed: every page with an output is skipped and keeps its
    # findings; the pages without one are done again.
    stamps = {rel: os.stat(dest / rel).st_mtime_ns for rel in with_output}
    findings_text = (dest / "findings.jsonl").read_text()
    again = run_batch(src, dest, "--jobs", "2", *ARGS)
    assert again.returncode == 1
    assert "0 repaired, %d skipped" % len(with_output) in summary(again), summary(again)
    assert {rel: os.stat(dest / rel).st_mtime_ns for rel in with_output} == stamps
    assert (dest / "findings.jsonl").read_text() == findings_text

    # A page changed since its output was written is repaired again.
    touched = with_output[5]
    later = time.time_ns() + 5_000_000_000
    os.utime(src / touched, ns=(later, later))
    third = run_batch(src, dest, "--jobs", "2", *ARGS)
    assert "1 repaired, %d skipped" % (len(with_output) - 1) in summary(third), summary(third)
    assert os.stat(dest / touched).st_mtime_ns != stamps[touched]
    check_tree(dest, site, expected)

    forced = run_batch(src, dest, "--jobs", "2", "--force", *ARGS)
    assert "%d repaired, 0 skipped" % len(with_output) in summary(forced), summary(forced)
    check_tree(dest, site, expected)


def test_tasks_are_runs_of_pages_that_shrink_to_the_end():
    from plume.batch import CHUNK_FLOOR, PAGE_COST, make_chunks

    # 3,000 pages of 20 KB, and one of 2 MB among the last.
    pages = [("p%04d.html" % i, 2_000_000 if i == 2990 else 20_000, 0) for i in range(3000)]
    weight_of = {rel: size + PAGE_COST for rel, size, _ in pages}
    for workers in (1, 4, 16):
        chunks = make_chunks(pages, workers)
        # Every page once, each task a run in page order, so that the tasks'
        # findings files follow one another.
        assert [rel for chunk in sorted(chunks) for rel in chunk] == [rel for rel, _, _ in pages]
        # Large tasks first, the last ones at the floor; and while a large
        # task runs, the tasks after it keep the other workers busy: the large
        # page is not left alone at the end.
        weights = [sum(weight_of[rel] for rel in chunk) for chunk in chunks]
        assert weights[0] >= 4 * CHUNK_FLOOR
        assert workers == 1 or max(weights[-3:]) <= 2 * CHUNK_FLOOR, (workers, weights)
        after = sum(weights)
        for weight in weights:
            after -= weight
            assert weight <= 2 * CHUNK_FLOOR or after >= (workers - 1) * weight, (workers, weights)


def at_start_up(tmp_path, code):
    """An environment in which every interpreter, the client's and each
    worker's, runs CODE first."""
    folder = tmp_path / "start-up"
    folder.mkdir()
    (folder / "sitecustomize.py").write_text("import os\nimport plume.batch as b\n" + code)
    return dict(os.environ, PYTHONPATH=os.pathsep.join([str(folder), os.environ.get("PYTHONPATH", "")]))


def test_local_worker_deaths(site, expected, tmp_path):
    src, pages, unreadable = site
    # A page that brings its worker down, every time: the worker is started
    # again, the page's task runs again page by page, and only that page is
    # listed. The client takes its time over its first answers, so that the
    # death comes while answers it already holds wait their turn, their
    # tasks' results lost with the worker: those pages stand repaired.
    doomed = pages[17]
    env = at_start_up(tmp_path, "import time\n"
                                "def fail(src, dest, rel, *rest, repair=b.repair_page):\n"
                                "    if rel == %r: os._exit(70)\n"
                                "    return repair(src, dest, rel, *rest)\n"
                                "b.repair_page = fail\n"
                                "lag = [0.5] * 3\n"
                                "def slow(self, advance=b._FindingsWriter.advance):\n"
                                "    time.sleep(lag.pop() if lag else 0)\n"
                                "    return advance(self)\n"
                                "b._FindingsWriter.advance = slow\n" % doomed)
    run = run_batch(src, tmp_path / "out", "--jobs", "2", *ARGS, env=env)
    assert run.returncode == 1, run.stderr
    failing = {rel: "cannot read" for rel in unreadable}
    failing[doomed] = "cannot repair"
    check_tree(tmp_path / "out", site, {rel: r for rel, r in expected.items() if rel != doomed}, failing)

    # Workers that die as they start, again and again: the run gives them
    # up and lists every page, instead of waiting for ever.
    env = at_start_up(tmp_path / "out", "b._serve = lambda *args: os._exit(3)\n")
    run = run_batch(src, tmp_path / "none", "--jobs", "2", *ARGS, env=env)
    assert run.returncode == 1, run.stderr
    findings = read_findings(tmp_path / "none")
    assert set(findings) == set(pages) | set(unreadable)
    for rel in pages:
        (record,) = findings[rel]
        assert record["message"].startswith("cannot repair: the workers keep dying"), record


@pytest.mark.filterwarnings("ignore::DeprecationWarning")  # the event loop library's own
def test_called_from_a_program_with_threads(site, expected, tmp_path):
    """Where the caller runs threads of its own, no worker is forked from
    it (a copy of a lock another thread holds would never be released): the
    workers are new interpreters, and the run closes everything it started
    before it returns."""
    import threading

    from plume import batch

    done = threading.Event()
    other = threading.Thread(target=done.wait)
    other.start()
    try:
        status = batch.main([str(site[0]), str(tmp_path / "out"), "--jobs", "2", *ARGS])
    finally:
        done.set()
        other.join()
    assert status == 1
    check_tree(tmp_path / "out", site, expected)
    with pytest.raises(ChildProcessError):
        os.waitpid(-1, os.WNOHANG)


def test_bad_use_stops_before_any_page(site, tmp_path):
    src, _, _ = site
    for args in (["--no-such-option", "1"], ["--wrap", "wide"], ["--jobs", "0"], []):
        run = run_batch(*([src, tmp_path / "out"] if args else [src]), *args)
        assert run.returncode == 2, (args, run.stderr)
    assert not (tmp_path / "out" / "findings.jsonl").exists()


@pytest.fixture
def scheduler(tmp_path):
    """A scheduler and two workers of their own on 127.0.0.1, on ports the
    system picks; stopped after the test."""
    from distributed import Client

    scheduler_file = tmp_path / "scheduler.json"
    log = open(tmp_path / "cluster.log", "w")
    started = []

    def start(*args):
        started.append(subprocess.Popen([sys.executable, "-m", *args], stdin=subprocess.DEVNULL,
                                        stdout=log, stderr=subprocess.STDOUT))

    def left():
        return max(1.0, deadline - time.monotonic())

    def not_up(what):
        log.flush()
        return "%s within %d s; the cluster's log:\n%s" % (what, PATIENCE, (tmp_path / "cluster.log").read_text())

    deadline = time.monotonic() + PATIENCE
    try:
        start("distributed.cli.dask_scheduler", "--host", "127.0.0.1", "--port", "0", "--no-dashboard",
              "--scheduler-file", scheduler_file)
        # The scheduler writes its file whole once it listens.
        while not scheduler_file.exists() or not scheduler_file.read_text().strip():
            assert started[0].poll() is None, not_up("the scheduler ended")
            assert time.monotonic() < deadline, not_up("the scheduler did not start")
            time.sleep(0.1)
        address = json.loads(scheduler_file.read_text())["address"]
        for i in range(2):
            start("distributed.cli.dask_worker", address, "--nthreads", "1", "--no-nanny", "--host",
                  "127.0.0.1", "--no-dashboard", "--local-directory", tmp_path / ("worker%d" % i))
        try:
            client = Client(address, timeout=left())
            client.wait_for_workers(2, timeout=left())
        except (OSError, TimeoutError) as e:
            pytest.fail(not_up("the scheduler and two workers were not up (%s)" % e))
        yield client, address
        client.close()
    finally:
        for process in reversed(started):
            process.terminate()
        for process in started:
            try:
                process.wait(timeout=20)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()
        log.close()


@pytest.mark.filterwarnings("ignore::DeprecationWarning")  # the event loop library's own
def test_running_scheduler(site, expected, scheduler, tmp_path):
    src, pages, unreadable = site
    client, address = scheduler
    # On these workers one page makes its task fail outright, as a page that
    # brought its worker down would: the other pages of that task are still
    # repaired, and only that page is listed.
    doomed = pages[17]
    client.run(exec, "import plume.batch as b\n"
                     "def fail(src, dest, rel, *rest, repair=b.repair_page):\n"
                     "    if rel == %r: raise RuntimeError('worker lost')\n"
                     "    return repair(src, dest, rel, *rest)\n"
                     "b.repair_page = fail\n" % doomed)
    dest = tmp_path / "out"
    run = run_batch(src, dest, "--scheduler", address, *ARGS)
    assert run.returncode == 1, run.stderr
    assert "%d failed" % (len(unreadable) + 1) in summary(run)
    failing = {rel: "cannot read" for rel in unreadable}
    failing[doomed] = "cannot repair: worker lost"
    check_tree(dest, site, {rel: r for rel, r in expected.items() if rel != doomed}, failing)
