// The drive and volume calls on drive C: (the system's own under Wine, a mapped folder
// elsewhere): the same answers on both builds.
#include <gtest/gtest.h>

#include <string>

#include "tav/platform.h"
#include "tests/support/drive_c.h"

namespace {

// Asks about one drive through several calls and holds the answers against each other instead of
// against fixed sizes, since the real figures differ from machine to machine.
TEST(DiskCalls, FiguresOfAFolderAgreeBetweenTheQueries) {
  DriveCFolder folder("tavdisk");
  ASSERT_TRUE(folder.ok());
  // Both the root and a folder are asked with and without the closing backslash, and once in small
  // letters; the figures must come for each spelling.
  for (const char* path : {"C:\\", "C:", "c:\\tavdisk\\", "C:\\tavdisk"}) {
    DWORD sectors = 0, bytes = 0, freeClusters = 0, totalClusters = 0;
    ASSERT_TRUE(GetDiskFreeSpaceA(path, &sectors, &bytes, &freeClusters, &totalClusters))
        << path << " error " << GetLastError();
    EXPECT_EQ(bytes, 512u) << path;
    EXPECT_GT(sectors, 0u) << path;
    EXPECT_LE(freeClusters, totalClusters) << path;
    ULARGE_INTEGER available, total, totalFree;
    ASSERT_TRUE(GetDiskFreeSpaceExA(path, &available, &total, &totalFree)) << path;
    // Widened before the multiplication, so the byte counts below are worked out in 64 bits.
    const uint64_t cluster = uint64_t{sectors} * bytes;
    // The cluster count is a DWORD, so it can match the byte total only if the true count fits in
    // 32 bits. With 4096-byte clusters that holds for totals just under 16 TiB; beyond that the
    // comparison is left out.
    if (total.QuadPart / cluster <= 0xFFFFFFFFull) {
      EXPECT_EQ(uint64_t{totalClusters} * cluster, total.QuadPart) << path;
    }
    EXPECT_LE(available.QuadPart, total.QuadPart) << path;
    EXPECT_EQ(GetDriveTypeA(path), static_cast<UINT>(DRIVE_FIXED)) << path;
  }
}

TEST(DiskCalls, MissingDrivesFoldersAndRoots) {
  DriveCFolder folder("tavdisk");
  ASSERT_TRUE(folder.ok());
  struct Case {
    const char* path;
    DWORD spaceError;   // 0: the figures come
    UINT type;
    DWORD volumeError;  // 0: the volume answers
  };
  const Case cases[] = {
      {"C:\\", 0, DRIVE_FIXED, 0},
      {"C:", 0, DRIVE_FIXED, 0},
      {"c:\\", 0, DRIVE_FIXED, 0},
      {"C:\\tavdisk\\", 0, DRIVE_FIXED, ERROR_DIR_NOT_ROOT},
      {"C:\\tavdisk", 0, DRIVE_FIXED, ERROR_INVALID_NAME},
      {"C:\\tavdisk\\missing\\", ERROR_FILE_NOT_FOUND, DRIVE_NO_ROOT_DIR, ERROR_DIR_NOT_ROOT},
      {"Q:\\", ERROR_PATH_NOT_FOUND, DRIVE_NO_ROOT_DIR, ERROR_PATH_NOT_FOUND},
      {"", ERROR_PATH_NOT_FOUND, DRIVE_NO_ROOT_DIR, ERROR_PATH_NOT_FOUND},
      {"\\\\server\\share\\", ERROR_PATH_NOT_FOUND, DRIVE_NO_ROOT_DIR, ERROR_DIR_NOT_ROOT},
  };
  for (const Case& c : cases) {
    DWORD a = 9, b = 9, f = 9, t = 9;
    // Cleared so that a code left by the previous row can't pass for this call's answer.
    SetLastError(0);
    const BOOL space = GetDiskFreeSpaceA(c.path, &a, &b, &f, &t);
    EXPECT_EQ(space != 0, c.spaceError == 0) << c.path;
    if (!space) {
      EXPECT_EQ(GetLastError(), c.spaceError) << c.path;
    }
    EXPECT_EQ(GetDriveTypeA(c.path), c.type) << c.path;
    char volume[256] = "?";
    char system[16] = "?";
    DWORD serial = 0, longest = 0, flags = 0;
    SetLastError(0);
    const BOOL info = GetVolumeInformationA(c.path, volume, sizeof volume, &serial, &longest,
                                            &flags, system, sizeof system);
    EXPECT_EQ(info != 0, c.volumeError == 0) << c.path;
    if (!info) {
      EXPECT_EQ(GetLastError(), c.volumeError) << c.path;
      // After a failure there are no volume details to compare.
      continue;
    }
    EXPECT_STREQ(system, "NTFS") << c.path;
    EXPECT_STREQ(volume, "") << c.path;
    EXPECT_EQ(serial, 0x43000000u) << c.path;
    EXPECT_EQ(longest, 255u) << c.path;
  }
}

}  // namespace
