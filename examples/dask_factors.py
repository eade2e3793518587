#!/usr/bin/python3
"""What `factors FILE` writes, worked out on a Dask cluster.

    /usr/bin/python3 examples/dask_factors.py [--block-size BYTES] FILE [SCHEDULER]

Writes to standard output exactly what the factors program writes for
FILE, byte for byte: a result line for every line of the file, by the
program's own rules and code (factors.parse_lines and factors.result_lines
over factors.h), so blank lines, CRLF, "12.9", "- 5", huge values, NUL
bytes and a last line without a line feed all come out as the program
writes them.

The file is cut into blocks of whole lines by one rule: block i holds the
lines whose first byte lies in [i * BYTES, (i + 1) * BYTES). A line starts
at byte 0 and after every line feed, so every line is in exactly one
block, however long it is (a block may hold none). Each task finds its
own block's edges, reading from i * BYTES - 1 to the next line feed, then
parses its lines and returns their result lines. The client writes the
blocks' results in the file's order as they arrive, while later blocks
are still being worked on, with only a few blocks per worker thread in
flight: a file of any size passes through bounded memory (a task holds its
block and the rest of its last line).

Without SCHEDULER, a LocalCluster of two worker processes with a thread
each runs here; with it (say tcp://10.0.0.1:8786), the cluster of `dask
scheduler` and its `dask worker`s there does. Each worker reads its block
from FILE itself: on several hosts FILE must be at the same path on each
(a shared file system), and the factors module installed on each.

--block-size BYTES (default 1 MiB; "4 MiB" and the like too) sets the
blocks' size; tests take small ones, so that lines cross block edges.

Exit status 0, or 1 with a message, as the program's: for a file that
cannot be opened or read, and for a failed write (a full disk, a closed
pipe).
"""
import argparse
import collections
import importlib
import os
import stat
import sys

# What each module this needs is in, for the message when it is missing.
NEEDED = {
    "numpy": "the Debian package python3-numpy",
    "dask": "the Debian package python3-dask",
    "distributed": "the Debian package python3-distributed",
    "factors": "python3-factors (the package preset's .deb), or build it "
               "(cmake --workflow --preset release) and set PYTHONPATH=build/python",
}


def line_start(file, offset, size):
    """Where the first line that starts at or after offset starts: offset
    itself at 0 or just after a line feed, else just past the next line
    feed; size when no line starts there."""
    if offset == 0:
        return 0
    if offset >= size:
        return size
    position = offset - 1
    file.seek(position)
    while True:
        chunk = file.read(1 << 16)
        if not chunk:
            return min(position, size)
        feed = chunk.find(b"\n")
        if feed >= 0:
            return min(position + feed + 1, size)
        position += len(chunk)


def block_results(path, index, block_size, size):
    """The result lines of block index of the file at path, which has size
    bytes: one task's work, on a worker."""
    import factors
    with open(path, "rb") as file:
        start = line_start(file, index * block_size, size)
        end = line_start(file, (index + 1) * block_size, size)
        if start >= end:
            return b""
        file.seek(start)
        data = file.read(end - start)
    return factors.result_lines(factors.parse_lines(data))


def write_all(fd, data):
    view = memoryview(data)
    while view:
        view = view[os.write(fd, view):]


def run(client, path, block_size, out_fd):
    """Writes the result lines of the file at path to out_fd, block by
    block, in order, with at most three blocks per worker thread in flight.
    OSError from a write propagates; so does a task's error."""
    size = os.stat(path).st_size
    blocks = -(-size // block_size)
    in_flight = 3 * max(1, sum(client.nthreads().values()))
    pending = collections.deque()
    submitted = 0
    try:
        while submitted < blocks or pending:
            while submitted < blocks and len(pending) < in_flight:
                # The earlier blocks first: the client waits for them.
                pending.append(client.submit(block_results, path, submitted, block_size, size,
                                             pure=False, priority=-submitted))
                submitted += 1
            head = pending.popleft()
            data = head.result()
            head.release()
            write_all(out_fd, data)
    finally:
        for future in pending:
            future.cancel()


def arguments(argv):
    program = f"/usr/bin/python3 {argv[0]}"
    parser = argparse.ArgumentParser(
        prog=program, description="Writes what `factors FILE` writes, worked out on a Dask cluster.")
    parser.add_argument("file", metavar="FILE", help="the file of integers, one a line")
    parser.add_argument("scheduler", metavar="SCHEDULER", nargs="?",
                        help="an existing cluster's scheduler, say tcp://10.0.0.1:8786; "
                             "without it, a LocalCluster of two worker processes")
    parser.add_argument("--block-size", metavar="BYTES", default="1 MiB",
                        help="the size of a block of lines (default: 1 MiB)")

    def usage_error(message):
        # Status 1, as the program's for a wrong command line.
        parser.print_usage(sys.stderr)
        print(f"{program}: {message}", file=sys.stderr)
        sys.exit(1)
    parser.error = usage_error
    args = parser.parse_args(argv[1:])
    try:
        args.block_size = importlib.import_module("dask.utils").parse_bytes(args.block_size)
    except ValueError:
        usage_error(f"--block-size: not a size: {args.block_size!r}")
    if args.block_size < 1:
        usage_error("--block-size: must be at least 1 byte")
    return args


def main(argv):
    name = os.path.basename(argv[0])
    for module, where in NEEDED.items():
        try:
            importlib.import_module(module)
        except ImportError:
            # Another python3 first on PATH may not see Debian's packages.
            debian = "/usr/bin/python3"
            other = "" if sys.executable == debian else f" (this is {sys.executable}, not {debian})"
            print(f"{name}: no module named {module!r}{other}: install {where}", file=sys.stderr)
            return 1
    import distributed

    args = arguments(argv)
    path = os.path.abspath(args.file)
    # The program's messages: "fopen: ..." for a file it cannot open,
    # "read: ..." for one it cannot read.
    try:
        with open(path, "rb") as file:
            mode = os.fstat(file.fileno()).st_mode
    except OSError as error:
        print(f"fopen: {error.strerror}", file=sys.stderr)
        return 1
    if stat.S_ISDIR(mode):
        print(f"read: {os.strerror(21)}", file=sys.stderr)  # EISDIR
        return 1
    if not stat.S_ISREG(mode):
        print(f"{name}: {args.file} is not a regular file: the workers read it by offset",
              file=sys.stderr)
        return 1

    if args.scheduler:
        client = distributed.Client(args.scheduler)
        cluster = None
    else:
        cluster = distributed.LocalCluster(n_workers=2, threads_per_worker=1, processes=True,
                                           dashboard_address=None)
        client = distributed.Client(cluster)
    try:
        run(client, path, args.block_size, sys.stdout.fileno())
    except OSError as error:
        if error.filename is None:  # a write of ours
            print(f"write: {os.strerror(error.errno)}", file=sys.stderr)
        else:
            print(f"read: {error.strerror}: {error.filename}", file=sys.stderr)
        return 1
    except Exception as error:  # a task's, raised again here
        print(f"{name}: a task failed: {type(error).__name__}: {error}", file=sys.stderr)
        return 1
    finally:
        client.close()
        if cluster is not None:
            cluster.close()
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
