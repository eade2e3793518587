# examples/dask_factors.py writes what the factors program writes, on a
# cluster of two worker processes, whatever the lines and the block size;
# it fails as the program does; and least_prime_factors mapped over a
# dask.array on those workers gives the one-process result. One cluster
# serves the module: starting one takes seconds.
import os
import pathlib
import runpy
import subprocess
import sys

import numpy as np
import pytest

import factors

distributed = pytest.importorskip("distributed")
da = pytest.importorskip("dask.array")

EXAMPLE = pathlib.Path(__file__).resolve().parents[2] / "examples" / "dask_factors.py"

# Every kind of line the program reads in its own way, a line longer than
# the blocks below, and no final line feed.
ODD_LINES = (b"91\n\n15\r\n12.9\n- 5\n+007\n-0\n99999999999999999999\n18446744073709551615\n"
             b"-9223372036854775808\n9\x00 1\n\x0091\n" + b" " * 300 + b"6\n1\n-1\n"
             b"9223371873002223329\n\r\n 42 x\n7")


@pytest.fixture(scope="module")
def client():
    with distributed.LocalCluster(n_workers=2, threads_per_worker=1, processes=True,
                                  dashboard_address=None) as cluster, \
            distributed.Client(cluster) as client:
        yield client


def run_example(*args, env=None):
    return subprocess.run([sys.executable, str(EXAMPLE), *map(str, args)], capture_output=True,
                          env=env, timeout=120)


def test_blocks_of_any_size_give_the_program_output(client, program_output, tmp_path):
    want = program_output(ODD_LINES)
    path = tmp_path / "odd.txt"
    path.write_bytes(ODD_LINES)
    example = runpy.run_path(str(EXAMPLE))
    for block_size in (3, 16, 301, 10**6):
        out = tmp_path / f"out_{block_size}"
        with open(out, "wb") as sink:
            example["run"](client, str(path), block_size, sink.fileno())
        assert out.read_bytes() == want, block_size


def test_the_command_on_a_cluster_and_on_its_own(client, program, program_output, tmp_path):
    path = tmp_path / "odd.txt"
    path.write_bytes(ODD_LINES)
    run = run_example("--block-size", 16, path, client.scheduler.address)
    assert (run.returncode, run.stderr) == (0, b"")
    assert run.stdout == program_output(ODD_LINES)
    # The README's file, on the example's own LocalCluster.
    numbers = EXAMPLE.parent / "numbers.txt"
    run = run_example(numbers)
    assert run.returncode == 0
    assert run.stdout == subprocess.run([program, str(numbers)], capture_output=True).stdout


def test_failures_end_with_a_message_and_status_1(client, tmp_path):
    path = tmp_path / "values.txt"
    path.write_bytes(b"91\n" * 1000)
    with open("/dev/full", "wb") as full:
        run = subprocess.run([sys.executable, str(EXAMPLE), str(path), client.scheduler.address],
                             stdout=full, stderr=subprocess.PIPE, timeout=120)
    assert (run.returncode, run.stderr) == (1, b"write: No space left on device\n")
    run = run_example(tmp_path / "missing.txt", client.scheduler.address)
    assert (run.returncode, run.stderr) == (1, b"fopen: No such file or directory\n")
    run = run_example()
    assert run.returncode == 1 and b"/usr/bin/python3" in run.stderr


@pytest.mark.parametrize("module", ["numpy", "dask", "distributed", "factors"])
def test_a_missing_module_is_named_in_one_line(module, tmp_path):
    # A package of that name that fails to import stands for a missing one.
    (tmp_path / module).mkdir()
    (tmp_path / module / "__init__.py").write_text(f"raise ImportError('no {module} here')\n")
    env = dict(os.environ, PYTHONPATH=os.pathsep.join([str(tmp_path), os.environ.get("PYTHONPATH", "")]))
    run = run_example(tmp_path / "values.txt", env=env)
    assert run.returncode == 1
    lines = run.stderr.decode().splitlines()
    assert len(lines) == 1 and f"'{module}'" in lines[0] and "install" in lines[0], lines


@pytest.mark.parametrize("dtype", [np.int64, np.uint64])
def test_map_blocks_over_worker_processes_gives_the_one_process_result(client, dtype):
    rng = np.random.default_rng(4)
    info = np.iinfo(dtype)
    values = rng.integers(info.min, info.max, size=20_000, dtype=dtype, endpoint=True)
    values[::5] = 9223371873002223329  # two primes just below 2^31.5
    values[::9] = info.min
    # Blocks arrive at the workers unaligned, in buffers of the transfer.
    got = da.from_array(values, chunks=2_500).map_blocks(factors.least_prime_factors,
                                                         dtype=values.dtype).compute()
    want = factors.least_prime_factors(values)
    assert got.dtype == want.dtype == dtype
    assert np.array_equal(got, want)
