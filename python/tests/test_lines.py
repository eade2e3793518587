# parse_lines and result_lines against the factors program on the same
# bytes: the program is the oracle, and the module must write what it
# writes, whatever the lines; then the inputs each takes and refuses.
import numpy as np
import pytest

import factors

# Files the program reads in its own way.
ODD_FILES = {
    "empty": b"",
    "blank lines": b"91\n\n15\n\n\n",
    "CRLF": b"91\r\n15\r\n\r\n",
    "not only digits": b"12.9\n- 5\n+007\n-0\n+\n-\n--5\n5-\nabc\n \t\v\f\r-42 junk\n",
    "19 and 20 digits": b"9223372036854775807\n9223372036854775808\n18446744073709551615\n"
                        b"99999999999999999999\n-99999999999999999999\n",
    "huge": b"123456789012345678901234567890\n" + b"7" * 100_000 + b"\n" + b"0" * 40 + b"91\n",
    "int64 limits": b"-9223372036854775808\n-9223372036854775809\n-9223372036854775807\n",
    "NUL bytes": b"9\x00 1\n\x0091\n1\x00\n",
    "no final line feed": b"91\n15",
    "only blanks at the end": b"91\n    ",
    "a long blank line, then 1 and -1": b" " * 1_000_000 + b"6\n1\n-1\n",
}


@pytest.mark.parametrize("name", ODD_FILES)
def test_odd_lines_as_the_program_writes_them(name, program_output):
    data = ODD_FILES[name]
    assert factors.result_lines(factors.parse_lines(data)) == program_output(data)


def test_random_file_of_hard_values_as_the_program_writes_it(program_output):
    rng = np.random.default_rng(37)
    hard = np.array([
        9223372036854775783, 9223371994482243049, 9223371873002223329, 4611686014132420609,
        3825123056546413051, 2152703395496122397, 1062961, 2**63 - 1, -2**63, 0, 1, -1, 2, 3])
    # Products of two primes near 2^31.5 and large primes, by the module itself.
    candidates = rng.integers(2**62, 2**63, size=4000, dtype=np.int64) | 1
    primes = candidates[factors.least_prime_factors(candidates) == candidates]
    small = rng.integers(2**31, 3037000499, size=4000, dtype=np.int64) | 1
    small = small[factors.least_prime_factors(small) == small]
    products = small[: small.size // 2] * small[small.size // 2: 2 * (small.size // 2)]
    values = np.concatenate([hard, primes, products,
                             rng.integers(-2**63, 2**63 - 1, size=5000, endpoint=True)])
    rng.shuffle(values)
    before = [b"", b"", b" ", b"\t", b"+", b"-", b"0"]
    after = [b"\n", b"\n", b"\r\n", b" x\n", b".5\n", b"\x00\n", b"\n\n"]
    data = b"".join(before[i % 7] + str(v).encode() + after[i % 5 * 3 % 7]
                    for i, v in enumerate(values.tolist())) + b"-9223372036854775808"
    assert factors.result_lines(factors.parse_lines(data)) == program_output(data)


def test_parse_lines_takes_any_buffer_of_bytes():
    data = b"91\n-9\r\n\n12.9\n77"
    want = factors.parse_lines(data)
    assert want.tolist() == [91, -9, 0, 12, 77]
    doubled = np.frombuffer(bytes(b for c in data for b in (c, 0)), dtype=np.uint8)
    grid = np.frombuffer(data, np.uint8).reshape(3, 5)
    for given in (bytearray(data), memoryview(data), np.frombuffer(data, np.uint8),
                  doubled[::2], grid, np.asfortranarray(grid), memoryview(bytes(doubled))[::2]):
        assert np.array_equal(factors.parse_lines(given), want), type(given)
    assert factors.parse_lines(b"").shape == (0,)


@pytest.mark.parametrize("data,named", [
    ("91\n", "str"),
    (91, "int"),
    (np.array([57, 49], dtype=np.int16), "int16"),
    (memoryview(b"12345678").cast("I"), "'I'"),
    ([57, 10], "list"),
])
def test_parse_lines_refuses_other_data(data, named):
    with pytest.raises(TypeError, match=named):
        factors.parse_lines(data)


def test_result_lines_takes_any_integer_array():
    want = b"91=13*7\n-9=-3*3\n0=0*2\n-9223372036854775808=-4611686018427387904*2\n"
    values = [91, -9, 0, 1, -1, -2**63]
    for given in (values, np.array(values), np.array(values, dtype=">i8"),
                  np.array(values).reshape(2, 3), np.array(values)[::-1][::-1],
                  np.array(values, dtype=np.int64).astype(object).astype(np.int64)):
        assert factors.result_lines(given) == want
    assert factors.result_lines(np.array([91, 2**63 - 1], dtype=np.uint64)) == \
        b"91=13*7\n9223372036854775807=1317624576693539401*7\n"
    assert factors.result_lines(np.array([250, 255], dtype=np.uint8)) == b"250=125*2\n255=85*3\n"
    assert factors.result_lines([]) == b""


@pytest.mark.parametrize("values,error,named", [
    ([2**63], OverflowError, "9223372036854775808"),
    (np.array([5, 2**64 - 1], dtype=np.uint64), OverflowError, "18446744073709551615"),
    ([-1, 2**64 - 1], OverflowError, "18446744073709551615"),
    ([1, True], TypeError, "bool"),
    (np.array([True]), TypeError, "bool"),
    ([1.5], TypeError, "1.5"),
])
def test_result_lines_refuses_what_the_program_never_reads(values, error, named):
    with pytest.raises(error, match=named):
        factors.result_lines(values)
