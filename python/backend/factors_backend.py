# pip's build backend for the module (pyproject.toml): checks that the
# Python running pip has what the build and the module need, and stops with
# one message naming what it lacks, then hands each hook to setuptools.
"""Build backend of factors: setuptools.build_meta behind a check of this Python."""

import importlib.util
import os
import sys
import sysconfig

# What each module is, and the Debian package that brings it for
# /usr/bin/python3.
_PACKAGES = {
    "setuptools": "python3-setuptools",
    "wheel": "python3-wheel",
    "pybind11": "python3-pybind11 pybind11-dev",
    "numpy": "python3-numpy",
    "Python's headers": "python3-dev",
}


def _lacks(name):
    return importlib.util.find_spec(name) is None


def _missing(wheel):
    """The names of _PACKAGES that this Python lacks, for a wheel or an sdist."""
    if _lacks("setuptools"):
        missing = ["setuptools"]
    else:
        missing = []
    if not wheel:
        return missing
    # setuptools 70.1 and later make wheels themselves; Debian 12's, 66,
    # takes the wheel package's bdist_wheel, without which pip reports only
    # "invalid command 'bdist_wheel'".
    if _lacks("wheel") and (missing or _lacks("setuptools.command.bdist_wheel")):
        missing.append("wheel")
    # pybind11 and the headers build the module; NumPy is what it runs on,
    # and pip, offline, could not install it afterwards.
    missing += [name for name in ("pybind11", "numpy") if _lacks(name)]
    if not os.path.exists(os.path.join(sysconfig.get_paths()["include"], "Python.h")):
        missing.append("Python's headers")
    return missing


def _require(wheel):
    missing = _missing(wheel)
    if not missing:
        return
    names = ", ".join(missing[:-1]) + " and " + missing[-1] if len(missing) > 1 else missing[0]
    packages = " ".join(_PACKAGES[name] for name in missing)
    raise SystemExit(
        f"factors: {sys.executable} lacks {names}, which building the module needs.\n"
        f"Debian's own Python, /usr/bin/python3, has them from the packages {packages}.\n"
        "Build with it, offline:\n"
        "  sudo apt-get install python3-dev python3-venv pybind11-dev python3-pybind11 python3-numpy \\\n"
        "    python3-setuptools python3-wheel\n"
        "  /usr/bin/python3 -m venv --system-site-packages .venv\n"
        "  .venv/bin/pip install --no-build-isolation .")


def _hook(name, wheel):
    def hook(*args, **kwargs):
        _require(wheel)
        from setuptools import build_meta
        return getattr(build_meta, name)(*args, **kwargs)
    hook.__name__ = name
    return hook


get_requires_for_build_wheel = _hook("get_requires_for_build_wheel", wheel=True)
prepare_metadata_for_build_wheel = _hook("prepare_metadata_for_build_wheel", wheel=True)
build_wheel = _hook("build_wheel", wheel=True)
get_requires_for_build_editable = _hook("get_requires_for_build_editable", wheel=True)
prepare_metadata_for_build_editable = _hook("prepare_metadata_for_build_editable", wheel=True)
build_editable = _hook("build_editable", wheel=True)
get_requires_for_build_sdist = _hook("get_requires_for_build_sdist", wheel=False)
build_sdist = _hook("build_sdist", wheel=False)
