/*
 * Sets access and write time alike through utimes, in whole seconds, and follows symbolic links.
 */
#include <sys/stat.h>
#include <sys/time.h>

#include "tests/support/file_times.h"

bool SetLastWriteSeconds(const std::string& path, int64_t seconds) {
  struct timeval times[2];
  times[0].tv_sec = static_cast<time_t>(seconds);
  times[0].tv_usec = 0;
  times[1] = times[0];
  return utimes(path.c_str(), times) == 0;
}
