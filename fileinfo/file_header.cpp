/*
 * Answers questions about a file named by its path, such as its size, last write time and
 * executable header fields. Apart from PathExists, each of these lookups opens the file anew
 * through WithFile, runs a lambda on the handle and closes it, so no state is kept between calls.
 * Result pointers may be null.
 */
#include "fileinfo/file_header.h"

#include <initializer_list>

#include "fileinfo/file_access.h"

namespace {

// Runs fn on the open file and closes it; answers failure when it cannot be opened.
template <typename Fn>
int WithFile(const char* path, int failure, Fn fn) {
  HANDLE file = OpenForReading(path);
  if (file == INVALID_HANDLE_VALUE) return failure;
  // fn must leave the handle open, since it is closed here. Its own failure result is passed on
  // unchanged.
  int result = fn(file);
  CloseHandle(file);
  return result;
}

}  // namespace

// Existing here means that the file can be opened for reading: a directory, or a file another
// process holds without read sharing, gives 0. PathExists accepts both.
int FileExists(const char* path) {
  return WithFile(path, 0, [](HANDLE) { return 1; });
}

int PathExists(const char* path) {
  return path && GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES ? 1 : 0;
}

int GetFileByteSize(const char* path, uint32_t* size) {
  if (size) *size = 0;
  return WithFile(path, 0, [&](HANDLE file) {
    DWORD low = GetFileSize(file, nullptr);
    if (size) *size = low;
    return 1;
  });
}

int GetLastWriteTime(const char* path, int* year, int* month, int* day, int* hour,
                     int* minute, int* second) {
  // Zeroed before the open, so that a failure leaves zeros and not old values.
  for (int* p : {year, month, day, hour, minute, second})
    if (p) *p = 0;
  return WithFile(path, 0, [&](HANDLE file) {
    CalendarFields f;
    // A time without an MS-DOS form (before 1980, after 2107) is not a time we can give.
    if (!LastWriteFields(file, &f)) return 0;
    if (year) *year = f.year;
    if (month) *month = f.month;
    if (day) *day = f.day;
    if (hour) *hour = f.hour;
    if (minute) *minute = f.minute;
    if (second) *second = f.second;
    return 1;
  });
}

int GetExecutableKind(const char* path) {
  return WithFile(path, -1, [&](HANDLE file) { return WalkHeader(file, path).kind; });
}

int GetLinkTimeStamp(const char* path, uint32_t* stamp) {
  return WithFile(path, 0, [&](HANDLE file) {
    HeaderFields h = WalkHeader(file, path);
    // On failure *stamp is left untouched, unlike the size and time results, so the caller must
    // set it beforehand. GetExecutableChecksum behaves the same way.
    if (h.kind != kExecutablePe || !h.hasStamp) return 0;
    if (stamp) *stamp = h.stamp;
    return 1;
  });
}

int GetExecutableChecksum(const char* path, uint32_t* checksum) {
  return WithFile(path, 0, [&](HANDLE file) {
    HeaderFields h = WalkHeader(file, path);
    if (h.kind != kExecutablePe || !h.hasChecksum) return 0;
    if (checksum) *checksum = h.checksum;
    return 1;
  });
}

int GetFileInfoLibraryVersion(int* first, int* second, int* third, int* fourth) {
  if (first) *first = 2;
  if (second) *second = 10;
  if (third) *third = 31;
  if (fourth) *fourth = 238;
  return 1;
}
