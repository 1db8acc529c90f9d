/*
 * Judges the file only after opening it: the checks share one error variable, so a single exit
 * closes the descriptor on every failure.
 */
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "regular_file.h"

int OpenRegularHostFile(const char* host, uint64_t limit, struct stat* st) {
  const int fd = open(host, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return -1;
  int error = 0;
  if (fstat(fd, st) != 0) {
    error = errno;
  } else if (S_ISDIR(st->st_mode)) {
    error = EISDIR;
  } else if (!S_ISREG(st->st_mode)) {
    error = ENODEV;
  } else if (limit != 0 && static_cast<uint64_t>(st->st_size) > limit) {
    error = EFBIG;
  } else {
    const int flags = fcntl(fd, F_GETFL);
    if (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) error = errno;
  }
  if (error != 0) {
    close(fd);
    // Restored after close, which may itself change errno.
    errno = error;
    return -1;
  }
  return fd;
}
