// Shared by the file services: opening a file the way they all open it, and the walk of
// its executable header.
#pragma once
#include <cstdint>

#include "fileinfo/file_header.h"
#include "tav/platform.h"

// CreateFileA for reading with read sharing, existing files only; INVALID_HANDLE_VALUE
// when it cannot be opened.
HANDLE OpenForReading(const char* path);

struct HeaderFields {
  int kind = kExecutableUnreadable;  // an ExecutableKind
  bool hasStamp = false;
  uint32_t stamp = 0;
  bool hasChecksum = false;
  uint32_t checksum = 0;
  bool offsetRefused = false;  // the new-header offset could not be reached
};

// Reads up to 1024 bytes at the start and up to 1024 at the new-header offset and looks
// only at the bytes read. A refused move to the offset writes the log line
// "  File <path> is invalid file". The handle stays open.
HeaderFields WalkHeader(HANDLE file, const char* path);

// Local calendar fields of a file time through the MS-DOS date and time; false when the
// time has no MS-DOS form.
struct CalendarFields {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};
bool LastWriteFields(HANDLE file, CalendarFields* fields);

// Whether the version resource of the file lies wholly inside it, found by our own
// bounded reader (tav/version_resource.h) as the system's version library finds it:
// false when there is none, when it runs past the file's end or past its own size. The
// system's version calls trust the resource's sizes, so a damaged file is not handed to
// them: false means the file has no version information.
bool VersionResourceLiesInFile(const char* path);
