#!/usr/bin/python3
"""The Python module against the C library under it and against Python's
peers, one core, side by side in one run.

    taskset -c 1 bench/python_bench.py [--build build] [--size N] [--rounds R]
    taskset -c 1,2 bench/python_bench.py --dask

Prints, per class of values, microseconds per value (medians over R
interleaved rounds) of:
  - the C batch entry, factors_least_prime_factors, called through ctypes
    on the same array (the build's libfactors.so);
  - factors.least_prime_factors on a uint64 array, into a given out= and
    allocating its result, and on the same values as int64, allocating
    and in place;
  - factors.least_prime_factor called once per value from Python, on a
    slice, and on trivial (even) values, where the call is all overhead;
  - SymPy's factorint and primefactors and gmpy2's is_prime, where they
    apply, on a slice.
--threads N also times N threads against one on a random 63-bit array of
10^7 values.
--dask checks that examples/dask_factors.py writes what the program
writes, on examples/numbers.txt and on a file of 10^6 lines of odd lines
and hard values in 1 MiB blocks, on a LocalCluster of two worker
processes; then times it there against one process (parse_lines and
result_lines over the whole file, on the first core the benchmark may
use, the program itself beside it) on 400,000 balanced 62-bit products,
the cluster already started. Give it two cores (taskset -c 1,2).
"""
import argparse
import ctypes
import pathlib
import statistics
import sys
import time

import numpy as np

ROOT = pathlib.Path(__file__).resolve().parents[1]


def primes_in(low, high, count, rng, lpf):
    """count random primes in [low, high), found by the batch itself."""
    found = []
    while sum(map(len, found)) < count:
        candidates = rng.integers(low, high, size=4 * count, dtype=np.uint64) | np.uint64(1)
        found.append(candidates[lpf(candidates) == candidates])
    return np.concatenate(found)[:count]


def classes(size, rng, lpf):
    half = size // 10
    return {
        "random in [2^62, 2^63)": rng.integers(2**62, 2**63, size=size, dtype=np.uint64),
        "primes below 2^63": primes_in(2**62, 2**63, size, rng, lpf),
        "balanced products, 48 bits": primes_in(2**23, 2**24, size, rng, lpf) *
                                      primes_in(2**23, 2**24, size, rng, lpf),
        # Ten times fewer: each takes over ten microseconds.
        "balanced products, 62 bits": primes_in(2**30, 2**31, half, rng, lpf) *
                                      primes_in(2**30, 2**31, half, rng, lpf),
    }


def seconds(function, *args):
    start = time.perf_counter()
    function(*args)
    return time.perf_counter() - start


def per_value(times, count):
    return statistics.median(times) / count * 1e6


def compare(values, rounds, factors, c_batch, peers):
    out = np.empty_like(values)
    signed = values.astype(np.int64)  # all below 2^63
    pointer = ctypes.POINTER(ctypes.c_uint64)
    signed_out = np.empty_like(signed)
    runs = {
        "C batch": lambda: c_batch(values.ctypes.data_as(pointer), out.ctypes.data_as(pointer),
                                   values.size),
        "module, out=": lambda: factors.least_prime_factors(values, out=out),
        "module": lambda: factors.least_prime_factors(values),
        "module, int64": lambda: factors.least_prime_factors(signed),
        # The same values each round: the magnitudes are copied in first.
        "module, int64 in place": lambda: factors.least_prime_factors(
            np.copyto(signed_out, signed) or signed_out, out=signed_out),
    }
    times = {name: [] for name in runs}
    for run in runs.values():  # warm-up: pages, caches, the first call's CPUID
        run()
    for _ in range(rounds):
        for name, run in runs.items():
            times[name].append(seconds(run))
    row = {name: per_value(t, values.size) for name, t in times.items()}

    # One call each, and the peers, on a slice.
    singles = values[:min(values.size, 20_000)].tolist()
    row["module, one call each"] = per_value(
        [seconds(lambda: [factors.least_prime_factor(v) for v in singles]) for _ in range(rounds)],
        len(singles))
    for name, (function, count) in peers.items():
        sample = values[:count].tolist()
        row[name] = per_value([seconds(lambda: [function(v) for v in sample])], len(sample))
    return row


