/*
 * Reports a remote session when an SSH variable exists, even empty; other metrics are 0.
 */
#include <cstdlib>
#include <initializer_list>

#include "tav/platform.h"

int GetSystemMetrics(int index) {
  if (index != SM_REMOTESESSION) return 0;
  for (const char* name : {"SSH_CONNECTION", "SSH_CLIENT", "SSH_TTY"}) {
    if (getenv(name)) return 1;
  }
  return 0;
}
