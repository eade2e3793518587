# The module against SymPy, an independent oracle, on the values that are
# hard for the search or easy to get wrong; then the array call as NumPy's
# own functions behave: dtypes kept, every layout taken, in-place work and
# refusals.
import functools

import numpy as np
import pytest
import sympy

import factors

HARD = [
    0, 1, 2, 3, 4, 91, 561, 2047, 5777, 1062961, 3215031751, 1436697831295441,
    2**31 - 1, (2**31 - 1)**2,
    2**61 - 1,
    2**63 - 25,                 # largest prime below 2^63
    2**63 - 1, 2**63, 2**63 + 1,
    9223371994482243049,        # the largest prime below 2^31.5, squared
    9223371873002223329,        # the two largest primes below 2^31.5
    9223253290108583207,        # the largest prime below 2^21, cubed
    8650273966629786563,        # 1824047^2 * 2599907
    2152703395496122397,        # six primes in (1024, 2000)
    3825123056546413051,        # strong pseudoprime to the bases 2 to 37
    12157665459056928801,       # 3^40
    17670805694079467399,       # 3164047427 * 5584873837
    18446743979220271189,       # the two largest primes below 2^32
    18446744030759878681,       # the largest prime below 2^32, squared
    2**64 - 59,                 # largest prime below 2^64
    2**64 - 2, 2**64 - 1,
]
# Each with its negation (0 and 1 have theirs already or none to speak of).
VALUES = HARD + [-n for n in HARD if n > 1] + [-1]


@functools.cache
def primes_of(n):
    """The primes of |n| in ascending order, with multiplicity, by SymPy."""
    return sorted(p for p, k in sympy.factorint(abs(n)).items() for _ in range(k)) if abs(n) > 1 else []


def least_of(n):
    return 2 if n == 0 else (primes_of(n) or [1])[0]


def test_scalar_calls_agree_with_sympy():
    for n in VALUES:
        assert factors.least_prime_factor(n) == least_of(n), n
        assert factors.factorize(n) == primes_of(n), n
        assert factors.is_prime(n) == sympy.isprime(n), n


def test_array_call_agrees_with_sympy():
    # The values of the int64 range as a list, which makes int64, and the
    # magnitudes of all as uint64.
    signed = [n for n in VALUES if -2**63 <= n < 2**63]
    got = factors.least_prime_factors(signed)
    assert got.dtype == np.int64 and got.tolist() == [least_of(n) for n in signed]
    magnitudes = np.array([abs(n) for n in VALUES], dtype=np.uint64)
    got = factors.least_prime_factors(magnitudes)
    assert got.dtype == np.uint64 and got.tolist() == [least_of(n) for n in VALUES]


def test_numpy_scalars_are_integers():
    assert factors.least_prime_factor(np.int64(-9)) == 3
    assert factors.least_prime_factor(np.uint64(2**64 - 1)) == 3
    assert factors.factorize(np.int8(-128)) == [2] * 7
    assert factors.is_prime(np.uint16(65521))


INTEGER_DTYPES = [np.int8, np.int16, np.int32, np.int64, np.uint8, np.uint16, np.uint32,
                  np.uint64, ">i2", ">i8", ">u4", ">u8"]


