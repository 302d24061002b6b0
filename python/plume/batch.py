"""Repair a whole tree of pages on a Dask cluster.

    python3 -m plume.batch SRC DEST [--jobs N] [--scheduler ADDRESS] [--force] [--KEY VALUE ...]

Every .html, .htm and .xhtml file under SRC is repaired with the options
given (the library's, as for the plume command: --indent auto, --wrap=100)
and written to the same place under DEST; DEST/findings.jsonl lists every
finding, one JSON object a line: file (relative to SRC), line, column,
level, code, message. A page that cannot be read, repaired or written is
listed there too, with the level "Failure" and the reason, and the run goes
on. A page whose repair has errors gets no output file (as plume writes
nothing for it) unless --force-output yes.

Without --scheduler the pages are repaired by a cluster of N worker
processes on this machine (--jobs, all cores by default); with it, by the
workers of the running scheduler at ADDRESS (tcp://host:port), which may be
on many machines: SRC and DEST must then be the same paths on all of them,
since the workers read and write the pages themselves.

A page whose output is newer than it is skipped, and its findings are kept
from the last run; --force repairs every page again. While a run lasts, the
workers leave their findings in DEST/.plume-batch, which the run gathers
into findings.jsonl and removes.

Exit status: 0 no page failed (whatever their findings), 1 some page failed
(listed in findings.jsonl), 2 an error of use.
"""

import json
import os
import shutil
import stat
import sys
import time
from json.decoder import scanstring

SUFFIXES = (".html", ".htm", ".xhtml")
FINDINGS = "findings.jsonl"
WORK = ".plume-batch"  # in DEST while a run lasts: the tasks' findings

# What became of a page in a run.
REPAIRED, SKIPPED, NO_OUTPUT, FAILED = "repaired", "skipped", "no-output", "failed"

_encode = json.encoder.encode_basestring_ascii


class UsageError(Exception):
    pass


# ---- The worker's side -------------------------------------------------------


def _failure_line(rel, reason):
    return '{"file": %s, "line": 0, "column": 0, "level": "Failure", "code": 0, "message": %s}\n' % (
        _encode(rel),
        _encode(reason),
    )


def _finding_lines(rel, findings):
    head = '{"file": ' + _encode(rel) + ', "line": '
    return "".join(
        '%s%d, "column": %d, "level": %s, "code": %d, "message": %s}\n'
        % (head, line, column, _encode(level), code, _encode(message))
        for line, column, level, code, message in findings
    )


def _reason(what, error):
    text = error.strerror if isinstance(error, OSError) and error.strerror else str(error)
    return "%s: %s" % (what, text or type(error).__name__)


def _write_atomically(path, data):
    """A page is whole or absent: a run stopped half-way leaves no truncated
    output that the next run would take for done. The folder is made only
    when the first page into it finds it missing."""
    tmp = "%s.%d.part" % (path, os.getpid())
    flags = os.O_WRONLY | os.O_CREAT | os.O_TRUNC | os.O_CLOEXEC
    try:
        fd = os.open(tmp, flags, 0o666)
    except FileNotFoundError:
        os.makedirs(os.path.dirname(path), exist_ok=True)
        fd = os.open(tmp, flags, 0o666)
    try:
        try:
            view = memoryview(data)
            while view:
                view = view[os.write(fd, view) :]
        finally:
            os.close(fd)
        os.replace(tmp, path)
    except BaseException:
        try:
            os.unlink(tmp)
        except OSError:
            pass
        raise


def _read_page(path):
    """The bytes of the page at PATH. Opened without waiting, so that a pipe
    that looks like a page fails here instead of holding its worker."""
    fd = os.open(path, os.O_RDONLY | os.O_NONBLOCK | os.O_CLOEXEC)
    try:
        st = os.fstat(fd)
        if not stat.S_ISREG(st.st_mode):
            return None
        parts = []
        while True:
            part = os.read(fd, max(st.st_size + 1, 1 << 16))
            if not part:
                break
            parts.append(part)
        return parts[0] if len(parts) == 1 else b"".join(parts)
    finally:
        os.close(fd)


