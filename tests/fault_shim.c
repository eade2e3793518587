/* LD_PRELOAD shim for tests: read() and write() that fail part-way, as a
 * failing disk or a full one would, steered by environment variables. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

/* FACTORS_FAULT_READ_BYTES=N   reads hand out N bytes in all, then fail with EIO.
 * FACTORS_FAULT_WRITE_BYTES=N  writes to standard output take N bytes in all,
 *                              then fail;
 * FACTORS_FAULT_WRITE_CALLS=K  or: the first K writes to standard output go
 *                              through whole, the next fails.
 * FACTORS_FAULT_WRITE_ERRNO=E  the errno of the failed write (default ENOSPC).
 * FACTORS_FAULT_WRITE_SHORT=N  the first write to standard output takes at
 *                              most N bytes, as a write(2) may.
 * FACTORS_FAULT_READ_GATE=FIFO every read of the input file (a descriptor
 *                              above 2) after the first waits for one byte
 *                              from FIFO: a device that stalls between blocks.
 * A write to standard output after the failed one aborts the process: a
 * program must not try again once a write has failed. */

typedef ssize_t (*read_fn)(int, void*, size_t);
typedef ssize_t (*write_fn)(int, const void*, size_t);

/* The setting name as a count, or -1 when it is not set. */
static long long setting(const char* name) {
  const char* v = getenv(name);
  return v == NULL ? -1 : atoll(v);
}

static long long read_total, read_calls, write_total, write_calls;
static int write_failed;

/* Blocks until the test writes one byte to the gate FIFO. */
static void wait_at_gate(read_fn next, int gate) {
  char byte;
  if (gate < 0 || next(gate, &byte, 1) != 1) abort();
}

ssize_t read(int fd, void* buf, size_t count) {
  static read_fn next;
  if (next == NULL) next = (read_fn)dlsym(RTLD_NEXT, "read");
  const char* gate_path = getenv("FACTORS_FAULT_READ_GATE");
  if (gate_path != NULL && fd > 2) {
    /* Opened at the first read, while the test surely holds the other end
     * open: opening a FIFO waits for a writer. */
    static int gate = -1;
    if (read_calls++ == 0)
      gate = open(gate_path, O_RDONLY | O_CLOEXEC);
    else
      wait_at_gate(next, gate);
  }
  const long long limit = setting("FACTORS_FAULT_READ_BYTES");
  if (limit >= 0) {
    if (read_total >= limit) {
      errno = EIO;
      return -1;
    }
    if ((long long)count > limit - read_total) count = (size_t)(limit - read_total);
  }
  const ssize_t n = next(fd, buf, count);
  if (n > 0) read_total += n;
  return n;
}

ssize_t write(int fd, const void* buf, size_t count) {
  static write_fn next;
  if (next == NULL) next = (write_fn)dlsym(RTLD_NEXT, "write");
  if (fd != STDOUT_FILENO) return next(fd, buf, count);
  if (write_failed) abort();
  const long long byte_limit = setting("FACTORS_FAULT_WRITE_BYTES");
  const long long call_limit = setting("FACTORS_FAULT_WRITE_CALLS");
  if ((byte_limit >= 0 && write_total >= byte_limit) ||
      (call_limit >= 0 && write_calls >= call_limit)) {
    const long long e = setting("FACTORS_FAULT_WRITE_ERRNO");
    write_failed = 1;
    errno = e > 0 ? (int)e : ENOSPC;
    return -1;
  }
  if (byte_limit >= 0 && (long long)count > byte_limit - write_total)
    count = (size_t)(byte_limit - write_total);
  const long long short_limit = setting("FACTORS_FAULT_WRITE_SHORT");
  if (write_calls == 0 && short_limit >= 0 && (long long)count > short_limit)
    count = (size_t)short_limit;
  const ssize_t n = next(fd, buf, count);
  if (n > 0) write_total += n;
  ++write_calls;
  return n;
}