@pytest.mark.parametrize("dtype", INTEGER_DTYPES)
def test_every_integer_dtype_in_and_out(dtype):
    info = np.iinfo(dtype)
    values = np.array([info.min, info.min + 1, info.max, info.max - 1, 0, 1, 9, 91, 97],
                      dtype=dtype)
    want = [least_of(int(v)) for v in values]
    got = factors.least_prime_factors(values)
    # The values' dtype, in native byte order, as NumPy's functions give it.
    assert got.dtype == np.dtype(dtype).newbyteorder("=") and got.shape == values.shape
    assert got.tolist() == want
    # The quotient is exact: an integer of the same dtype, never a float.
    quotient = values // got
    assert quotient.dtype.kind == np.dtype(dtype).kind
    assert quotient.tolist() == [int(v) // w for v, w in zip(values, want)]
    # In place, in the values' own byte order.
    in_place = values.copy()
    assert factors.least_prime_factors(in_place, out=in_place) is in_place
    assert in_place.tolist() == want


def test_quotients_of_int64_are_exact():
    v = np.array([2**62 + 1, 2**63 - 1, -2**63, -(2**63 - 25), 9223371873002223329])
    q = v // factors.least_prime_factors(v)
    assert q.dtype == np.int64
    assert q.tolist() == [922337203685477581, 1317624576693539401, -2**62, -1, 3037000493]


def test_most_negative_int64():
    values = np.array([-2**63, -(2**63 - 25), -(2**63 - 1)], dtype=np.int64)
    assert factors.least_prime_factors(values).tolist() == [2, 2**63 - 25, 7]
    assert factors.least_prime_factor(-2**63) == 2


def test_every_layout_numpy_holds(tmp_path):
    rng = np.random.default_rng(12)
    values = rng.integers(-2**63, 2**63 - 1, size=40, dtype=np.int64, endpoint=True)
    values[::7] = 9223371873002223329  # two primes just below 2^31.5
    want = [least_of(int(v)) for v in values]
    raw = np.zeros(8 * values.size + 1, dtype=np.uint8)
    raw[1:] = values.view(np.uint8)
    read_only = values.copy()
    read_only.flags.writeable = False
    mapped_path = tmp_path / "values.bin"
    values.tofile(mapped_path)
    cases = {
        # What Dask hands a worker: a buffer whose data sits one byte off.
        "unaligned": np.frombuffer(raw.tobytes(), np.int64, values.size, offset=1),
        "read-only": read_only,
        "byte-swapped": values.astype(">i8"),
        "memory-mapped": np.memmap(mapped_path, dtype=np.int64, mode="r"),
        "every other, backwards": np.repeat(values[::-1], 2)[::-2],
    }
    for name, array in cases.items():
        assert not isinstance(factors.least_prime_factors(array), np.memmap), name
        assert factors.least_prime_factors(array).tolist() == want, name
    unaligned = np.frombuffer(raw.tobytes(), np.uint64, values.size, offset=1)
    assert not unaligned.flags.aligned
    assert factors.least_prime_factors(unaligned).tolist() == [
        least_of(int(v)) for v in values.view(np.uint64)]
    # In place on a writable memory map.
    mapped = np.memmap(mapped_path, dtype=np.int64, mode="r+")
    factors.least_prime_factors(mapped, out=mapped)
    mapped.flush()
    assert np.fromfile(mapped_path, dtype=np.int64).tolist() == want
    # 0-d: an array of shape (), as NumPy scalars and ints give.
    for zero_d in (np.array(91, dtype=np.uint16), np.int64(-9), 2**64 - 1):
        got = factors.least_prime_factors(zero_d)
        assert got.shape == () and got.dtype == np.asarray(zero_d).dtype
        assert int(got) == least_of(int(zero_d))


def test_shapes_and_strides():
    rng = np.random.default_rng(7)
    grid = rng.integers(-2**63, 2**63 - 1, size=(6, 8), dtype=np.int64, endpoint=True)
    want = np.vectorize(lambda v: least_of(int(v)), otypes=[np.uint64])

    cases = {
        "0-d": np.int64(91),
        "python int": 91,
        "empty": np.empty((0,), dtype=np.uint64),
        "empty 2-d": np.empty((0, 3), dtype=np.int32),
        "2-d": grid,
        "columns reversed": grid[:, ::-1],
        "every other row": grid[::2],
        "Fortran order": np.asfortranarray(grid),
        "3-d uint64 slice": grid.view(np.uint64).reshape(2, 3, 8)[:, 1:, ::3],
        "nested lists": [[91, -9], [0, 1]],
    }
    for name, values in cases.items():
        got = factors.least_prime_factors(values)
        shape = np.shape(values)
        assert isinstance(got, np.ndarray) and got.dtype == np.asarray(values).dtype, name
        assert got.shape == shape, name
        assert np.array_equal(got, want(np.asarray(values)).reshape(shape)), name


def test_out():
    values = np.array([91, 2**63 - 25, 2**64 - 1, 0, 49, 1], dtype=np.uint64)
    want = [7, 2**63 - 25, 3, 2, 7, 1]

    in_place = values.copy()
    assert factors.least_prime_factors(in_place, out=in_place) is in_place
    assert in_place.tolist() == want

    other = np.zeros(6, dtype=np.uint64)
    assert factors.least_prime_factors(values.tolist(), out=other) is other
    assert other.tolist() == want

    # int64 in place, and into an out= of the other byte order.
    signed = np.array([91, -(2**63 - 25), -2**63, 0, -49, -1])
    signed_want = [7, 2**63 - 25, 2, 2, 7, 1]
    swapped = np.zeros(6, dtype=">i8")
    assert factors.least_prime_factors(signed, out=swapped) is swapped
    assert swapped.tolist() == signed_want
    assert factors.least_prime_factors(signed, out=signed) is signed
    assert signed.tolist() == signed_want

    strided = np.zeros(12, dtype=np.uint64)
    factors.least_prime_factors(values, out=strided[::2])
    assert strided[::2].tolist() == want and not strided[1::2].any()

    # out overlapping values, shifted by one: every value is read before
    # any result lands on it.
    shifted = np.concatenate([values, np.zeros(1, dtype=np.uint64)])
    factors.least_prime_factors(shifted[:-1], out=shifted[1:])
    assert shifted[1:].tolist() == want


BAD_SCALARS = [
    (2**64, OverflowError, "18446744073709551616"),
    (-2**64, OverflowError, "-18446744073709551616"),
    (1.0, TypeError, "1.0"),
    (np.float64(7), TypeError, "7.0"),
    (True, TypeError, "bool"),
    (np.bool_(True), TypeError, "bool"),
    ("91", TypeError, "'91'"),
    (None, TypeError, "None"),
]


@pytest.mark.parametrize("value,error,named", BAD_SCALARS)
def test_bad_scalars(value, error, named):
    for function in (factors.least_prime_factor, factors.is_prime, factors.factorize):
        with pytest.raises(error, match=named.replace(".", r"\.")):
            function(value)


BAD_ARRAYS = [
    ([91, 2**64], OverflowError, "18446744073709551616"),
    ([-2**64 - 5, 7], OverflowError, "18446744073709551621"),
    ([1.5, 2], TypeError, "1.5"),
    (np.array([1.0, 2.0]), TypeError, "float64"),
    (np.array([1 + 0j]), TypeError, "complex128"),
    ([True, False], TypeError, "bool"),
    (np.array([True]), TypeError, "bool"),
    # NumPy itself takes True for 1 beside ints.
    ([1, True], TypeError, "bool True"),
    ([[1, 2], (np.bool_(False), 3)], TypeError, "bool False"),
    ([5, np.array(True)], TypeError, "bool"),
    (np.bool_(True), TypeError, "bool"),
    # No integer dtype holds both: NumPy would make floats of them.
    ([-1, 2**64 - 1], OverflowError, "-1 and 18446744073709551615"),
    ([-2**63 - 1, 5], OverflowError, "-9223372036854775809"),
    (np.array([7], dtype=object), TypeError, "object"),
    ("91", TypeError, "'91'"),
    (np.array(["91"]), TypeError, "<U2"),
    ([91, "7"], TypeError, "'7'"),
]


@pytest.mark.parametrize("values,error,named", BAD_ARRAYS)
def test_bad_arrays(values, error, named):
    out = np.full(np.shape(values), 5, dtype=np.uint64)
    with pytest.raises(error, match=named.replace("+", r"\+")):
        factors.least_prime_factors(values, out=out)
    assert (out == 5).all()  # refused before any work


@pytest.mark.parametrize("out,error", [
    (np.zeros(3, dtype=np.uint64), TypeError),
    (np.zeros(3, dtype=">u8"), TypeError),
    (np.zeros(3, dtype=np.int32), TypeError),
    ([0, 0, 0], TypeError),
    (np.zeros(4, dtype=np.int64), ValueError),
    (np.zeros((3, 1), dtype=np.int64), ValueError),
    (np.broadcast_to(np.int64(0), (3,)), ValueError),
])
def test_bad_out(out, error):
    # A list of small ints is int64, as numpy.asarray makes it.
    with pytest.raises(error):
        factors.least_prime_factors([91, 9, 7], out=out)


def test_module_surface():
    assert factors.__version__.count(".") == 2
    assert all(part.isdigit() for part in factors.__version__.split("."))
    assert factors.code_path() in {"x86_64", "x86_64_v3", "avx512", "avx512_ifma"}
    for name in factors.__all__:
        assert getattr(factors, name) is not None
        if callable(getattr(factors, name)):
            assert getattr(factors, name).__doc__, name


def test_docstring_examples():
    import doctest
    for module in (factors, factors._factors):
        failed, tried = doctest.testmod(module, optionflags=doctest.NORMALIZE_WHITESPACE)
        assert failed == 0 and tried > 0, module.__name__


def test_readme_session():
    """The README's Python session prints what it shows."""
    import doctest
    import pathlib
    readme = (pathlib.Path(__file__).resolve().parents[2] / "README.md").read_text()
    section = readme.split("\n## Python\n", 1)[1].split("\n## ", 1)[0]
    session = section.split("```python\n", 1)[1].split("```", 1)[0]
    test = doctest.DocTestParser().get_doctest(session, {}, "README", "README.md", 0)
    runner = doctest.DocTestRunner(optionflags=doctest.NORMALIZE_WHITESPACE)
    runner.run(test)
    assert runner.failures == 0 and runner.tries > 0
