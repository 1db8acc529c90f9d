// File services: existence, size, last-write time as local calendar fields, and what the
// executable header says (kind, link time stamp, header checksum).
//
// Every operation that opens the file opens it for reading with read sharing, for an
// existing file only, and closes it before it returns; a folder or a file locked against
// readers cannot be opened.
#pragma once
#include <cstdint>

enum ExecutableKind : int {
  kExecutableUnreadable = -1,  // cannot be opened, no "MZ", or the new header unreachable
  kExecutableDos = 0,          // "MZ" but none of the new-header signatures
  kExecutableNe = 1,
  kExecutableLe = 2,
  kExecutablePe = 3,
};

// 1 when the file can be opened, else 0.
int FileExists(const char* path);
// 1 when the system reports attributes for the path (folders count), else 0.
int PathExists(const char* path);
// The low 32 bits of the size (the system's error value when it cannot tell); 1 when the
// file was opened. The size is set to 0 first.
int GetFileByteSize(const char* path, uint32_t* size);
// The last-write time in local time, as the MS-DOS date and time give it (seconds even).
// All six are set to 0 first; 1 when the file was opened and its time has an MS-DOS form
// (1980 to 2107), else 0.
int GetLastWriteTime(const char* path, int* year, int* month, int* day, int* hour,
                     int* minute, int* second);
int GetExecutableKind(const char* path);
// The COFF time stamp of a PE file; written only when the answer is 1.
int GetLinkTimeStamp(const char* path, uint32_t* stamp);
// The optional header's checksum of a PE file; written only when the answer is 1.
int GetExecutableChecksum(const char* path, uint32_t* checksum);
// The version of these services: 2, 10, 31, 238. Always 1.
int GetFileInfoLibraryVersion(int* first, int* second, int* third, int* fourth);
