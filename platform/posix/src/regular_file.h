// Opening host files for reading without waiting on what is not a file.
#pragma once
#include <sys/stat.h>

#include <cstdint>

// Opens the host file (UTF-8 path) for reading and keeps it only when it is a regular file
// of at most limit bytes (0: any size). The open does not wait (a FIFO would block an
// ordinary open until a writer comes), and the kind and size are taken from the open
// descriptor, so a name swapped between a look and the open cannot slip through. Answers
// the descriptor (blocking again, close-on-exec) with *st filled, or -1 with errno set:
// the open's own error, EISDIR for a folder, ENODEV for a device, a FIFO or a socket, EFBIG
// for a file over the limit.
int OpenRegularHostFile(const char* host, uint64_t limit, struct stat* st);