def repair_page(src, dest, rel, settings):
    """Repairs one page; answers (rel, state, findings.jsonl lines)."""
    from plume import _plume

    source = os.path.join(src, rel)
    target = os.path.join(dest, rel)
    try:
        page = _read_page(source)
    except OSError as e:
        return rel, FAILED, _failure_line(rel, _reason("cannot read", e))
    if page is None:
        return rel, FAILED, _failure_line(rel, "cannot read: not a regular file")
    try:
        output, findings, status = _plume.repair(page, settings)
    except Exception as e:  # MemoryError and the like: this page only
        return rel, FAILED, _failure_line(rel, _reason("cannot repair", e))
    if status < 0:
        why = "out of memory or room" if status == -12 else "status %d" % status
        return rel, FAILED, _failure_line(rel, "cannot repair: " + why)
    lines = _finding_lines(rel, findings)
    try:
        if output:
            _write_atomically(target, output)
            return rel, REPAIRED, lines
        # No output (errors remain): an older one from another run would
        # pass for this run's.
        try:
            os.unlink(target)
        except FileNotFoundError:
            pass
        return rel, NO_OUTPUT, lines
    except OSError as e:
        return rel, FAILED, lines + _failure_line(rel, _reason("cannot write", e))


def repair_pages(rels, src, dest, options):
    """A worker's task: repairs the pages RELS of SRC into DEST. Their
    findings lines go to a file of the task's own in DEST's work folder,
    page after page, and need not pass through the client; answers that
    file's name and, for each page, (rel, state, length of its lines). When
    the file cannot be written, the lines themselves stand for the length."""
    import uuid

    import plume

    settings = plume._settings(dict(options))  # checked once a process
    answers = [repair_page(src, dest, rel, settings) for rel in rels]
    part = os.path.join(dest, WORK, uuid.uuid4().hex + ".jsonl")
    try:
        with open(part, "wb") as f:
            f.write("".join(lines for _, _, lines in answers).encode("ascii"))
    except OSError:
        return None, answers
    return part, [(rel, state, len(lines)) for rel, state, lines in answers]


# ---- The client's side -------------------------------------------------------


def find_pages(src, skip):
    """The pages under SRC as (path relative to SRC, size, time of the last
    change in nanoseconds), sorted by path;
    the directory SKIP (DEST, when it lies inside SRC) is left out. A
    directory reached twice (through a link) is walked once: a link back up
    would never end."""
    pages = []
    seen = set()
    pending = [""]
    while pending:
        rel_dir = pending.pop()
        path = os.path.join(src, rel_dir)
        try:
            st = os.stat(path)
            if (st.st_dev, st.st_ino) in seen or os.path.samestat(st, skip):
                continue
            seen.add((st.st_dev, st.st_ino))
            with os.scandir(path) as it:
                entries = list(it)
        except OSError as e:
            print("plume.batch: %s: %s" % (path, e.strerror), file=sys.stderr)
            continue
        for entry in entries:
            rel = os.path.join(rel_dir, entry.name)
            try:
                is_dir = entry.is_dir()
            except OSError:
                is_dir = False
            if is_dir:
                pending.append(rel)
            elif entry.name.lower().endswith(SUFFIXES):
                try:
                    st = entry.stat()
                    size, changed = st.st_size, st.st_mtime_ns
                except OSError:
                    size, changed = 0, None  # a dangling link: its worker reports it
                pages.append((rel, size, changed))
    pages.sort()
    return pages


