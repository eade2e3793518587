# Type hints for the factors package (the compiled functions carry no
# annotations of their own).
from typing import Any, Optional, SupportsIndex, TypeVar, Union, overload

import numpy as np
import numpy.typing as npt

__version__: str

_Integer = TypeVar("_Integer", bound=np.integer[Any])

def least_prime_factor(n: SupportsIndex) -> int: ...
def is_prime(n: SupportsIndex) -> bool: ...
def factorize(n: SupportsIndex) -> list[int]: ...

# The result has the values' integer dtype: that of an array, or the one
# numpy.asarray gives other values.
@overload
def least_prime_factors(
    values: npt.NDArray[_Integer], out: Optional[npt.NDArray[_Integer]] = None
) -> npt.NDArray[_Integer]: ...
@overload
def least_prime_factors(
    values: npt.ArrayLike, out: Optional[npt.NDArray[np.integer[Any]]] = None
) -> npt.NDArray[np.integer[Any]]: ...
def parse_lines(
    data: Union[bytes, bytearray, memoryview, npt.NDArray[np.uint8]]
) -> npt.NDArray[np.int64]: ...
def result_lines(values: npt.ArrayLike) -> bytes: ...
def code_path() -> str: ...