def overhead(factors, rounds):
    """Per call on even values, whose least prime factor costs the C call
    a few nanoseconds: the rest is Python's call and the binding's."""
    evens = (np.arange(100_000, dtype=np.uint64) * 2 + 2**62).tolist()
    empty = per_value([seconds(lambda: [v for v in evens]) for _ in range(rounds)], len(evens))
    call = per_value([seconds(lambda: [factors.least_prime_factor(v) for v in evens])
                      for _ in range(rounds)], len(evens))
    return call, empty


def threads(factors, count, rounds, workers):
    from concurrent.futures import ThreadPoolExecutor
    values = np.random.default_rng(1).integers(2**62, 2**63, size=10**7, dtype=np.uint64)
    out = np.empty_like(values)
    bounds = np.linspace(0, values.size, count + 1, dtype=np.int64)
    parts = list(zip(bounds[:-1], bounds[1:]))

    def threaded():
        with ThreadPoolExecutor(count) as pool:
            list(pool.map(lambda p: factors.least_prime_factors(values[p[0]:p[1]],
                                                                out=out[p[0]:p[1]]), parts))
    one, many = [], []
    for _ in range(rounds):
        one.append(seconds(lambda: factors.least_prime_factors(values, out=out)))
        many.append(seconds(threaded))
    return statistics.median(one), statistics.median(many)


