#!/usr/bin/python3
"""The Python module against the C library under it and against Python's
peers, one core, side by side in one run.

    taskset -c 0 bench/python_bench.py [--build build] [--size N] [--rounds R]

Prints, per class of values, microseconds per value (medians over R
interleaved rounds) of:
  - the C batch entry, factors_least_prime_factors, called through ctypes
    on the same array (the build's libfactors.so);
  - factors.least_prime_factors on a uint64 array, into a given out= and
    allocating its result, and on the same values as int64;
  - factors.least_prime_factor called once per value from Python, on a
    slice, and on trivial (even) values, where the call is all overhead;
  - SymPy's factorint and primefactors and gmpy2's is_prime, where they
    apply, on a slice.
--threads N also times N threads against one on a random 63-bit array of
10^7 values; --dask times examples/dask_factors.py on a LocalCluster of two
worker processes against one process.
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
    runs = {
        "C batch": lambda: c_batch(values.ctypes.data_as(pointer), out.ctypes.data_as(pointer),
                                   values.size),
        "module, out=": lambda: factors.least_prime_factors(values, out=out),
        "module": lambda: factors.least_prime_factors(values),
        "module, int64": lambda: factors.least_prime_factors(signed),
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


def dask_run(factors, rounds, rng, lpf):
    import runpy
    import tempfile
    import distributed
    # The example's functions, without running its command line.
    example = runpy.run_path(str(ROOT / "examples" / "dask_factors.py"))
    values = (primes_in(2**30, 2**31, 200_000, rng, lpf) *
              primes_in(2**30, 2**31, 200_000, rng, lpf)).astype(np.int64)
    with tempfile.TemporaryDirectory() as scratch:
        path = pathlib.Path(scratch) / "values.txt"
        np.savetxt(path, values, fmt="%d")
        one = lambda: factors.least_prime_factors(np.loadtxt(path, dtype=np.int64))
        with distributed.LocalCluster(n_workers=2, threads_per_worker=1, processes=True,
                                      dashboard_address=None) as cluster, \
                distributed.Client(cluster):
            # 256 KiB blocks: 16 tasks of about 13,000 values, so that the
            # two workers stay busy to the end.
            two = lambda: example["least_prime_factors"](str(path), blocksize=2**18).compute()
            assert np.array_equal(two(), one())
            t_one, t_two = [], []
            for _ in range(rounds):
                t_one.append(seconds(one))
                t_two.append(seconds(two))
    return statistics.median(t_one), statistics.median(t_two)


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
        one, two = dask_run(factors, args.rounds, rng, lpf)
        print(f"200,000 balanced 62-bit products from a file: one process {one:.3f} s, Dask on two "
              f"worker processes {two:.3f} s, {one / two:.2f}x")
    if args.threads or args.dask:
        return

    import gmpy2
    import sympy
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
        if not hard:
            peers["gmpy2 is_prime"] = (gmpy2.is_prime, args.size)
        row = compare(values, args.rounds, factors, c_batch, peers)
        if header is None:
            header = ["class", "values"] + list(row)
            print("| " + " | ".join(header) + " |")
            print("|---|" + "---:|" * (len(header) - 1))
        cells = [name, f"{values.size:,}"] + [f"{row.get(h, float('nan')):,.3g}" for h in header[2:]]
        print("| " + " | ".join(cells) + " |")
        ratio = row["module, out="] / row["C batch"]
        print(f"|   module, out= / C batch: {ratio:.3f}; module / C batch: "
              f"{row['module'] / row['C batch']:.3f}")


if __name__ == "__main__":
    main()
