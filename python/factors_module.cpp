// The compiled half of the Python module: the functions of factors.h for
// one Python int, and the batch and the text entries over flat buffers
// with the GIL released. factors/__init__.py turns arrays of any shape,
// dtype and layout into the buffers these take.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "factors.h"

namespace py = pybind11;

namespace {

[[noreturn]] void raise(PyObject* type, const std::string& message) {
  PyErr_SetString(type, message.c_str());
  throw py::error_already_set();
}

std::string repr_of(py::handle value) { return py::repr(value).cast<std::string>(); }

// numpy.bool_, which is no int to Python but has __index__ (with a
// warning), and numpy.ndarray: looked up at the first need, and kept.
PyObject* numpy_type(const char* name) {
  return py::object(py::module_::import("numpy").attr(name)).release().ptr();
}

bool is_bool(py::handle value) {
  static PyObject* const numpy_bool = numpy_type("bool_");
  return PyBool_Check(value.ptr()) || PyObject_TypeCheck(value.ptr(),
                                                         reinterpret_cast<PyTypeObject*>(numpy_bool));
}

struct Integer {
  std::uint64_t magnitude;
  bool negative;
};

// A Python integer: an int or anything with __index__ (NumPy's integer
// scalars), but not a bool, Python's or NumPy's, which is a mistake here.
// Raises TypeError for any other type and OverflowError for |n| >= 2^64,
// naming the value.
Integer integer(py::handle value) {
  if (is_bool(value)) raise(PyExc_TypeError, "expected an integer, got the bool " + repr_of(value));
  py::object n = py::reinterpret_steal<py::object>(PyNumber_Index(value.ptr()));
  if (!n) {
    PyErr_Clear();
    raise(PyExc_TypeError, "expected an integer, got " + repr_of(value) + " of type " +
                               Py_TYPE(value.ptr())->tp_name);
  }
  int overflow = 0;
  const long long small = PyLong_AsLongLongAndOverflow(n.ptr(), &overflow);
  if (overflow == 0) {
    if (small == -1 && PyErr_Occurred()) throw py::error_already_set();
    // In uint64 arithmetic the most negative long long, which has no
    // positive twin, negates to 2^63, its magnitude.
    const auto bits = static_cast<std::uint64_t>(small);
    return small < 0 ? Integer{0 - bits, true} : Integer{bits, false};
  }
  if (overflow < 0) n = py::reinterpret_steal<py::object>(PyNumber_Negative(n.ptr()));
  if (!n) throw py::error_already_set();
  const unsigned long long big = PyLong_AsUnsignedLongLong(n.ptr());
  if (big == static_cast<unsigned long long>(-1) && PyErr_Occurred()) {
    PyErr_Clear();
    raise(PyExc_OverflowError, repr_of(value) + " is out of range: factors takes integers of magnitude below 2**64");
  }
  return {big, overflow < 0};
}

std::uint64_t magnitude(py::handle value) { return integer(value).magnitude; }

// Raises TypeError, naming it, for a bool anywhere in values, a list or
// tuple nested to any depth (NumPy would make it 0 or 1 in an integer
// array): Python's and NumPy's bools, and arrays of them.
void refuse_bools(py::handle values, const char* function) {
  static PyObject* const ndarray = numpy_type("ndarray");
  const bool list = PyList_Check(values.ptr());
  if (!list && !PyTuple_Check(values.ptr())) return;
  // The list's size is asked again at each step: looking at an array's
  // dtype runs Python code, which might change the list.
  const auto size = [&] {
    return list ? PyList_GET_SIZE(values.ptr()) : PyTuple_GET_SIZE(values.ptr());
  };
  for (Py_ssize_t i = 0; i < size(); ++i) {
    const auto item = py::reinterpret_borrow<py::object>(
        list ? PyList_GET_ITEM(values.ptr(), i) : PyTuple_GET_ITEM(values.ptr(), i));
    const bool bools = is_bool(item) ||
                       (PyObject_TypeCheck(item.ptr(), reinterpret_cast<PyTypeObject*>(ndarray)) &&
                        item.attr("dtype").attr("kind").cast<std::string>() == "b");
    if (bools) {
      raise(PyExc_TypeError,
            std::string(function) + "() takes integers, not the bool " + repr_of(item));
    }
    refuse_bools(item, function);
  }
}

// A flat, contiguous, aligned buffer of native 64-bit integers (format
// "q", "l", "Q" or "L": signed when is_signed); raises ValueError
// otherwise, as factors/__init__.py hands on no other.
py::buffer_info flat_64(const py::buffer& buffer, bool writable, bool is_signed,
                        const char* name) {
  py::buffer_info info = buffer.request(writable);
  const bool kind = info.itemsize == 8 && (is_signed ? info.format == "q" || info.format == "l"
                                                     : info.format == "Q" || info.format == "L");
  if (!kind || info.ndim != 1 || (info.shape[0] > 1 && info.strides[0] != 8) ||
      reinterpret_cast<std::uintptr_t>(info.ptr) % alignof(std::uint64_t) != 0) {
    raise(PyExc_ValueError, std::string(name) + " must be a flat contiguous aligned buffer of " +
                                (is_signed ? "int64" : "uint64"));
  }
  return info;
}

// out[i] = least prime factor of values[i]: the C batch, without the GIL.
void least_prime_factors_into(const py::buffer& values, const py::buffer& out) {
  const py::buffer_info in = flat_64(values, false, false, "values");
  const py::buffer_info to = flat_64(out, true, false, "out");
  if (in.shape[0] != to.shape[0]) raise(PyExc_ValueError, "values and out differ in length");
  const auto count = static_cast<std::size_t>(in.shape[0]);
  const auto* from = static_cast<const std::uint64_t*>(in.ptr);
  auto* dest = static_cast<std::uint64_t*>(to.ptr);
  // The batch works in place, but not on buffers that overlap otherwise.
  if (from != dest && from < dest + count && dest < from + count) {
    raise(PyExc_ValueError, "values and out overlap without being the same buffer");
  }
  py::gil_scoped_release unlocked;
  factors_least_prime_factors(from, dest, count);
}

// The value of each line of data, a C-contiguous buffer of bytes, as a new
// int64 array: counted, then parsed, without the GIL.
py::array_t<std::int64_t> parse_lines(const py::buffer& data) {
  const py::buffer_info in = data.request();
  if (in.itemsize != 1 || (in.format != "B" && in.format != "b" && in.format != "c")) {
    raise(PyExc_TypeError, "data must be a buffer of bytes, not of format '" + in.format + "'");
  }
  py::ssize_t stride = 1;
  for (auto d = static_cast<std::size_t>(in.ndim); d-- > 0; stride *= in.shape[d]) {
    if (in.shape[d] > 1 && in.strides[d] != stride)
      raise(PyExc_ValueError, "data must be a C-contiguous buffer");
  }
  const auto* bytes = static_cast<const char*>(in.ptr);
  const auto size = static_cast<std::size_t>(in.size);
  std::size_t lines;
  {
    py::gil_scoped_release unlocked;
    lines = factors_parse_lines(bytes, size, nullptr, 0);
  }
  py::array_t<std::int64_t> values(static_cast<py::ssize_t>(lines));
  std::int64_t* const to = values.mutable_data();
  {
    py::gil_scoped_release unlocked;
    factors_parse_lines(bytes, size, to, lines);
  }
  return values;
}

// The result lines of a flat contiguous int64 buffer, as bytes written in
// place, without the GIL.
py::bytes result_lines(const py::buffer& values) {
  const py::buffer_info in = flat_64(values, false, true, "values");
  const auto count = static_cast<std::size_t>(in.shape[0]);
  const std::size_t capacity = FACTORS_RESULT_LINES_CAPACITY(count);
  PyObject* text = PyBytes_FromStringAndSize(nullptr, static_cast<Py_ssize_t>(capacity));
  if (text == nullptr) throw py::error_already_set();
  std::size_t length;
  {
    py::gil_scoped_release unlocked;
    length = factors_result_lines(static_cast<const std::int64_t*>(in.ptr), count,
                                  PyBytes_AS_STRING(text), capacity);
  }
  // Shrunk to the lines: the room past them was the library's scratch.
  if (_PyBytes_Resize(&text, static_cast<Py_ssize_t>(length)) != 0) throw py::error_already_set();
  return py::reinterpret_steal<py::bytes>(text);
}

}  // namespace

