// Files, read through drive-letter paths.
//
// The drive map: the environment variable TAVILON_DRIVES holds entries X=DIR separated by
// ':' (a later entry for the same letter wins), and the variable TAVILON_DRIVE_X (X the
// letter in upper case), when set and not empty, holds the folder of drive X as it stands,
// ':' included, and wins over TAVILON_DRIVES (`tavilon-info --drive X=DIR` sets these). C:
// is the host's root folder "/" unless an entry maps it. A path is "X:\a\b" (or with '/'),
// "\a\b" on drive C:, or relative to the current folder. Each component is found without
// regard to ASCII case, "." and empty components are skipped, and ".." never climbs above
// the drive's root. A drive without an entry answers ERROR_PATH_NOT_FOUND, a component
// holding one of < > : " | ? * answers ERROR_INVALID_NAME. Names are ANSI (code page 932)
// here and UTF-8 on the host.
//
// Files are opened for reading only: CreateFileA takes GENERIC_READ (or no access at all)
// with OPEN_EXISTING; write access answers ERROR_ACCESS_DENIED, another disposition
// ERROR_INVALID_PARAMETER. A folder cannot be opened (ERROR_ACCESS_DENIED), as on Windows
// without FILE_FLAG_BACKUP_SEMANTICS, and neither can a device, a FIFO or a socket (the
// same answer, given at once: nothing waits for a writer or reads without end). Sharing flags are taken and have no effect.
#pragma once
#include "tav/win/types.h"

#define GENERIC_READ 0x80000000UL
#define GENERIC_WRITE 0x40000000UL
#define FILE_SHARE_READ 0x00000001
#define FILE_SHARE_WRITE 0x00000002
#define FILE_SHARE_DELETE 0x00000004
#define CREATE_NEW 1
#define CREATE_ALWAYS 2
#define OPEN_EXISTING 3
#define OPEN_ALWAYS 4
#define TRUNCATE_EXISTING 5

#define FILE_ATTRIBUTE_READONLY 0x00000001
#define FILE_ATTRIBUTE_HIDDEN 0x00000002
#define FILE_ATTRIBUTE_DIRECTORY 0x00000010
#define FILE_ATTRIBUTE_ARCHIVE 0x00000020
#define FILE_ATTRIBUTE_NORMAL 0x00000080
#define INVALID_FILE_ATTRIBUTES 0xFFFFFFFFUL
#define INVALID_FILE_SIZE 0xFFFFFFFFUL
#define INVALID_SET_FILE_POINTER 0xFFFFFFFFUL

#define FILE_BEGIN 0
#define FILE_CURRENT 1
#define FILE_END 2

struct SECURITY_ATTRIBUTES;
typedef SECURITY_ATTRIBUTES* LPSECURITY_ATTRIBUTES;
struct OVERLAPPED;
typedef OVERLAPPED* LPOVERLAPPED;

DWORD GetFileAttributesA(LPCSTR path);
HANDLE CreateFileA(LPCSTR path, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security,
                   DWORD disposition, DWORD flags, HANDLE templateFile);
// Synchronous reads only (overlapped must be null); at the end of the file a read answers
// TRUE with 0 bytes.
BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD toRead, LPDWORD read, LPOVERLAPPED overlapped);
// With high null the distance is a signed 32-bit number; a position before the start
// answers INVALID_SET_FILE_POINTER with ERROR_NEGATIVE_SEEK and leaves the position.
DWORD SetFilePointer(HANDLE file, LONG distance, PLONG high, DWORD method);
DWORD GetFileSize(HANDLE file, LPDWORD high);
// Creation time is the host's birth time where it keeps one, else the change time.
BOOL GetFileTime(HANDLE file, LPFILETIME creation, LPFILETIME access, LPFILETIME write);
// Shifts by the bias in force now (not the one of the time's own date), as Windows does.
BOOL FileTimeToLocalFileTime(const FILETIME* utc, LPFILETIME local);
// Fails with ERROR_INVALID_PARAMETER outside the years 1980 to 2107.
BOOL FileTimeToDosDateTime(const FILETIME* time, LPWORD date, LPWORD dosTime);
