/*
 * Works out a drive's total and free megabytes and its cluster size in two stages. The basic
 * query's figures are written first, and where the system version allows it the extended query
 * then overwrites the two sizes. GetDriveSpaceWith reaches the system only through the DriveSystem
 * it is given, so a subclass can stand in for it. Once LoadKernel has given a module, each way out
 * releases it.
 */
#include "storage/drive_space.h"

#include <cstring>
#include <string>

#include "osquery/os_version.h"

namespace {

constexpr double kMegabyte = 1048576.0;

void SetZero(double* totalMegabytes, double* freeMegabytes, int32_t* clusterSize) {
  *totalMegabytes = 0;
  *freeMegabytes = 0;
  *clusterSize = 0;
}

// Works on an upper-cased copy, so the case of the name does not matter; only ASCII letters are
// changed.
bool ContainsFat32(const char* name) {
  std::string upper = name;
  for (char& c : upper)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return upper.find("FAT32") != std::string::npos;
}

}  // namespace

BOOL DriveSystem::DiskFreeSpace(const char* root, DWORD* sectorsPerCluster,
                                DWORD* bytesPerSector, DWORD* freeClusters,
                                DWORD* totalClusters) {
  return GetDiskFreeSpaceA(root, sectorsPerCluster, bytesPerSector, freeClusters,
                           totalClusters);
}

int DriveSystem::IsWinMe() { return ::IsWinMe(); }
int DriveSystem::IsWin98() { return ::IsWin98(); }
int DriveSystem::IsWin95BuildAbove950() { return ::IsWin95BuildAbove950(); }

HMODULE DriveSystem::LoadKernel() { return LoadLibraryA("KERNEL32.DLL"); }

ExtendedFreeSpaceFunction DriveSystem::FindExtendedQuery(HMODULE kernel) {
  FARPROC found = GetProcAddress(kernel, "GetDiskFreeSpaceExA");
  ExtendedFreeSpaceFunction function = nullptr;
  static_assert(sizeof function == sizeof found, "function pointers differ in size");
  // Copies the pointer's bytes to change its type without a cast between function types; a missing
  // export leaves function null.
  if (found) memcpy(&function, &found, sizeof function);
  return function;
}

void DriveSystem::ReleaseKernel(HMODULE kernel) { FreeLibrary(kernel); }

UINT DriveSystem::DriveType(const char* root) { return GetDriveTypeA(root); }

BOOL DriveSystem::FileSystemName(const char* root, char* name, DWORD size) {
  char volume[256];
  DWORD longest = 0;
  DWORD flags = 0;
  return GetVolumeInformationA(root, volume, sizeof volume, nullptr, &longest, &flags, name,
                               size);
}

// Each limit belongs to the next step: just under 8192 MB gives 4096 bytes, exactly 8192 MB gives
// 8192.
int32_t Fat32ClusterSize(double totalMegabytes) {
  if (totalMegabytes < 512) return 512;
  if (totalMegabytes < 8192) return 4096;
  if (totalMegabytes < 16384) return 8192;
  if (totalMegabytes < 32768) return 16384;
  return 32768;
}

int GetDriveSpaceWith(DriveSystem& system, const char* root, double* totalMegabytes,
                      double* freeMegabytes, int32_t* clusterSize) {
  SetZero(totalMegabytes, freeMegabytes, clusterSize);
  DWORD sectors = 0, bytes = 0, freeClusters = 0, totalClusters = 0;
  if (!system.DiskFreeSpace(root, &sectors, &bytes, &freeClusters, &totalClusters)) {
    // A drive letter that does not answer has no figures; any other path (a network
    // share, say) goes on with zeros. The length is checked before the colon is looked at.
    if (root && root[0] && root[1] == ':') return 0;
    // Clears whatever the failed call may have left, so the figures computed below all come out as
    // zero.
    sectors = bytes = freeClusters = totalClusters = 0;
  }
  // For example, 512 bytes times 8 sectors is 4096, and 262144 free clusters then make 1024 MB.
  // The sizes are multiplied as doubles because a byte count can exceed 32 bits.
  const DWORD cluster = bytes * sectors;
  *clusterSize = static_cast<int32_t>(cluster);
  *freeMegabytes = static_cast<double>(cluster) * freeClusters / kMegabyte;
  *totalMegabytes = static_cast<double>(cluster) * totalClusters / kMegabyte;

  // A 0 from here on to the extended call is no failure: the basic figures are already in the
  // outputs.
  if (!system.IsWinMe() && !system.IsWin98() && !system.IsWin95BuildAbove950()) return 0;
  HMODULE kernel = system.LoadKernel();
  if (!kernel) return 0;
  ExtendedFreeSpaceFunction extended = system.FindExtendedQuery(kernel);
  if (!extended || system.DriveType(root) == DRIVE_RAMDISK) {
    system.ReleaseKernel(kernel);
    return 0;
  }
  ULARGE_INTEGER available, total;
  available.QuadPart = 0;
  total.QuadPart = 0;
  // The first result is the space available to the caller, and that is what is reported as free;
  // the total of free bytes is not asked for.
  if (!extended(root, &available, &total, nullptr)) {
    // A failed extended query also discards the basic figures, so the caller sees zeros here.
    SetZero(totalMegabytes, freeMegabytes, clusterSize);
    system.ReleaseKernel(kernel);
    return 0;
  }
  *totalMegabytes = static_cast<double>(static_cast<int64_t>(total.QuadPart)) / kMegabyte;
  *freeMegabytes = static_cast<double>(static_cast<int64_t>(available.QuadPart)) / kMegabyte;
  char fileSystem[16] = {0};
  // Any other file system, or a name that cannot be read, keeps the cluster size of the basic
  // query.
  if (system.FileSystemName(root, fileSystem, sizeof fileSystem) && ContainsFat32(fileSystem))
    *clusterSize = Fat32ClusterSize(*totalMegabytes);
  system.ReleaseKernel(kernel);
  return 1;
}

int GetDriveSpace(const char* root, double* totalMegabytes, double* freeMegabytes,
                  int32_t* clusterSize) {
  DriveSystem system;
  return GetDriveSpaceWith(system, root, totalMegabytes, freeMegabytes, clusterSize);
}
