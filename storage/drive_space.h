// The size of a drive: total and free megabytes and the cluster size. The basic query's
// figures serve, except on the 95 (later builds), 98 and Me systems, where the extended
// query, looked up at run time, gives exact ones and a FAT32 volume's cluster size follows
// from its size.
#pragma once
#include <cstdint>

#include "tav/platform.h"

// Writes the figures of the drive whose root path is given (for example "C:\"): figures or
// zeros, always. Answers 1 when they come from the extended query, else 0.
int GetDriveSpace(const char* root, double* totalMegabytes, double* freeMegabytes,
                  int32_t* clusterSize);

// The cluster size of a FAT32 volume of the given size.
int32_t Fat32ClusterSize(double totalMegabytes);

typedef BOOL(WINAPI* ExtendedFreeSpaceFunction)(LPCSTR, PULARGE_INTEGER, PULARGE_INTEGER,
                                                PULARGE_INTEGER);

// The system calls the size query makes; the default members ask the system.
class DriveSystem {
 public:
  DriveSystem() = default;
  virtual ~DriveSystem() = default;
  DriveSystem(const DriveSystem&) = delete;
  DriveSystem& operator=(const DriveSystem&) = delete;

  virtual BOOL DiskFreeSpace(const char* root, DWORD* sectorsPerCluster, DWORD* bytesPerSector,
                             DWORD* freeClusters, DWORD* totalClusters);
  virtual int IsWinMe();
  virtual int IsWin98();
  virtual int IsWin95BuildAbove950();
  // The module that holds the extended query and the query itself (null when missing).
  virtual HMODULE LoadKernel();
  virtual ExtendedFreeSpaceFunction FindExtendedQuery(HMODULE kernel);
  virtual void ReleaseKernel(HMODULE kernel);
  virtual UINT DriveType(const char* root);
  virtual BOOL FileSystemName(const char* root, char* name, DWORD size);
};

int GetDriveSpaceWith(DriveSystem& system, const char* root, double* totalMegabytes,
                      double* freeMegabytes, int32_t* clusterSize);
