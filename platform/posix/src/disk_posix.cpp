// Drives and volumes: statvfs for the figures, the mount table for the drive type.
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "ansi_text.h"
#include "drive_map.h"
#include "regular_file.h"
#include "system_identity.h"
#include "tav/platform.h"
#include "tav/win32_path.h"

namespace {

// Volumes are reported in sectors of this size whatever the device uses; it is also the lower
// bound of a cluster.
constexpr DWORD kSectorBytes = 512;

// The host folder that path names (null: the current folder); false with the error set.
bool HostFolder(LPCSTR path, std::string* host) {
  if (!path) {
    char cwd[PATH_MAX];
    if (!getcwd(cwd, sizeof cwd)) {
      SetLastError(ERROR_PATH_NOT_FOUND);
      return false;
    }
    *host = cwd;
    return true;
  }
  ResolvedPath resolved;
  if (!ResolveWin32Path(path, &resolved)) {
    // Replaces the resolver's own error, such as ERROR_INVALID_NAME for a '?' in a name, so
    // callers see one code for a path that does not resolve.
    SetLastError(ERROR_PATH_NOT_FOUND);
    return false;
  }
  struct stat st;
  // A resolved path may still name nothing. For ENOENT, the parentMissing flag in resolved chooses
  // between ERROR_PATH_NOT_FOUND and ERROR_FILE_NOT_FOUND.
  if (stat(resolved.host.c_str(), &st) != 0) {
    SetLastError(static_cast<DWORD>(Win32ErrorFor(errno, resolved)));
    return false;
  }
  *host = resolved.host;
  return true;
}

// On false the error is already set, so callers just return FALSE.
bool VolumeOf(LPCSTR path, struct statvfs* vfs) {
  std::string host;
  if (!HostFolder(path, &host)) return false;
  if (statvfs(host.c_str(), vfs) != 0) {
    SetLastError(ERROR_ACCESS_DENIED);
    return false;
  }
  return true;
}

// Takes f_frsize, the unit in which statvfs counts blocks, or f_bsize when that is 0. Raising it
// to 512 keeps the sectors per cluster from coming out as 0.
uint64_t ClusterBytes(const struct statvfs& vfs) {
  const uint64_t fragment = vfs.f_frsize ? vfs.f_frsize : vfs.f_bsize;
  return fragment >= kSectorBytes ? fragment : kSectorBytes;
}

// One mount of the mount table: where, what kind, from what.
struct Mount {
  std::string point;
  std::string type;
  std::string source;
};

// A field of /proc/self/mountinfo with its octal escapes (\040 for a blank) undone.
std::string Unescape(const std::string& field) {
  std::string out;
  for (size_t i = 0; i < field.size(); ++i) {
    // All three digits must be there, and a first digit up to 3 keeps the value within a byte:
    // \040 gives 0 * 64 + 4 * 8 + 0 = 32, a blank.
    if (field[i] == '\\' && i + 3 < field.size() && field[i + 1] >= '0' &&
        field[i + 1] <= '3') {
      out += static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 +
                               (field[i + 3] - '0'));
      i += 3;
    } else {
      out += field[i];
    }
  }
  return out;
}

