// Drives and volumes of mapped folders (see tav/win/file.h for the drive map), answered as
// Wine answers for its own drive folders, which the tests compare with:
// - A path names the volume of the folder it resolves to: any existing folder of a drive
//   serves, not only its root; null is the current folder. An unmapped drive or a UNC
//   path answers ERROR_PATH_NOT_FOUND, "" too, a missing folder ERROR_FILE_NOT_FOUND (or
//   ERROR_PATH_NOT_FOUND when a folder on the way is missing).
// - GetDiskFreeSpaceA: 512-byte sectors, clusters of the file system's fragment size,
//   free clusters as available to the caller. Counts are 32-bit: on the 95/98/Me family
//   the volume is scaled down to 2 GB (the total and free bytes capped at 2 GB - 1, then
//   clusters doubled until at most 65535 remain); otherwise counts stop at 0xFFFFFFFF.
// - GetDiskFreeSpaceExA: exact byte counts; the total free bytes are the bytes available
//   to the caller.
// - GetDriveTypeA from the mount table: remote file systems (nfs, cifs, sshfs, ...)
//   DRIVE_REMOTE, iso9660 and udf DRIVE_CDROM, kernel file systems (proc, sysfs, ...)
//   DRIVE_RAMDISK, a device the kernel calls removable DRIVE_REMOVABLE, anything else
//   (tmpfs included) DRIVE_FIXED; DRIVE_NO_ROOT_DIR for a path that does not resolve to an
//   existing folder.
// - GetVolumeInformationA only for a drive's root ("X:" or "X:\"); another folder answers
//   ERROR_DIR_NOT_ROOT when it ends in a backslash, else ERROR_INVALID_NAME. The volume
//   name is the first line of the file .windows-label in the drive's folder ("" without
//   it); the file-system name is "FAT" or "FAT32" for a FAT volume (FAT32 above 65524
//   clusters), "CDFS" for iso9660, "UDF" for udf, otherwise "NTFS"; the serial number is
//   the drive letter in the top byte; names up to 255 bytes; flags case-preserved names
//   and persistent ACLs. A buffer too small for a name answers ERROR_BAD_LENGTH.
#pragma once
#include "tav/win/types.h"

#define DRIVE_UNKNOWN 0
#define DRIVE_NO_ROOT_DIR 1
#define DRIVE_REMOVABLE 2
#define DRIVE_FIXED 3
#define DRIVE_REMOTE 4
#define DRIVE_CDROM 5
#define DRIVE_RAMDISK 6

#define FILE_CASE_SENSITIVE_SEARCH 0x00000001
#define FILE_CASE_PRESERVED_NAMES 0x00000002
#define FILE_UNICODE_ON_DISK 0x00000004
#define FILE_PERSISTENT_ACLS 0x00000008

union ULARGE_INTEGER {
  struct {
    DWORD LowPart;
    DWORD HighPart;
  } u;
  uint64_t QuadPart;
};
typedef ULARGE_INTEGER* PULARGE_INTEGER;

// The drives that exist, one bit each from bit 0 for A: C: always, and every letter the
// drive map names.
DWORD GetLogicalDrives();
BOOL GetDiskFreeSpaceA(LPCSTR root, LPDWORD sectorsPerCluster, LPDWORD bytesPerSector,
                       LPDWORD freeClusters, LPDWORD totalClusters);
BOOL GetDiskFreeSpaceExA(LPCSTR path, PULARGE_INTEGER availableToCaller,
                         PULARGE_INTEGER totalBytes, PULARGE_INTEGER totalFreeBytes);
UINT GetDriveTypeA(LPCSTR root);
BOOL GetVolumeInformationA(LPCSTR root, LPSTR volumeName, DWORD volumeNameSize,
                           LPDWORD serialNumber, LPDWORD maximumComponentLength,
                           LPDWORD fileSystemFlags, LPSTR fileSystemName,
                           DWORD fileSystemNameSize);
