# What the tests share: the factors program, the oracle of the text
# functions, found as ctest names it (FACTORS_EXE) or beside the module in
# the build tree (build/python/factors -> build/factors).
import os
import pathlib
import subprocess

import pytest

import factors


@pytest.fixture(scope="session")
def program():
    path = os.environ.get("FACTORS_EXE")
    if path is None:
        path = pathlib.Path(factors.__file__).resolve().parents[2] / "factors"
    if not os.access(path, os.X_OK):
        pytest.skip(f"no factors program at {path} (set FACTORS_EXE)")
    return str(path)


@pytest.fixture
def program_output(program, tmp_path):
    """What the program writes for a file of these bytes."""
    def output(data):
        path = tmp_path / "input"
        path.write_bytes(data)
        run = subprocess.run([program, str(path)], capture_output=True, check=True)
        return run.stdout
    return output