def odd_file(path, lines, rng, lpf):
    """lines lines of every kind the program reads in its own way, hard
    values among them, with one line longer than a block and no final
    line feed."""
    odd = [b"", b"\r", b"12.9", b"- 5", b"+007", b"-0", b"99999999999999999999",
           b"18446744073709551615", b"-9223372036854775808", b"9\x00 1", b"\x0091", b" 42 x",
           b"1", b"-1"]
    hard = np.concatenate([primes_in(2**62, 2**63, 2000, rng, lpf),
                           primes_in(2**31, 3037000499, 4000, rng, lpf)[:2000] *
                           primes_in(2**31, 3037000499, 4000, rng, lpf)[:2000]]).astype(np.int64)
    kinds = rng.integers(0, 4, size=lines)
    randoms = rng.integers(-2**63, 2**63 - 1, size=lines, endpoint=True)
    parts = []
    for i, kind in enumerate(kinds.tolist()):
        if kind == 0:
            parts.append(odd[i % len(odd)])
        elif kind == 1:
            parts.append(str(hard[i % hard.size]).encode())
        else:
            parts.append(str(randoms[i]).encode() + (b"\r" if kind == 3 else b""))
    parts[lines // 2] = b" " * (3 << 19) + b"6"  # 1.5 MiB
    path.write_bytes(b"\n".join(parts))


def dask_run(factors, rounds, rng, lpf, program):
    import os
    import runpy
    import subprocess
    import tempfile
    import distributed
    # The example's functions, without running its command line.
    example = runpy.run_path(str(ROOT / "examples" / "dask_factors.py"))
    cores = sorted(os.sched_getaffinity(0))
    with tempfile.TemporaryDirectory() as scratch, \
            distributed.LocalCluster(n_workers=2, threads_per_worker=1, processes=True,
                                     dashboard_address=None) as cluster, \
            distributed.Client(cluster) as client:
        scratch = pathlib.Path(scratch)
        out = scratch / "out"

        def example_output(path, block_size=2**20):
            with open(out, "wb") as sink:
                example["run"](client, str(path), block_size, sink.fileno())
            return out.read_bytes()

        def program_output(path):
            return subprocess.run([program, str(path)], capture_output=True, check=True).stdout

        odd = scratch / "odd.txt"
        odd_file(odd, 10**6, rng, lpf)
        for path in (ROOT / "examples" / "numbers.txt", odd):
            same = example_output(path) == program_output(path)
            print(f"{path.name} ({path.stat().st_size:,} bytes, 1 MiB blocks): the example's "
                  f"output {'is' if same else 'is NOT'} the program's, byte for byte")

        values = (primes_in(2**30, 2**31, 400_000, rng, lpf) *
                  primes_in(2**30, 2**31, 400_000, rng, lpf)).astype(np.int64)
        products = scratch / "products.txt"
        np.savetxt(products, values, fmt="%d")
        sink = os.open(os.devnull, os.O_WRONLY)

        def one():
            # One process on one core: the same work, the file read whole.
            os.sched_setaffinity(0, cores[:1])
            try:
                os.write(sink, factors.result_lines(factors.parse_lines(products.read_bytes())))
            finally:
                os.sched_setaffinity(0, cores)

        def two():
            example["run"](client, str(products), 2**20, sink)

        def alone():
            subprocess.run(["taskset", "-c", str(cores[0]), program, str(products)],
                           stdout=sink, check=True)
        assert example_output(products) == program_output(products)
        times = {one: [], two: [], alone: []}
        for _ in range(rounds):
            for run in times:
                times[run].append(seconds(run))
    os.close(sink)
    return {run.__name__: statistics.median(t) for run, t in times.items()}, cores


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--build", default=str(ROOT / "build"))
    parser.add_argument("--size", type=int, default=10**6)
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--peers", type=int, default=200, help="values per peer and class")
    parser.add_argument("--threads", type=int, default=0)
    parser.add_argument("--dask", action="store_true")
    args = parser.parse_args()

    sys.path.insert(0, str(pathlib.Path(args.build) / "python"))
    import factors
    library = ctypes.CDLL(str(pathlib.Path(args.build) / "libfactors.so"))
    c_batch = library.factors_least_prime_factors
    c_batch.restype = None
    c_batch.argtypes = [ctypes.c_void_p, ctypes.c_void_p, ctypes.c_size_t]
    print(f"factors {factors.__version__} on {factors.code_path()}, NumPy {np.__version__}")

    rng = np.random.default_rng(30)
    lpf = factors.least_prime_factors
    if args.threads:
        one, many = threads(factors, args.threads, args.rounds, args.threads)
        print(f"10^7 random 63-bit values: one thread {one:.3f} s, {args.threads} threads "
              f"{many:.3f} s, {one / many:.2f}x")
    if args.dask:
        t, cores = dask_run(factors, args.rounds, rng, lpf, str(pathlib.Path(args.build) / "factors"))
        print(f"400,000 balanced 62-bit products from a file, cores {cores}: one process (core "
              f"{cores[0]}) {t['one']:.3f} s, the program there {t['alone']:.3f} s, the example "
              f"on two worker processes {t['two']:.3f} s: {t['one'] / t['two']:.2f}x one process")
    if args.threads or args.dask:
        return

    import sympy
    try:
        import gmpy2
    except ImportError:  # python3-gmpy2; its column is left out
        gmpy2 = None
    call, empty = overhead(factors, args.rounds)
    print(f"least_prime_factor on even values: {call * 1000:.0f} ns a call "
          f"(a Python loop doing nothing: {empty * 1000:.0f} ns)")
    header = None
    for name, values in classes(args.size, rng, lpf).items():
        hard = "products" in name
        peers = {
            "SymPy factorint": (sympy.factorint, args.peers // (10 if hard else 1)),
            "SymPy primefactors": (sympy.primefactors, args.peers // (10 if hard else 1)),
        }
        if not hard and gmpy2 is not None:
            peers["gmpy2 is_prime"] = (gmpy2.is_prime, args.size)
        row = compare(values, args.rounds, factors, c_batch, peers)
        if header is None:
            header = ["class", "values"] + list(row)
            print("| " + " | ".join(header) + " |")
            print("|---|" + "---:|" * (len(header) - 1))
        cells = [name, f"{values.size:,}"] + [f"{row.get(h, float('nan')):,.3g}" for h in header[2:]]
        print("| " + " | ".join(cells) + " |")
        ratios = "; ".join(f"{name} / C batch: {row[name] / row['C batch']:.3f}"
                           for name in ("module, out=", "module", "module, int64",
                                        "module, int64 in place"))
        print(f"|   {ratios}")


if __name__ == "__main__":
    main()
