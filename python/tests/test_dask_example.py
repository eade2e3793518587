# examples/dask_factors.py on a LocalCluster of two worker processes gives
# what one call in this process gives.
import pathlib
import runpy

import numpy as np
import pytest

import factors

distributed = pytest.importorskip("distributed")

EXAMPLE = pathlib.Path(__file__).resolve().parents[2] / "examples" / "dask_factors.py"


def test_dask_example_matches_one_process(tmp_path):
    # The example's functions, without running its command line.
    example = runpy.run_path(str(EXAMPLE))

    rng = np.random.default_rng(4)
    values = rng.integers(-2**63, 2**63 - 1, size=20_000, dtype=np.int64, endpoint=True)
    values[::5] = 9223371873002223329  # two primes just below 2^31.5
    values[::9] = -2**63
    path = tmp_path / "values.txt"
    np.savetxt(path, values, fmt="%d")

    with distributed.LocalCluster(n_workers=2, threads_per_worker=1, processes=True,
                                  dashboard_address=None) as cluster, \
            distributed.Client(cluster):
        # Small blocks, so that both workers get several.
        got = example["least_prime_factors"](str(path), blocksize=40_000).compute()
    assert np.array_equal(got, factors.least_prime_factors(values))