PYBIND11_MODULE(_factors, m) {
  m.doc() = "The compiled part of the factors package; import factors instead.";
  // Each docstring opens with its signature as Python users read it.
  py::options options;
  options.disable_function_signatures();

  m.def(
      "least_prime_factor",
      [](py::handle n) { return factors_least_prime_factor(magnitude(n)); }, py::arg("n"),
      R"(least_prime_factor(n) -> int

The least prime that divides n, which is n itself when n is prime.

n is an int (or a NumPy integer) of magnitude below 2**64. A negative n
gives the least prime factor of its magnitude, as the factors program
writes -9=-3*3: least_prime_factor(-9) == 3. 0 gives 2, as 2 divides 0;
1 and -1, which have no prime factor, give 1.

Raises TypeError for a bool, a float or anything else that is not an
integer, and OverflowError for |n| >= 2**64.

>>> least_prime_factor(91), least_prime_factor(-9), least_prime_factor(2**61 - 1)
(7, 3, 2305843009213693951))");

  m.def(
      "is_prime",
      [](py::handle n) {
        // Primes are positive: a negative n is never prime, as SymPy's
        // isprime() has it, but it must be an integer in range all the same.
        const Integer i = integer(n);
        return !i.negative && factors_is_prime(i.magnitude);
      },
      py::arg("n"),
      R"(is_prime(n) -> bool

True if n is prime, exactly, for every n of magnitude below 2**64.

False for 0, 1 and every negative n: primes are positive, as in SymPy
(is_prime(-7) is False, though least_prime_factor(-7) == 7). Raises
TypeError and OverflowError as least_prime_factor() does.

>>> is_prime(2**64 - 59), is_prime(2**64 - 1), is_prime(-7)
(True, False, False))");

  m.def(
      "factorize",
      [](py::handle n) {
        std::uint64_t primes[64];
        const std::size_t count = factors_factorize(magnitude(n), primes);
        py::list result(count);
        for (std::size_t i = 0; i < count; ++i) {
          result[i] = py::reinterpret_steal<py::object>(PyLong_FromUnsignedLongLong(primes[i]));
        }
        return result;
      },
      py::arg("n"),
      R"(factorize(n) -> list[int]

The prime factors of |n| in ascending order, each as often as it divides:
their product is |n|. [] for 0, 1 and -1, which have no prime factors.

A negative n gives the primes of its magnitude (factorize(-12) ==
[2, 2, 3]); its first prime is least_prime_factor(n). Raises TypeError
and OverflowError as least_prime_factor() does.

>>> factorize(2**64 - 1)
[3, 5, 17, 257, 641, 65537, 6700417])");

  m.def("code_path", &factors_code_path,
        R"(code_path() -> str

The name of the code this processor runs, chosen once by CPUID:
"x86_64", "x86_64_v3", "avx512" or "avx512_ifma".)");

  m.def("_least_prime_factors_into", &least_prime_factors_into, py::arg("values"),
        py::arg("out"),
        "out[i] = least prime factor of values[i], for flat contiguous aligned uint64 buffers\n"
        "of one length that are the same buffer or do not overlap; the GIL is released meanwhile.");

  m.def("_parse_lines", &parse_lines, py::arg("data"),
        "The value of each line of a C-contiguous buffer of bytes, by factors_parse_lines(),\n"
        "as an int64 array; the GIL is released meanwhile.");

  m.def("_result_lines", &result_lines, py::arg("values"),
        "The result lines of a flat contiguous aligned int64 buffer, by factors_result_lines(),\n"
        "as bytes; the GIL is released meanwhile.");

  m.def("_refuse_bools", &refuse_bools, py::arg("values"), py::arg("function"),
        "TypeError, naming it, for a bool anywhere in values, a list or tuple to any depth.");

  m.def("_magnitude", &magnitude, py::arg("n"),
        "|n| for an integer n of magnitude below 2**64, with least_prime_factor()'s errors.");

  m.attr("__version__") = factors_version();
}
