"""Least prime factors, primality and factorization of 64-bit integers.

The functions of libfactors for Python and NumPy: every integer of
magnitude below 2**64 is answered exactly, in microseconds, including
large primes and products of two large primes.

One value at a time:

    least_prime_factor(n) -> int     the least prime dividing n
    is_prime(n) -> bool              whether n is prime
    factorize(n) -> list[int]        the primes of |n|, ascending, with multiplicity

Many values at once, several times faster per value for hard values:

    least_prime_factors(values, out=None) -> numpy.ndarray of values' dtype

The factors program's work on text, in the program's own code:

    parse_lines(data) -> numpy.ndarray of int64    the value of each line of data
    result_lines(values) -> bytes                  the program's result lines

so that result_lines(parse_lines(data)) is what `factors FILE` writes
for a file holding data.

Values and signs
    Every function takes integers of magnitude below 2**64: Python ints,
    NumPy integer scalars, and for least_prime_factors() arrays of any
    integer dtype. A negative value stands for its magnitude, as the
    factors program writes -9=-3*3: least_prime_factor(-9) == 3,
    factorize(-12) == [2, 2, 3], and the most negative value of a signed
    dtype, such as -2**63, gives 2. is_prime() alone differs: primes are
    positive, so it is False for every negative value (as SymPy's isprime
    is). 0 gives 2 (2 divides 0) and has no factorization; 1 and -1 give 1
    (no prime divides them) and have no factorization either.

Arrays, as NumPy's own functions take them
    least_prime_factors() and result_lines() take any integer array
    (any dtype, shape, strides, alignment or byte order; read-only and
    memory-mapped ones too) and anything numpy.asarray() makes one of.
    least_prime_factors() answers in an array of the values' dtype and
    shape, so that values // least_prime_factors(values) is exact.
    A list of ints that no one NumPy integer dtype holds, such as
    [-1, 2**64 - 1], for which numpy.asarray() makes floats, takes int64
    if every value fits it, else uint64 if every value fits that; else it
    is refused with OverflowError, naming the values. Nothing goes
    through a float.

Errors, raised before any work is done
    TypeError      a bool (Python's or NumPy's, alone, in a list or as an
                   array), a float, a string or any other non-integer;
                   an array of dtype bool, float, complex, string or
                   object; parse_lines() data that is not bytes
    OverflowError  an integer of magnitude 2**64 or more, or one that no
                   integer dtype holds with the others; for
                   result_lines(), a value outside the int64 range
    ValueError     an out= array of the wrong shape, or one that is read
                   only
    Nothing is ever wrapped, rounded or truncated.

Threads
    least_prime_factors(), parse_lines() and result_lines() release the
    GIL while they work, so threads of one process
    (concurrent.futures.ThreadPoolExecutor) each keep a core busy; every
    function may be called from many threads at once.

The code for the best instruction set the processor has is chosen once,
by CPUID; code_path() names it. __version__ is the library's version.

>>> import factors
>>> factors.least_prime_factors([91, -9, 2**63 - 25])
array([                  7,                   3, 9223372036854775783])
>>> factors.result_lines(factors.parse_lines(b"91\\n\\n-9\\n1\\n"))
b'91=13*7\\n0=0*2\\n-9=-3*3\\n'
"""

import operator as _operator

import numpy as _np

from ._factors import __version__, code_path, factorize, is_prime, least_prime_factor
from ._factors import _least_prime_factors_into, _parse_lines, _refuse_bools, _result_lines

__all__ = ["least_prime_factor", "least_prime_factors", "is_prime", "factorize",
           "parse_lines", "result_lines", "code_path", "__version__"]

_INT64_MAX = 2**63 - 1