// The mount that holds the host folder: the longest mount point on its way.
bool MountOf(const std::string& host, Mount* found) {
  char real[PATH_MAX];
  // The table lists mount points as absolute paths, so links and ".." must be resolved before the
  // text comparison below.
  if (!realpath(host.c_str(), real)) return false;
  const std::string path = real;
  FILE* table = fopen("/proc/self/mountinfo", "r");
  if (!table) return false;
  bool any = false;
  char line[4096];
  while (fgets(line, sizeof line, table)) {
    // id parent major:minor root point options [optional...] - type source super-options
    std::string fields[16];
    int count = 0;
    char* rest = nullptr;
    for (char* token = strtok_r(line, " \n", &rest); token && count < 16;
         token = strtok_r(nullptr, " \n", &rest))
      fields[count++] = token;
    int dash = -1;
    // The number of optional fields varies, so type and source are found by their place after the
    // "-". Index 5 holds the mount options; 6 is the first place the dash can stand.
    for (int i = 6; i < count; ++i)
      if (fields[i] == "-") {
        dash = i;
        break;
      }
    if (count < 5 || dash < 0 || dash + 2 >= count) continue;
    const std::string point = Unescape(fields[4]);
    // The character after the prefix must be '/', so that /mnt/a holds /mnt/a/x but not /mnt/ab.
    // The root needs its own test because its point already ends in the slash.
    const bool within = path == point || point == "/" ||
                        (path.compare(0, point.size(), point) == 0 && path[point.size()] == '/');
    // A point of equal length replaces the earlier find: a later mount on the same folder covers
    // the one before it.
    if (!within || (any && point.size() < found->point.size())) continue;
    *found = Mount{point, fields[dash + 1], Unescape(fields[dash + 2])};
    any = true;
  }
  fclose(table);
  return any;
}

bool OneOf(const std::string& text, std::initializer_list<const char*> names) {
  for (const char* n : names)
    if (text == n) return true;
  return false;
}

// Whether the kernel calls the block device behind source removable.
bool RemovableDevice(const std::string& source) {
  // Sources that are no device node, such as "tmpfs" or "overlay", have no removable flag to read.
  if (source.compare(0, 5, "/dev/") != 0) return false;
  std::string name = source.substr(5);
  // A partition's disk: sdb1 -> sdb, mmcblk0p1 -> mmcblk0.
  std::string disk = name;
  while (!disk.empty() && disk.back() >= '0' && disk.back() <= '9') disk.pop_back();
  if (disk.size() > 1 && disk.back() == 'p' && name.compare(0, 6, "mmcblk") == 0) disk.pop_back();
  // The full name goes first, for a file system on a whole disk such as sr0; a partition has no
  // entry directly in /sys/block, so sdb1 falls through to sdb. The first flag file that opens
  // decides.
  for (const std::string& candidate : {name, disk}) {
    if (candidate.empty() || candidate.find('/') != std::string::npos) continue;
    FILE* f = fopen(("/sys/block/" + candidate + "/removable").c_str(), "r");
    if (!f) continue;
    const int c = fgetc(f);
    fclose(f);
    return c == '1';
  }
  return false;
}

UINT TypeOfMount(const Mount& m) {
  if (OneOf(m.type, {"nfs", "nfs4", "cifs", "smb3", "smbfs", "ncpfs", "afs", "coda", "9p",
                     "fuse.sshfs", "sshfs", "davfs", "fuse.davfs2"}))
    return DRIVE_REMOTE;
  // Tested before the removable flag, which optical drives commonly set too; the other order would
  // answer DRIVE_REMOVABLE for a disc.
  if (OneOf(m.type, {"iso9660", "udf"})) return DRIVE_CDROM;
  if (OneOf(m.type, {"proc", "sysfs", "devpts", "debugfs", "securityfs", "cgroup", "cgroup2",
                     "pstore", "bpf", "tracefs", "configfs", "fusectl", "mqueue", "hugetlbfs",
                     "binfmt_misc", "autofs", "efivarfs"}))
    return DRIVE_RAMDISK;
  if (RemovableDevice(m.source)) return DRIVE_REMOVABLE;
  return DRIVE_FIXED;
}

// Counts beyond 32 bits are held at 0xFFFFFFFF instead of wrapping to a small number; a null
// pointer means the caller does not want the figure.
void PutCount(LPDWORD out, uint64_t value) {
  if (out) *out = value > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<DWORD>(value);
}

