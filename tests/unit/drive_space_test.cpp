// The drive size query: its paths over a system whose answers the test chooses, and the
// real calls on drive C: of each build.
#include <gtest/gtest.h>

#include <string>

#include "storage/drive_space.h"
#include "tests/support/drive_c.h"

namespace {

// The answers of one system.
struct Answers {
  // The defaults describe a system where each call succeeds and none of the 9x checks does.
  // Clusters are 8 * 512 = 4096 bytes, so 4000 of them make 15.625 MB and the 1000 free ones
  // 3.90625 MB. A test changes just the fields its case needs.
  bool basicOk = true;
  DWORD sectors = 8, bytes = 512, freeClusters = 1000, totalClusters = 4000;
  bool me = false, win98 = false, win95 = false;
  bool kernel = true, extendedThere = true, extendedOk = true;
  uint64_t available = 0, total = 0;
  UINT type = DRIVE_FIXED;
  bool volumeOk = true;
  std::string fileSystem = "FAT32";
};

// FakeExtended is a plain function with no context argument, so it reaches the chosen answers
// through this pointer. The FakeSystem constructor sets it, and it refers to the local copy in
// Query, valid only while that call runs.
Answers* g_answers = nullptr;
// Modules loaded and not yet released: LoadKernel adds one on success, ReleaseKernel takes one
// away, and Query expects zero at the end.
int g_loaded = 0;

// Handed to the query as a function pointer by FindExtendedQuery. It writes the two sizes only on
// success, so after a failure any figures come from the query itself.
BOOL WINAPI FakeExtended(LPCSTR, PULARGE_INTEGER available, PULARGE_INTEGER total,
                         PULARGE_INTEGER totalFree) {
  if (totalFree) return FALSE;  // the query never asks for it
  if (!g_answers->extendedOk) return FALSE;
  available->QuadPart = g_answers->available;
  total->QuadPart = g_answers->total;
  return TRUE;
}

// Answers each question from the Answers object it refers to and ignores the path it is given.
// Differences between root spellings in the tests therefore come from the query's own handling of
// the path.
class FakeSystem : public DriveSystem {
 public:
  explicit FakeSystem(Answers& a) : a_(a) { g_answers = &a; }
  BOOL DiskFreeSpace(const char*, DWORD* s, DWORD* b, DWORD* f, DWORD* t) override {
    // The outputs stay untouched on failure, so the zeros the tests expect must be written by the
    // query.
    if (!a_.basicOk) return FALSE;
    *s = a_.sectors;
    *b = a_.bytes;
    *f = a_.freeClusters;
    *t = a_.totalClusters;
    return TRUE;
  }
  int IsWinMe() override { return a_.me; }
  int IsWin98() override { return a_.win98; }
  int IsWin95BuildAbove950() override { return a_.win95; }
  HMODULE LoadKernel() override {
    if (!a_.kernel) return nullptr;
    // Counted only when a module is handed out. Releasing after a failed load would bring the
    // count to -1 and fail the check in Query.
    ++g_loaded;
    // A non-null value is enough for a handle here, because the fake's other methods never look at
    // it.
    return reinterpret_cast<HMODULE>(&a_);
  }
  ExtendedFreeSpaceFunction FindExtendedQuery(HMODULE) override {
    return a_.extendedThere ? &FakeExtended : nullptr;
  }
  void ReleaseKernel(HMODULE) override { --g_loaded; }
  UINT DriveType(const char*) override { return a_.type; }
  BOOL FileSystemName(const char*, char* name, DWORD size) override {
    // The terminator needs room too: "FAT32" takes 6 bytes. A buffer that is too small is refused,
    // not filled with a cut name.
    if (!a_.volumeOk || a_.fileSystem.size() + 1 > size) return FALSE;
    memcpy(name, a_.fileSystem.c_str(), a_.fileSystem.size() + 1);
    return TRUE;
  }