def least_prime_factors(values, out=None):
    """least_prime_factors(values, out=None) -> numpy.ndarray

    The least prime factor of each value, as least_prime_factor() gives
    it, in an array of the shape of values and of their integer dtype, in
    native byte order: int64 in, int64 out; uint8 in, uint8 out. A least
    prime factor never exceeds the magnitude, and the most negative value
    of a signed dtype gives 2, so every answer fits, and
    values // least_prime_factors(values) is exact.

    values is anything NumPy makes an integer array of: an int, a list or
    nested lists of ints (their dtype as numpy.asarray() gives it; see
    help(factors) for lists no one integer dtype holds), or an array of
    any integer dtype, shape, strides, alignment and byte order. The
    values are worked on together, spread over the processor's vector
    lanes, which for large primes and products of two large primes is
    several times faster per value than one call each. A C-contiguous,
    aligned uint64 array goes to the batch as it is, and an int64 one as
    magnitudes written into the result; any other is converted once. The
    GIL is released meanwhile.

    out, if given, is a writable array of the values' dtype (in either
    byte order) and shape that receives the results and is returned; it
    may be values itself, to work in place.

    Raises TypeError for a bool or an array or list that does not hold
    integers (bool, float, complex, string or object dtype), OverflowError
    for a value of magnitude 2**64 or more, and TypeError or ValueError
    for an out= that does not fit; all before any work is done.

    >>> least_prime_factors([[91, -9], [0, 1]])
    array([[7, 3],
           [2, 1]])
    >>> import numpy as np
    >>> v = np.array([2**62 + 1, 2**63 - 1])
    >>> v // least_prime_factors(v)
    array([ 922337203685477581, 1317624576693539401])
    """
    array = _integer_array(values, "least_prime_factors")
    if out is None:
        result = _np.empty(array.shape, dtype=array.dtype.newbyteorder("="))
    else:
        result = _checked_out(out, array)
    if array.size == 0:
        return result
    if _batchable(result):
        flat = result.reshape(-1).view(_np.uint64)
        if (array.dtype.kind == "u" and _batchable(array) and
                (_same_memory(array, result) or not _np.may_share_memory(array, result))):
            _least_prime_factors_into(array.reshape(-1), flat)
        else:
            # The magnitudes in place of the results, then the batch in place.
            _magnitudes_into(array, result)
            _least_prime_factors_into(flat, flat)
    else:
        scratch = _np.empty(array.shape, dtype=_np.uint64)
        _magnitudes_into(array, scratch)
        flat = scratch.reshape(-1)
        _least_prime_factors_into(flat, flat)
        # Every answer fits the values' dtype (see above).
        _np.copyto(result, scratch, casting="unsafe")
    return result


def parse_lines(data):
    """parse_lines(data) -> numpy.ndarray of int64

    The value of each line of data, by the factors program's own rules,
    in its own code (factors_parse_lines() of the C library): a line ends
    after each line feed, and the bytes after the last one, if any, are
    one more line. Leading white space is skipped, then one optional sign
    is taken, then the decimal digits up to the first other byte; the
    rest of the line is ignored. A line without digits (a blank line,
    "- 5") is 0, and a value beyond the int64 range saturates, as the
    program has it: "12.9" is 12, "+007" is 7, "99999999999999999999" is
    2**63 - 1. Empty data gives an empty array.

    data is bytes, a bytearray, a memoryview of bytes or a NumPy array of
    dtype uint8 (its bytes in C order, whatever its shape and strides).
    The GIL is released meanwhile. Raises TypeError for anything else,
    str included (encode it first).

    >>> parse_lines(b"91\\n\\n12.9\\r\\n- 5\\n+007\\n99999999999999999999")
    array([                 91,                   0,                  12,
                             0,                   7, 9223372036854775807])
    """
    if isinstance(data, (bytes, bytearray)):
        return _parse_lines(data)
    if isinstance(data, str):
        raise TypeError("parse_lines() takes bytes, not str: encode it first")
    if isinstance(data, _np.ndarray):
        if data.dtype != _np.uint8:
            raise TypeError(f"parse_lines() takes an array of dtype uint8, not {data.dtype}")
        return _parse_lines(_np.ascontiguousarray(data).reshape(-1))
    try:
        view = memoryview(data)
    except TypeError:
        raise TypeError("parse_lines() takes bytes, a bytearray, a memoryview or a uint8 "
                        f"array, not {type(data).__name__}") from None
    if view.itemsize != 1 or view.format not in ("B", "b", "c"):
        raise TypeError(f"parse_lines() takes a memoryview of bytes, not of format "
                        f"{view.format!r}")
    if not view.c_contiguous:
        view = _np.ascontiguousarray(view).reshape(-1)
    return _parse_lines(view)