// Puts a name into a caller buffer of size bytes; false when it does not fit.
bool PutName(const std::string& name, LPSTR buffer, DWORD size) {
  if (!buffer) return true;
  // The NUL must fit as well: "NTFS" needs a size of 5. Nothing is written when the name is too
  // long.
  if (name.size() + 1 > size) return false;
  memcpy(buffer, name.c_str(), name.size() + 1);
  return true;
}

}  // namespace

// Bit 0 is A. A drive counts when it is mapped, whether or not its folder exists; C always has a
// root, so bit 2 (value 4) is always set.
DWORD GetLogicalDrives() {
  DWORD drives = 0;
  for (char letter = 'A'; letter <= 'Z'; ++letter)
    if (!DriveRoot(letter).empty()) drives |= 1u << (letter - 'A');
  return drives;
}

BOOL GetDiskFreeSpaceA(LPCSTR root, LPDWORD sectorsPerCluster, LPDWORD bytesPerSector,
                       LPDWORD freeClusters, LPDWORD totalClusters) {
  struct statvfs vfs;
  if (!VolumeOf(root, &vfs)) return FALSE;
  uint64_t cluster = ClusterBytes(vfs);
  // Goes through bytes because the cluster may have been raised above the block size that f_blocks
  // counts in.
  uint64_t total = vfs.f_blocks * (vfs.f_frsize ? vfs.f_frsize : vfs.f_bsize) / cluster;
  uint64_t free = vfs.f_bavail * (vfs.f_frsize ? vfs.f_frsize : vfs.f_bsize) / cluster;
  uint64_t sectors = cluster / kSectorBytes;
  if (SystemIsWin9xFamily()) {
    // The 95/98/Me family sees at most 2 GB in at most 65535 clusters.
    const uint64_t limit = 0x7FFFFFFFull / cluster;
    // With 4096-byte clusters the limit is 524287. Three halvings bring that to 65535 while the
    // sectors per cluster go from 8 to 64, so the volume still measures just under 2 GB.
    if (total > limit) total = limit;
    if (free > limit) free = limit;
    while (total > 0xFFFF) {
      sectors *= 2;
      total /= 2;
      // Free clusters halve along with the total, since both are counted in the same, now doubled,
      // cluster.
      free /= 2;
    }
  }
  PutCount(sectorsPerCluster, sectors);
  PutCount(bytesPerSector, kSectorBytes);
  PutCount(freeClusters, free);
  PutCount(totalClusters, total);
  return TRUE;
}

BOOL GetDiskFreeSpaceExA(LPCSTR path, PULARGE_INTEGER availableToCaller,
                         PULARGE_INTEGER totalBytes, PULARGE_INTEGER totalFreeBytes) {
  struct statvfs vfs;
  if (!VolumeOf(path, &vfs)) return FALSE;
  // Byte totals need neither the 512-byte minimum nor the 95/98/Me limits, so the plain block unit
  // is used here.
  const uint64_t fragment = vfs.f_frsize ? vfs.f_frsize : vfs.f_bsize;
  if (availableToCaller) availableToCaller->QuadPart = vfs.f_bavail * fragment;
  if (totalBytes) totalBytes->QuadPart = vfs.f_blocks * fragment;
  if (totalFreeBytes) totalFreeBytes->QuadPart = vfs.f_bavail * fragment;
  return TRUE;
}

UINT GetDriveTypeA(LPCSTR root) {
  const DWORD saved = GetLastError();
  std::string host;
  if (!HostFolder(root, &host)) {
    // The failure is told by the return value alone, so the error that HostFolder set is taken
    // back.
    SetLastError(saved);
    return DRIVE_NO_ROOT_DIR;
  }
  Mount mount;
  if (!MountOf(host, &mount)) return DRIVE_FIXED;
  return TypeOfMount(mount);
}