 private:
  Answers& a_;
};

// What one query gave back: its return value, the sizes in megabytes and the cluster size in
// bytes. In the cases below, 1 goes with figures from the extended query and 0 with the basic
// figures or zeros.
struct Figures {
  int answer;
  double total, free;
  int32_t cluster;
};

// Takes the answers by value, so a test can reuse its own object for the next call. The figures
// start at -1, which tells an output the query set to zero from one it never wrote.
Figures Query(Answers a, const char* root = "C:\\") {
  FakeSystem system(a);
  Figures f{-1, -1, -1, -1};
  f.answer = GetDriveSpaceWith(system, root, &f.total, &f.free, &f.cluster);
  EXPECT_EQ(g_loaded, 0) << "the module is released again";
  return f;
}

constexpr double kMB = 1048576.0;

TEST(DriveSpace, BasicFiguresOnNtAndTheirFailures) {
  Figures f = Query(Answers());
  EXPECT_EQ(f.answer, 0);
  EXPECT_EQ(f.cluster, 4096);
  EXPECT_DOUBLE_EQ(f.total, 4096.0 * 4000 / kMB);
  EXPECT_DOUBLE_EQ(f.free, 4096.0 * 1000 / kMB);

  Answers failing;
  failing.basicOk = false;
  // The extended query would succeed here with 1024 MB. The answer 0 for the drive spellings below
  // thus shows that they stop at the basic failure.
  failing.win98 = true;
  failing.total = failing.available = 1u << 30;
  for (const char* root : {"C:\\", "Q:", "c:"}) {
    f = Query(failing, root);
    EXPECT_EQ(f.answer, 0) << root;
    // Outputs left alone would add up to -3.
    EXPECT_EQ(f.total + f.free + f.cluster, 0) << root;
  }
  // Another form of path goes on with zeros to the extended query; short paths are not
  // read past their end.
  for (const char* root : {"\\\\server\\share\\", "C", "", static_cast<const char*>(nullptr)}) {
    f = Query(failing, root);
    EXPECT_EQ(f.answer, 1) << (root ? root : "null");
    EXPECT_DOUBLE_EQ(f.total, 1024) << (root ? root : "null");
    // 1024 MB lies between 512 and 8192, so the rule gives 4096 here.
    EXPECT_EQ(f.cluster, Fat32ClusterSize(1024)) << "the FAT32 rule replaces the zero cluster";
  }
}

TEST(DriveSpace, ExtendedQueryOnThe9xFamily) {
  Answers base;
  // Right on a limit of the FAT32 rule, which gives 8192-byte clusters from this size up. The
  // basic query says 4096, so the cluster size shows whether the rule was applied.
  base.total = 8192ull * 1048576;  // exactly 8192 MB
  base.available = 1000ull * 1048576;
  // One flag at a time, so each of the three systems must lead to the extended query by itself.
  for (int which = 0; which < 3; ++which) {
    Answers a = base;
    (which == 0 ? a.me : which == 1 ? a.win98 : a.win95) = true;
    Figures f = Query(a);
    EXPECT_EQ(f.answer, 1) << which;
    EXPECT_DOUBLE_EQ(f.total, 8192) << which;
    EXPECT_DOUBLE_EQ(f.free, 1000) << which;
    EXPECT_EQ(f.cluster, 8192) << which;
  }
  struct Case {
    const char* what;
    // Lambdas without captures convert to this pointer; each one alters a fresh copy of the base
    // answers.
    void (*change)(Answers&);
    int answer;
    double total;
    int32_t cluster;
  };
  // 15.625 MB, far from the 8192 MB of the extended query, so the total alone tells which of the
  // two answered.
  const double basicTotal = 4096.0 * 4000 / kMB;
  // A RAM disk, a missing function and a missing module leave the basic figures in place, but an
  // extended query that is called and fails gives zeros. In the first row the size is cut to whole
  // bytes, and the expected total is worked out from the same cut value.
  const Case cases[] = {
      {"8191.9 MB", [](Answers& a) { a.total = static_cast<uint64_t>(8191.9 * 1048576); }, 1,
       static_cast<uint64_t>(8191.9 * 1048576) / kMB, 4096},
      {"fat32 in small letters", [](Answers& a) { a.fileSystem = "fat32"; }, 1, 8192, 8192},
      {"NTFS keeps the basic cluster", [](Answers& a) { a.fileSystem = "NTFS"; }, 1, 8192, 4096},
      {"FAT16 keeps the basic cluster", [](Answers& a) { a.fileSystem = "FAT"; }, 1, 8192, 4096},
      {"no volume data", [](Answers& a) { a.volumeOk = false; }, 1, 8192, 4096},
      {"a RAM disk", [](Answers& a) { a.type = DRIVE_RAMDISK; }, 0, basicTotal, 4096},
      {"no extended query", [](Answers& a) { a.extendedThere = false; }, 0, basicTotal, 4096},
      {"no kernel module", [](Answers& a) { a.kernel = false; }, 0, basicTotal, 4096},
      {"a failing extended query", [](Answers& a) { a.extendedOk = false; }, 0, 0, 0},
  };
  for (const Case& c : cases) {
    Answers a = base;
    a.win98 = true;
    c.change(a);
    Figures f = Query(a);
    EXPECT_EQ(f.answer, c.answer) << c.what;
    EXPECT_DOUBLE_EQ(f.total, c.total) << c.what;
    EXPECT_EQ(f.cluster, c.cluster) << c.what;
  }
}

TEST(DriveSpace, Fat32ClusterRule) {
  // The rows come in pairs around each limit, which belongs to the larger cluster: 8191.99 gives
  // 4096 and 8192 gives 8192. From 32768 MB up the size stays at 32768.
  const struct {
    double megabytes;
    int32_t cluster;
  } rows[] = {{0, 512},         {511.99, 512},     {512, 4096},       {8191.99, 4096},
              {8192, 8192},     {16383.9, 8192},   {16384, 16384},    {32767.9, 16384},
              {32768, 32768},   {2e6, 32768}};
  for (const auto& r : rows) EXPECT_EQ(Fat32ClusterSize(r.megabytes), r.cluster) << r.megabytes;
}

TEST(DriveSpace, RealDriveMatchesTheBasicQuery) {
  DriveCFolder folder("tavspace");
  ASSERT_TRUE(folder.ok());
  double total = -1, free = -1;
  int32_t cluster = -1;
  const int answer = GetDriveSpace("C:\\", &total, &free, &cluster);
  DWORD s = 0, b = 0, f = 0, t = 0;
  ASSERT_TRUE(GetDiskFreeSpaceA("C:\\", &s, &b, &f, &t));
  ULARGE_INTEGER available, bytes;
  ASSERT_TRUE(GetDiskFreeSpaceExA("C:\\", &available, &bytes, nullptr));
  // Both builds are NT systems: the basic query answers.
  OSVERSIONINFOA version = {};
  // GetVersionExA reads this size first and fails if it isn't set.
  version.dwOSVersionInfoSize = sizeof version;
  ASSERT_TRUE(GetVersionExA(&version));
  ASSERT_EQ(version.dwPlatformId, static_cast<DWORD>(VER_PLATFORM_WIN32_NT));
  EXPECT_EQ(answer, 0);
  EXPECT_EQ(cluster, static_cast<int32_t>(s * b));
  // Starting from a double keeps the product out of 32-bit arithmetic, which a drive of 4 GiB or
  // more would overflow.
  EXPECT_DOUBLE_EQ(total, double(s) * b * t / kMB);
  // Free space may change between the two queries.
  EXPECT_NEAR(free, double(s) * b * f / kMB, 64);
  // The outputs still hold the figures of drive C:, so the zeros show that a failed query
  // overwrites them.
  EXPECT_EQ(GetDriveSpace("Q:\\", &total, &free, &cluster), 0);
  EXPECT_EQ(total + free + cluster, 0);
}

}  // namespace