def result_lines(values):
    """result_lines(values) -> bytes

    The factors program's result lines for values, in order, byte for
    byte as the program writes them (factors_result_lines() of the C
    library): "value=quotient*divisor\\n" with the least prime factor of
    |value| as the divisor (2 for 0) and the quotient taking the value's
    sign, and no line for 1 and -1. result_lines(parse_lines(data)) is
    what `factors FILE` writes for a file holding data.

    values is anything least_prime_factors() takes, of any shape (taken
    in C order), with every value in the int64 range, as the program
    reads it. The values are factored together, and the GIL is released
    meanwhile. Raises TypeError for a bool or a non-integer and
    OverflowError for a value outside the int64 range, naming it.

    >>> result_lines([91, -9, 0, 1, -2**63])
    b'91=13*7\\n-9=-3*3\\n0=0*2\\n-9223372036854775808=-4611686018427387904*2\\n'
    """
    array = _integer_array(values, "result_lines").reshape(-1)
    if array.dtype.kind == "u" and array.dtype.itemsize == 8 and array.size:
        above = array > _INT64_MAX
        if above.any():
            raise OverflowError(f"{int(array[above.argmax()])} is out of range: result_lines() "
                                "takes values of int64, as the factors program reads them")
    return _result_lines(_np.require(array, _np.int64, ["C", "A"]))


def _integer_array(values, function):
    """values as an integer ndarray, or the error it deserves."""
    if isinstance(values, _np.ndarray):
        if values.dtype.kind not in "iu":
            raise TypeError(f"{function}() takes integers, not an array of dtype {values.dtype}")
        return values
    if isinstance(values, (str, bytes)):
        raise TypeError(f"{function}() takes integers, not the string {values!r}")
    if isinstance(values, (bool, _np.bool_)):
        raise TypeError(f"{function}() takes integers, not the bool {values!r}")
    array = _np.asarray(values)
    if array.dtype.kind in "iu":
        # NumPy makes 1 of True beside ints.
        _refuse_bools(values, function)
        return array
    if array.dtype.kind == "b":
        raise TypeError(f"{function}() takes integers, not the bools of {values!r}")
    return _one_dtype(_np.asarray(values, dtype=object), function)


def _one_dtype(boxed, function):
    """The integers of an object array in int64, or else uint64, when one
    of them holds them all; the error that names the values otherwise."""
    low = high = None
    for value in boxed.flat:
        n = _integer(value, function)
        if low is None or n < low:
            low = n
        if high is None or n > high:
            high = n
    if low is None or (low >= -2**63 and high <= _INT64_MAX):
        return _np.array(boxed, dtype=_np.int64)
    if low >= 0:
        return _np.array(boxed, dtype=_np.uint64)
    raise OverflowError(f"{function}(): no integer dtype holds both {low} and {high}; "
                        "give an array of the dtype you mean")


def _integer(value, function):
    """value as a Python int, if it is an integer that int64 or uint64
    holds; else the TypeError or OverflowError that names it."""
    if isinstance(value, (bool, _np.bool_)):
        raise TypeError(f"{function}() takes integers, not the bool {value!r}")
    try:
        n = _operator.index(value)
    except TypeError:
        raise TypeError(f"{function}() takes integers, not {value!r} of type "
                        f"{type(value).__name__}") from None
    if not -2**63 <= n < 2**64:
        raise OverflowError(f"{n} is out of range: {function}() takes integers from -2**63 "
                            "to 2**64 - 1, which an integer dtype holds")
    return n


def _batchable(array):
    """Whether the batch can read array, or write it, as it is."""
    return (array.dtype.itemsize == 8 and array.dtype.isnative and array.flags.c_contiguous and
            array.flags.aligned)


def _same_memory(a, b):
    return a.__array_interface__["data"][0] == b.__array_interface__["data"][0]


def _magnitudes_into(array, target):
    """|array| into target, an integer array of 64-bit items and its shape,
    as uint64 bits. |x| in int64 arithmetic wraps only for -2**63, whose
    bits read as uint64 are 2**63, its magnitude."""
    if array.dtype.kind == "u":
        _np.copyto(target, array, casting="unsafe")
    else:
        _np.absolute(array, out=target.view(_np.int64), dtype=_np.int64, casting="unsafe")


def _checked_out(out, array):
    if not isinstance(out, _np.ndarray):
        raise TypeError(f"out must be a numpy.ndarray of dtype {array.dtype}, not "
                        f"{type(out).__name__}")
    if out.dtype.newbyteorder("=") != array.dtype.newbyteorder("="):
        raise TypeError(f"out must have the values' dtype {array.dtype}, not {out.dtype}")
    if out.shape != array.shape:
        raise ValueError(f"out has shape {out.shape}, the values {array.shape}")
    if not out.flags.writeable:
        raise ValueError("out is read-only")
    return out