BOOL GetVolumeInformationA(LPCSTR root, LPSTR volumeName, DWORD volumeNameSize,
                           LPDWORD serialNumber, LPDWORD maximumComponentLength,
                           LPDWORD fileSystemFlags, LPSTR fileSystemName,
                           DWORD fileSystemNameSize) {
  // Stays in use for a null root: the figures then come from the current folder, but the serial
  // number is that of C.
  char letter = 'C';
  if (root) {
    const size_t n = strlen(root);
    if (n == 0) {
      SetLastError(ERROR_PATH_NOT_FOUND);
      return FALSE;
    }
    // Accepts "C:" and "C:\" (or "C:/"); anything longer or without a drive letter is no root.
    const bool driveRoot = n >= 2 && IsDriveLetter(root[0]) && root[1] == ':' &&
                           (n == 2 || (n == 3 && IsWin32Separator(root[2])));
    if (!driveRoot) {
      std::string host;
      // HostFolder is called here for its error: an unmapped drive or a missing parent folder
      // keeps ERROR_PATH_NOT_FOUND, while a path that exists or lacks just its last name gets one
      // of the errors below.
      if (n >= 2 && IsDriveLetter(root[0]) && root[1] == ':' && !HostFolder(root, &host) &&
          GetLastError() == ERROR_PATH_NOT_FOUND)
        return FALSE;
      // A path that is no root: "C:\表" (whose last byte is 5C) is a name, "C:\表\" a folder.
      SetLastError(win32path::EndsWithSeparator(root) ? ERROR_DIR_NOT_ROOT : ERROR_INVALID_NAME);
      return FALSE;
    }
    // Upper case, so that "c:\" and "C:\" give the same serial number.
    letter = static_cast<char>(root[0] >= 'a' ? root[0] - 'a' + 'A' : root[0]);
  }
  std::string host;
  if (!HostFolder(root, &host)) return FALSE;
  struct statvfs vfs;
  if (statvfs(host.c_str(), &vfs) != 0) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  std::string label;
  // The label file is taken only when it is a regular file: a FIFO there would hold the call.
  struct stat labelStat;
  const int labelFd = OpenRegularHostFile((host + "/.windows-label").c_str(), 0, &labelStat);
  if (labelFd >= 0) {
    if (FILE* f = fdopen(labelFd, "r")) {
      char line[256];
      if (fgets(line, sizeof line, f)) label = line;
      fclose(f);
    } else {
      // fdopen takes over the descriptor only when it succeeds; otherwise it must be closed here.
      close(labelFd);
    }
    while (!label.empty() && (label.back() == '\n' || label.back() == '\r')) label.pop_back();
    // Converted before PutName, so that the size check counts code-page bytes.
    label = Utf8ToAnsi(label);
  }
  // Also the answer when the mount is not found or its type is not listed below.
  std::string system = "NTFS";
  Mount mount;
  if (MountOf(host, &mount)) {
    if (OneOf(mount.type, {"vfat", "msdos", "fat"})) {
      // FAT16 ends at 65524 clusters, so 65525 is the first count named FAT32.
      system = vfs.f_blocks > 65524 ? "FAT32" : "FAT";
    } else if (mount.type == "iso9660") {
      system = "CDFS";
    } else if (mount.type == "udf") {
      system = "UDF";
    }
  }
  // The label is copied first, so it may already be in the caller's buffer when the file system
  // name does not fit; the numeric results are written after both succeed.
  if (!PutName(label, volumeName, volumeNameSize) ||
      !PutName(system, fileSystemName, fileSystemNameSize)) {
    SetLastError(ERROR_BAD_LENGTH);
    return FALSE;
  }
  // The letter fills the top byte: 'C' (0x43) gives 0x43000000, the same on every call.
  if (serialNumber) *serialNumber = static_cast<DWORD>(static_cast<unsigned char>(letter)) << 24;
  if (maximumComponentLength) *maximumComponentLength = 255;
  if (fileSystemFlags) *fileSystemFlags = FILE_CASE_PRESERVED_NAMES | FILE_PERSISTENT_ACLS;
  return TRUE;
}
