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


# A page's weight in a task: its size, and what reading, writing and
# reporting it cost whatever its size, about as much as repairing 4 KB.
PAGE_COST = 4096
# The smallest task, about 4 ms of work: smaller ones would cost the
# scheduler's round trip more than they balance the end of the run.
CHUNK_FLOOR = 256 * 1024


def make_chunks(pages, workers):
    """The tasks, each a run of pages in page order (so that their findings
    files follow one another in the order of the pages). Each task takes a
    share of the work that remains, down to a floor: few large tasks while
    much remains, many small ones at the end, so that the workers end
    together and the run pays few round trips. The share is 1/(4 x workers),
    since a worker holds two tasks at a time, the next one ready when the
    first ends. The heaviest go first, so that a large page is not left
    alone at the end."""
    share = 4 * max(1, workers)
    remaining = sum(size + PAGE_COST for _, size, _ in pages)
    chunks, chunk, weight = [], [], 0
    target = max(remaining // share, CHUNK_FLOOR)
    for rel, size, _ in pages:
        chunk.append(rel)
        weight += size + PAGE_COST
        if weight >= target or len(chunk) >= 1000:
            chunks.append((weight, chunk))
            remaining -= weight
            chunk, weight = [], 0
            target = max(remaining // share, CHUNK_FLOOR)
    if chunk:
        chunks.append((weight, chunk))
    chunks.sort(key=lambda c: -c[0])
    return [chunk for _, chunk in chunks]


def _copy_range(source, target, offset, count):
    """Appends COUNT bytes of the file SOURCE from OFFSET to the file TARGET
    (descriptors), in the system where it can."""
    while count > 0:
        try:
            done = os.copy_file_range(source, target, count, offset)
        except (AttributeError, OSError):  # an older system, or another file system
            done = 0
        if done <= 0:
            data = os.pread(source, count, offset)
            if not data:
                raise OSError("findings file shorter than its tasks said")
            view = memoryview(data)
            while view:
                view = view[os.write(target, view):]
            done = len(data)
        offset += done
        count -= done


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


class _Remote:
    """The workers of a running scheduler: only the connection, made on a
    thread of its own while the tree is walked."""

    def __init__(self, address):
        import threading

        self.address = address
        self.client = self.error = None
        self.thread = threading.Thread(target=self._start, daemon=True)
        self.thread.start()

    def _start(self):
        try:
            from dask.distributed import Client

            self.client = Client(self.address)
            self.workers = max(1, len(self.client.scheduler_info().get("workers", {})))
        except BaseException as e:  # raised again on the main thread
            self.error = e

    def wait(self):
        self.thread.join()
        if self.error is not None:
            raise self.error
        return self.client, self.workers

    def track(self, futures):
        pass

    def forget(self, future):
        pass

    def task_done(self):
        pass

    def lost(self):
        return None

    def stop(self):
        pass

    def close(self, exiting=False):
        self.thread.join()
        if self.client is not None:
            try:
                self.client.close()
            except Exception:
                pass


# A local worker: a Dask worker of one thread in a process of its own, fed
# by a pipe from the client: first the scheduler's address, then nothing
# until the pipe's end (the client done, or gone without a word), which ends
# the worker at once, so that no worker outlives its run. A worker started
# again after a death runs this in a new interpreter, its pipe on its
# standard input.
_WORKER = "import sys; from plume.batch import _serve; _serve(0, *sys.argv[1:])"


def _serve(fd, directory, name):
    import asyncio
    import logging
    import signal
    import threading

    # An interrupt from the terminal reaches the whole group: the client
    # answers it, and stops its workers.
    signal.signal(signal.SIGINT, signal.SIG_IGN)

    import dask
    from distributed import Worker

    line = b""
    while not line.endswith(b"\n"):
        part = os.read(fd, 256)
        if not part:
            return
        line += part

    def orphaned():
        while os.read(fd, 256):
            pass
        os._exit(0)

    threading.Thread(target=orphaned, daemon=True).start()
    logging.getLogger("distributed").setLevel(logging.ERROR)
    # A batch worker serves no dashboard, keeps no data and needs no
    # statistical profile of its tasks, which would sample its thread every
    # few milliseconds.
    dask.config.set({"distributed.worker.http.routes": [], "distributed.worker.profile.enabled": False})

    async def serve():
        worker = await Worker(line.decode("ascii").strip(), nthreads=1, name=name, host="127.0.0.1",
                              local_directory=directory, memory_limit=0, dashboard_address="127.0.0.1:0")
        await worker.finished()

    asyncio.run(serve())


class _WorkerProcess:
    """A local worker's process id, the pipe that feeds it, and its wait
    status once it has ended."""

    __slots__ = ("pid", "pipe", "status")

    def __init__(self, pid, pipe):
        self.pid, self.pipe, self.status = pid, pipe, None


def _import_dask(bare):
    """Imports Dask. BARE: for a process that ends with the run. The event
    loop library under Dask reads the system's certificate authorities when
    it is imported, for HTTPS clients of its own that nothing in such a
    process opens (the cluster's own connections name their certificates
    when they use any): told where to find none, it saves a tenth of the
    import."""
    names = ("SSL_CERT_FILE", "SSL_CERT_DIR")
    saved = {name: os.environ.get(name) for name in names}
    if bare:
        os.environ.update(dict.fromkeys(names, os.devnull))
    try:
        import dask  # noqa: F401
        import distributed.versions
    finally:
        if bare:
            for name, value in saved.items():
                if value is None:
                    del os.environ[name]
                else:
                    os.environ[name] = value

    # Each worker describes its system to the scheduler when it joins,
    # which asks an outside command for the processor's name: asked once
    # here, the answer is inherited by every worker forked from this
    # process.
    distributed.versions.get_versions()


class _Local:
    """The local cluster: a Dask scheduler on a thread of this process and
    JOBS worker processes. Dask is imported first, on a thread of its own
    while the tree is walked; the workers are then forked from this process,
    ready, before any other thread runs in it. (Where this process already
    ran threads of its own before the run, the workers are new interpreters
    started at once, which import Dask beside the client.) A worker that dies
    (a page that brought it down) is started again, as a nanny would; when
    workers die again and again with no task done in between, the run stops
    instead of waiting for ever."""

    def __init__(self, jobs, exiting):
        import tempfile
        import threading

        import plume

        self.workers = jobs or os.cpu_count() or 1
        self.exiting = exiting
        self.client = self.runner = self.scheduler = self.address = self.error = None
        self.failure = None  # why the workers could not be kept going
        self.futures = set()
        self.procs = []
        self.watchers = []
        self.stopping = False
        self.deaths = 0
        self.lock = threading.Lock()
        self.directory = tempfile.mkdtemp(prefix="plume-batch-")
        # A new interpreter finds this package where the client found it.
        root = os.path.dirname(os.path.dirname(os.path.abspath(plume.__file__)))
        path = os.environ.get("PYTHONPATH")
        self.env = dict(os.environ, PYTHONPATH=root + os.pathsep + path if path else root)
        self.importing = threading.Thread(target=self._import, daemon=True)
        if not self._may_fork():
            self.procs = [self._spawn(i) for i in range(self.workers)]
            self._watch_all()
        self.importing.start()

    def _may_fork(self):
        return _may_fork() and not self.procs

    def _watch_all(self):
        import threading

        for i in range(self.workers):
            self.watchers.append(threading.Thread(target=self._watch, args=(i,), daemon=True))
            self.watchers[-1].start()

    def _import(self):
        try:
            _import_dask(self.exiting)
        except BaseException as e:  # raised again on the main thread
            self.error = e

    def _fork(self, i):
        read, write = os.pipe()
        pid = os.fork()
        if pid == 0:
            status = 1
            try:
                os.close(write)
                for proc in self.procs:
                    os.close(proc.pipe)
                null = os.open(os.devnull, os.O_WRONLY)
                os.dup2(null, 1)
                os.close(null)
                _serve(read, self.directory, "plume-%d" % i)
                status = 0
            except BaseException:
                import traceback

                traceback.print_exc()
            finally:
                os._exit(status)
        os.close(read)
        return _WorkerProcess(pid, write)

    def _spawn(self, i):
        read, write = os.pipe()
        try:
            argv = [sys.executable, "-c", _WORKER, self.directory, "plume-%d" % i]
            pid = os.posix_spawn(sys.executable, argv, self.env,
                                 file_actions=[(os.POSIX_SPAWN_DUP2, read, 0),
                                               (os.POSIX_SPAWN_OPEN, 1, os.devnull, os.O_WRONLY, 0)])
        except BaseException:
            os.close(write)
            raise
        finally:
            os.close(read)
        proc = _WorkerProcess(pid, write)
        if self.address is not None:
            self._tell(proc)
        return proc

    def _tell(self, proc):
        """Gives PROC the scheduler's address; called with the lock held, so
        that its pipe is not closed meanwhile."""
        if proc.status is not None:
            return
        try:
            os.write(proc.pipe, self.address.encode("ascii") + b"\n")
        except OSError:  # it died already: its watcher starts another
            pass

    def wait(self):
        """Starts the workers (forked now that Dask is imported) and the
        scheduler; answers the client and the number of workers."""
        self.importing.join()
        if self.error is not None:
            raise self.error
        import logging

        import dask
        from distributed import Client, Scheduler
        from distributed.utils import LoopRunner, sync

        if self._may_fork():
            sys.stdout.flush()
            sys.stderr.flush()
            for i in range(self.workers):
                self.procs.append(self._fork(i))
        elif not self.procs:
            self.procs = [self._spawn(i) for i in range(self.workers)]
        logging.getLogger("distributed").setLevel(logging.ERROR)
        with dask.config.set({"distributed.scheduler.http.routes": []}):
            self.runner = LoopRunner(asynchronous=False)
            self.runner.start()

            # A task whose worker died is tried once more before it fails: a
            # task of many pages then runs again page by page, so that a page
            # which brings its worker down costs few deaths.
            async def start():
                return await Scheduler(host="127.0.0.1", port=0, dashboard_address="127.0.0.1:0",
                                       allowed_failures=1)

            self.scheduler = sync(self.runner.loop, start)
        with self.lock:
            self.address = self.scheduler.address
            for proc in self.procs:
                self._tell(proc)
        self.client = Client(self.address, loop=self.runner.loop, set_as_default=False)
        if not self.watchers:
            # Last, while the workers join: a worker dead before is a zombie
            # still, seen as soon as its watcher starts.
            self._watch_all()
        return self.client, self.workers

    def _watch(self, i):
        while True:
            proc = self.procs[i]
            # Waited for without being reaped, so that its id cannot pass to
            # another process while the lock is not held.
            os.waitid(os.P_PID, proc.pid, os.WEXITED | os.WNOWAIT)
            with self.lock:
                proc.status = os.waitpid(proc.pid, 0)[1]
                os.close(proc.pipe)
                if self.stopping:
                    return
                self.deaths += 1
                if self.deaths <= 2 * self.workers + 2:
                    self.procs[i] = self._spawn(i)
                    continue
                code = os.waitstatus_to_exitcode(proc.status)
                self.failure = "the workers keep dying (the last with status %d)" % code
            self._cancel_when_none_left()
            return

    def _cancel_when_none_left(self):
        """With the workers given up and none left, the tasks would wait for
        ever: they are cancelled, and their pages listed as failed."""
        with self.lock:
            if self.failure is None or self.client is None or any(p.status is None for p in self.procs):
                return
            futures = list(self.futures)
        self.client.cancel(futures)

    def track(self, futures):
        with self.lock:
            self.futures.update(futures)
        self._cancel_when_none_left()

    def forget(self, future):
        """A task answered: its result is no longer held for it, so that a
        worker that dies later makes the scheduler run it again for
        nothing."""
        with self.lock:
            self.futures.discard(future)

    def task_done(self):
        with self.lock:
            self.deaths = 0

    def lost(self):
        """Why no worker is left, or None while some are."""
        with self.lock:
            if self.failure is not None and all(p.status is not None for p in self.procs):
                return self.failure
        return None

    def stop(self):
        """Stops the workers at once: they hold nothing the run still needs,
        and a graceful farewell would cost more than their whole start. Their
        end is not waited for here: the system's release of their memory
        goes on while the findings are gathered."""
        import signal

        with self.lock:
            if self.stopping:
                return
            self.stopping = True
            for proc in self.procs:
                if proc.status is None:  # not reaped: its id is still its own
                    os.kill(proc.pid, signal.SIGKILL)

    def close(self, exiting=False):
        """Stops the workers and waits for their end, then closes the client
        and the scheduler; when this process is about to end anyway
        (EXITING), none of that is waited for: a killed worker writes no
        more, and the system reaps it."""
        import shutil

        self.stop()
        if not exiting:
            for watcher in self.watchers:
                watcher.join()
            if not self.watchers:  # the start failed before they were watched
                for proc in self.procs:
                    os.waitpid(proc.pid, 0)
        shutil.rmtree(self.directory, ignore_errors=True)
        if exiting:
            return
        if self.client is not None:
            self.client.close()
        if self.scheduler is not None:
            from distributed.utils import sync

            sync(self.runner.loop, self.scheduler.close)
        if self.runner is not None:
            self.runner.stop()


def _outcome(result):
    """What a task came to, as the answers of its futures give it: (its
    answer, None), or (None, the error that ended it). Read from the answer
    itself, never from the future's status afterwards: a worker that dies
    after it gave its results makes the status of those tasks pending
    again, though their answers are here and their pages done."""
    if isinstance(result, tuple) and len(result) == 2:  # (findings file, pages)
        return result, None
    if isinstance(result, tuple) and len(result) == 3:  # (type, error, traceback)
        return None, result[1]
    return None, result  # the task was cancelled


def _repair_on_cluster(todo, src, dest, options, cluster, found, findings):
    """Repairs the pages TODO on the cluster and enters what their tasks
    answer in FOUND, and so in FINDINGS; answers the number of workers and
    the seconds the pages took once the cluster was up."""
    client, workers = cluster.wait()
    import dask
    from dask.distributed import as_completed
    from distributed.scheduler import KilledWorker

    ready = time.monotonic()
    bar = _progress(len(todo))

    # One call for all the tasks: the client looks at its caller's code
    # once a call, which would cost more than a small task itself.
    def submit(chunks):
        # The client would otherwise look up the source of its caller's code
        # at each call, through every module loaded: longer than the tasks'
        # own submission.
        with dask.config.set({"distributed.diagnostics.computations.ignore-modules": [""]}):
            futures = client.map(repair_pages, chunks, src=src, dest=dest, options=options, pure=False)
        cluster.track(futures)
        return dict(zip(futures, chunks))

    def enter(part, answers):
        offset = 0
        for rel, state, length in answers:
            found[rel] = (state, part, offset, length)
            if part is not None:
                offset += length
        findings.advance()
        if bar is not None:
            bar.update(len(answers))

    def failed(chunk, why):
        enter(None, [(rel, FAILED, _failure_line(rel, why)) for rel in chunk])

    suspects = []
    task = submit(make_chunks(todo, workers))
    # The answers are fetched as the tasks end, on the client's own thread.
    pending = as_completed(list(task), loop=client.loop, with_results=True, raise_errors=False)
    for future, result in pending:
        chunk = task.pop(future)
        cluster.forget(future)
        answer, error = _outcome(result)
        if answer is not None:
            enter(*answer)
            cluster.task_done()
            continue
        lost = cluster.lost()
        if lost is not None:
            failed(chunk, "cannot repair: " + lost)
        elif len(chunk) > 1:
            # One page can bring a worker down: each page of the task goes
            # again on its own, so that only that page fails.
            again = submit([[rel] for rel in chunk])
            task.update(again)
            pending.update(again)
        elif isinstance(error, KilledWorker):
            # A worker's death is laid on every task it held, the one next
            # in line too: the page is tried again at the end, alone.
            suspects.append(chunk)
        else:
            failed(chunk, _reason("cannot repair", error))
    for chunk in suspects:
        (future,) = submit([chunk])
        try:
            answer = future.result()
        except Exception as e:
            lost = cluster.lost()
            failed(chunk, "cannot repair: " + lost if lost is not None else _reason("cannot repair", e))
        else:
            enter(*answer)
        cluster.forget(future)
    if bar is not None:
        bar.close()
    return workers, time.monotonic() - ready


def survey(src, dest, force):
    """The pages under SRC (see find_pages), and the set of those whose
    output in DEST is newer than them, which this run skips (none with
    FORCE)."""
    pages = find_pages(src, os.stat(dest))
    skipped = set()
    if not force:
        for rel, _, changed in pages:
            try:
                if changed is not None and os.stat(os.path.join(dest, rel)).st_mtime_ns > changed:
                    skipped.add(rel)
            except OSError:
                pass
    return pages, skipped


class _Survey:
    """The survey of the tree, made by a process of its own forked at the
    start, beside the import of Dask: in this process the two would take
    turns at the interpreter's lock, a turn at each of the walk's thousands
    of system calls, and the import, which the start waits for, would take a
    fifth longer. Made here when no process can be forked."""

    def __init__(self, src, dest, force, may_fork):
        self.args = (src, dest, force)
        self.pid = self.pipe = None
        if not may_fork:
            return
        read, write = os.pipe()
        sys.stdout.flush()
        sys.stderr.flush()
        pid = os.fork()
        if pid == 0:
            status = 1
            try:
                os.close(read)
                import pickle

                data = memoryview(pickle.dumps(survey(*self.args), protocol=pickle.HIGHEST_PROTOCOL))
                while data:
                    data = data[os.write(write, data) :]
                status = 0
            finally:
                os._exit(status)
        os.close(write)
        self.pid, self.pipe = pid, read

    def result(self):
        if self.pid is None:
            return survey(*self.args)
        import pickle

        parts = []
        try:
            while True:
                part = os.read(self.pipe, 1 << 20)
                if not part:
                    break
                parts.append(part)
        finally:
            os.close(self.pipe)
            status = os.waitpid(self.pid, 0)[1]
        if status != 0:  # it could not finish: made again here, where its error shows
            return survey(*self.args)
        return pickle.loads(b"".join(parts))


def _may_fork():
    """Whether a copy of this process can be forked: only while no other
    thread runs in it, which could hold a lock that the copy would then
    wait on for ever."""
    import threading

    return hasattr(os, "fork") and threading.active_count() == 1


def run(src, dest, jobs, scheduler, force, options, exiting=False):
    """Repairs the tree SRC into DEST; answers the exit status. EXITING: this
    process ends when the run does, and the cluster's own parts in it need
    no closing."""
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
    tree = _Survey(src, dest, force, _may_fork())
    cluster = _Remote(scheduler) if scheduler else _Local(jobs, exiting)
    try:
        return _run(src, dest, force, options, started, tree, cluster)
    finally:
        cluster.close(exiting)


class _FindingsWriter:
    """findings.jsonl, written in page order while the tasks end: a page's
    findings go out as soon as those of every page before it are known, so
    that little is left to write when the last task ends. A skipped page
    keeps the last run's findings (in the file OLD, read when first needed,
    while the tasks run); the others' are stretches of the
    tasks' findings files, each copied whole, by the system where it can,
    since a task's pages follow one another in its file."""

    def __init__(self, path, pages, found, old):
        self.path, self.pages, self.found, self.old_path = path, pages, found, old
        self.old = None
        self.file = open(path, "wb")
        self.next = 0  # the first page not written
        self.stretch = [None, 0, 0]  # findings file, start, end: not yet copied

    def _copy(self):
        name, start, end = self.stretch
        if name is not None and end > start:
            self.file.flush()
            with open(name, "rb") as part:
                _copy_range(part.fileno(), self.file.fileno(), start, end - start)
        self.stretch[0] = None

    def advance(self):
        stretch = self.stretch
        while self.next < len(self.pages):
            entry = self.found.get(self.pages[self.next][0])
            if entry is None:
                return
            state, name, offset, length = entry
            self.next += 1
            if name is not None and name == stretch[0] and offset == stretch[2]:
                stretch[2] += length
                continue
            self._copy()
            if state == SKIPPED:
                if self.old is None:
                    self.old = read_findings(self.old_path)
                self.file.write(self.old.get(self.pages[self.next - 1][0], b""))
            elif name is None:
                self.file.write(length.encode("ascii"))
            else:
                stretch[:] = [name, offset, offset + length]

    def close(self):
        try:
            self.advance()
            self._copy()
        finally:
            self.file.close()


def _run(src, dest, force, options, started, tree, cluster):
    # Which pages are done is settled here, before any task runs: a task
    # that runs again (its worker lost, or split up) then redoes its pages
    # instead of taking the outputs of its first attempt for an older run's.
    pages, skipped = tree.result()
    # rel -> (state, findings file or None, offset, length or the lines)
    found = {rel: (SKIPPED, None, 0, "") for rel in skipped}
    todo = [page for page in pages if page[0] not in found]
    work = os.path.join(dest, WORK)
    shutil.rmtree(work, ignore_errors=True)  # what a stopped run left
    os.makedirs(work)

    findings_path = os.path.join(dest, FINDINGS)
    findings = _FindingsWriter(findings_path + ".part", pages, found, findings_path)
    try:
        workers, seconds = 0, 0.0
        if todo:
            workers, seconds = _repair_on_cluster(todo, src, dest, options, cluster, found, findings)
        cluster.stop()
        findings.close()
    except BaseException:
        findings.file.close()
        os.unlink(findings.path)
        raise
    os.replace(findings.path, findings_path)
    count = {REPAIRED: 0, SKIPPED: 0, NO_OUTPUT: 0, FAILED: 0}
    for state, _, _, _ in found.values():
        count[state] += 1
    shutil.rmtree(work, ignore_errors=True)
    print(
        "plume.batch: %d pages: %d repaired, %d skipped (output newer), %d without output (errors), "
        "%d failed; findings in %s; %.2f s (%.2f s for the pages on %d worker%s)"
        % (len(pages), count[REPAIRED], count[SKIPPED], count[NO_OUTPUT], count[FAILED], findings_path,
           time.monotonic() - started, seconds, workers, "" if workers == 1 else "s"),
        file=sys.stderr,
    )
    return 1 if count[FAILED] else 0


def main(argv=None, exiting=False):
    try:
        return run(*parse_args(sys.argv[1:] if argv is None else argv), exiting=exiting)
    except UsageError as e:
        print("plume.batch: %s\n%s" % (e, USAGE), file=sys.stderr)
        return 2


if __name__ == "__main__":
    # Run as a script this file is __main__; the workers must find the task
    # functions under the module's own name.
    from plume.batch import main as _main

    status = _main(exiting=True)
    # The interpreter's own farewell to the cluster's threads and to every
    # module Dask loaded takes longer than the findings' whole gathering.
    sys.stdout.flush()
    sys.stderr.flush()
    os._exit(status)