def make_chunks(pages, workers):
    """Tasks of about equal work, each a run of pages in page order (so that
    their findings files follow one another in the order of the pages),
    the heaviest first so that no large page is left alone at the end. Small
    pages go many to a task, since each task costs a round trip to the
    scheduler."""
    total = sum(size for _, size, _ in pages)
    target = max(total // max(1, workers * 16), 64 * 1024)
    chunks, chunk, weight = [], [], 0
    for rel, size, _ in pages:
        chunk.append(rel)
        weight += size
        if weight >= target or len(chunk) >= 100:
            chunks.append((weight, chunk))
            chunk, weight = [], 0
    if chunk:
        chunks.append((weight, chunk))
    chunks.sort(key=lambda c: -c[0])
    return [chunk for _, chunk in chunks]


def read_findings(path):
    """The last run's findings, by page. The lines are kept as written; only
    the file name at the head of each is read."""
    kept = {}
    try:
        with open(path, "rb") as f:
            for line in f:
                if not line.startswith(b'{"file": "') or not line.endswith(b"\n"):
                    continue
                try:
                    rel, _ = scanstring(line.decode("ascii"), 10)
                except ValueError:  # UnicodeDecodeError too: not a line of ours
                    continue
                kept.setdefault(rel, []).append(line)
    except OSError:
        pass
    return {rel: b"".join(lines) for rel, lines in kept.items()}


USAGE = "usage: python3 -m plume.batch SRC DEST [--jobs N] [--scheduler ADDRESS] [--force] [--KEY VALUE ...]"


def parse_args(argv):
    """SRC, DEST and the batch's own switches; every other --KEY VALUE (or
    --KEY=VALUE) is a library option, in the order given."""
    paths, options = [], []
    jobs, scheduler, force = None, None, False
    i = 0

    def value(flag):
        nonlocal i
        if i + 1 >= len(argv):
            raise UsageError("missing value for %s" % flag)
        i += 1
        return argv[i]

    while i < len(argv):
        arg = argv[i]
        if arg in ("-h", "--help"):
            print(USAGE + "\n\n" + __doc__.split("\n\n", 2)[2].rstrip())
            raise SystemExit(0)
        if arg == "--":
            paths.extend(argv[i + 1 :])
            break
        if not arg.startswith("--") and arg != "-j":
            paths.append(arg)
        elif arg == "--force":
            force = True
        elif arg in ("--jobs", "-j") or arg.startswith("--jobs="):
            text = arg.partition("=")[2] if "=" in arg else value(arg)
            try:
                jobs = int(text)
            except ValueError:
                jobs = 0
            if jobs < 1:
                raise UsageError("--jobs takes a number of workers, not %r" % text)
        elif arg == "--scheduler" or arg.startswith("--scheduler="):
            scheduler = arg.partition("=")[2] if "=" in arg else value(arg)
        else:
            key, eq, text = arg[2:].partition("=")
            if not eq:
                text = value(arg)
            options.append((key, text))
        i += 1
    if len(paths) != 2:
        raise UsageError("give one SRC and one DEST directory")
    return paths[0], paths[1], jobs, scheduler, force, options


def _progress(total):
    """A progress bar on a terminal, nothing elsewhere."""
    if not sys.stderr.isatty():
        return None
    try:
        from tqdm import tqdm
    except ImportError:
        return None
    return tqdm(total=total, unit="page", file=sys.stderr, dynamic_ncols=True)


class _Cluster:
    """The local cluster, brought up on a thread of its own from the moment
    the run's settings are known: importing Dask and starting the workers
    take about as long as the client's own work before the first task (the
    walk of SRC, the stat of every output, the last run's findings), and the
    two go on side by side. With a scheduler, only the connection."""

    def __init__(self, jobs, scheduler):
        import threading

        self.jobs, self.scheduler = jobs, scheduler
        self.cluster = self.client = self.error = self.closing = None
        if not scheduler:
            # The forkserver imports Dask and the package for the workers in
            # a process of its own, alongside the client's own import of
            # Dask; each worker is then forked from it, ready. This module
            # is not among them: each worker runs it as its main module
            # anyway, which finding it imported already would run it twice.
            import multiprocessing
            from multiprocessing import forkserver

            multiprocessing.set_forkserver_preload(["distributed", "plume"])
            forkserver.ensure_running()
        self.thread = threading.Thread(target=self._start, daemon=True)
        self.thread.start()

    def _start(self):
        try:
            if self.scheduler:
                from dask.distributed import Client

                self.client = Client(self.scheduler)
                self.workers = max(1, len(self.client.scheduler_info().get("workers", {})))
                return
            import dask
            import distributed.utils
            from dask.distributed import Client, LocalCluster

            dask.config.set({"distributed.worker.multiprocessing-method": "forkserver"})
            # The forkserver is running with its preloads: Dask's own choice
            # of them would only import every optional package here.
            distributed.utils._forkserver_preload_set = True
            self.workers = self.jobs or os.cpu_count() or 1
            self.cluster = LocalCluster(n_workers=self.workers, threads_per_worker=1, processes=True,
                                        dashboard_address=None)
            self.client = Client(self.cluster)
        except BaseException as e:  # raised again on the main thread
            self.error = e

    def wait(self):
        self.thread.join()
        if self.error is not None:
            raise self.error
        return self.client, self.workers

    def close(self):
        """Closes the cluster on a thread of its own: the findings are
        gathered meanwhile. Answers the thread to join."""
        import threading

        if self.closing is not None:
            return self.closing

        def close():
            self.thread.join()
            for part in (self.client, self.cluster):
                if part is not None:
                    try:
                        part.close()
                    except Exception:
                        pass

        self.closing = threading.Thread(target=close, daemon=True)
        self.closing.start()
        return self.closing


def _repair_on_cluster(todo, src, dest, options, cluster, found):
    """Repairs the pages TODO on the cluster and enters what their tasks
    answer in FOUND; answers the number of workers and the seconds the
    pages took once the cluster was up."""
    from dask.distributed import as_completed

    client, workers = cluster.wait()
    ready = time.monotonic()
    bar = _progress(len(todo))

    # One call for all the tasks: the client looks at its caller's code
    # once a call, which would cost more than a small task itself.
    def submit(chunks):
        futures = client.map(repair_pages, chunks, src=src, dest=dest, options=options, pure=False)
        return dict(zip(futures, chunks))

    task = submit(make_chunks(todo, workers))
    pending = as_completed(list(task))
    for future in pending:
        chunk = task.pop(future)
        try:
            part, answers = future.result()
        except Exception as e:
            if len(chunk) > 1:
                # One page can bring a worker down: each page of the task
                # goes again on its own, so that only that page fails.
                again = submit([[rel] for rel in chunk])
                task.update(again)
                pending.update(again)
                continue
            why = _reason("cannot repair", e)
            part, answers = None, [(chunk[0], FAILED, _failure_line(chunk[0], why))]
        offset = 0
        for rel, state, length in answers:
            found[rel] = (state, part, offset, length)
            if part is not None:
                offset += length
        if bar is not None:
            bar.update(len(answers))
    if bar is not None:
        bar.close()
    return workers, time.monotonic() - ready


def run(src, dest, jobs, scheduler, force, options):
    import plume

    try:
        plume._settings(dict(options))
    except ValueError as e:
        raise UsageError(str(e))
    src = os.path.abspath(src)
    dest = os.path.abspath(dest)
    if not os.path.isdir(src):
        raise UsageError("%s: not a directory" % src)
    try:
        os.makedirs(dest, exist_ok=True)
    except OSError as e:
        raise UsageError("%s: %s" % (dest, e.strerror))
    if os.path.samefile(src, dest):
        raise UsageError("DEST must not be SRC: the pages would be written over")
    started = time.monotonic()
    cluster = _Cluster(jobs, scheduler)
    try:
        return _run(src, dest, force, options, started, cluster)
    finally:
        cluster.close().join()


def _run(src, dest, force, options, started, cluster):
    pages = find_pages(src, os.stat(dest))
    old = {} if force else read_findings(os.path.join(dest, FINDINGS))
    # Which pages are done is settled here, before any task runs: a task
    # that runs again (its worker lost, or split up) then redoes its pages
    # instead of taking the outputs of its first attempt for an older run's.
    found = {}  # rel -> (state, findings file or None, offset, length or the lines)
    if not force:
        for rel, _, changed in pages:
            try:
                if changed is not None and os.stat(os.path.join(dest, rel)).st_mtime_ns > changed:
                    found[rel] = (SKIPPED, None, 0, "")
            except OSError:
                pass
    todo = [page for page in pages if page[0] not in found]
    work = os.path.join(dest, WORK)
    shutil.rmtree(work, ignore_errors=True)  # what a stopped run left
    os.makedirs(work)

    workers, seconds = _repair_on_cluster(todo, src, dest, options, cluster, found) if todo else (0, 0.0)
    cluster.close()

    # The findings in page order; a skipped page keeps the last run's.
    findings_path = os.path.join(dest, FINDINGS)
    count = {REPAIRED: 0, SKIPPED: 0, NO_OUTPUT: 0, FAILED: 0}
    tmp = findings_path + ".part"
    with open(tmp, "wb") as f:
        part_name, part = None, b""
        for rel, _, _ in pages:
            state, name, offset, length = found[rel]
            count[state] += 1
            if state == SKIPPED:
                f.write(old.get(rel, b""))
            elif name is None:
                f.write(length.encode("ascii"))
            else:
                if name != part_name:  # the tasks' pages follow one another
                    with open(name, "rb") as p:
                        part_name, part = name, p.read()
                f.write(memoryview(part)[offset : offset + length])
    os.replace(tmp, findings_path)
    shutil.rmtree(work, ignore_errors=True)
    print(
        "plume.batch: %d pages: %d repaired, %d skipped (output newer), %d without output (errors), "
        "%d failed; findings in %s; %.2f s (%.2f s for the pages on %d worker%s)"
        % (len(pages), count[REPAIRED], count[SKIPPED], count[NO_OUTPUT], count[FAILED], findings_path,
           time.monotonic() - started, seconds, workers, "" if workers == 1 else "s"),
        file=sys.stderr,
    )
    return 1 if count[FAILED] else 0


def main(argv=None):
    try:
        return run(*parse_args(sys.argv[1:] if argv is None else argv))
    except UsageError as e:
        print("plume.batch: %s\n%s" % (e, USAGE), file=sys.stderr)
        return 2


if __name__ == "__main__":
    # Run as a script this file is __main__; the workers must find the task
    # functions under the module's own name.
    from plume.batch import main as _main

    sys.exit(_main())
