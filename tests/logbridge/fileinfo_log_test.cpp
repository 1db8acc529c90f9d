// The log lines of the file services and the driver report, as the host's core module
// receives them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "drivers/driver_info.h"
#include "fileinfo/file_header.h"
#include "fileinfo/version_info.h"
#include "items/info_item.h"
#include "tests/support/exe_builder.h"
#include "tests/support/log_record.h"
#include "tests/support/test_files.h"
#include "tests/support/windows_tree.h"

namespace {

// Members are constructed in the order declared and destroyed in reverse, so the core module is in
// place before the log record starts and stays until the record is gone.
class FileInfoLog : public ::testing::Test {
 protected:
  PlacedCoreModule module_;
  LogRecord log_{"fileinfo-log"};
};

// The DOS header's offset to the new header is 0xFFFFFFF0, which is -16 when read as signed and
// far beyond the end of this small file when read as unsigned. All three readers must refuse it.
TEST_F(FileInfoLog, UnreachableNewHeaderIsLoggedWithThePath) {
  const std::string bytes = DosHeader(0xFFFFFFF0u);
  const std::string path = TempPath("negative-lfanew") + ".exe";
  WriteFileBytes(path, bytes);
  EXPECT_EQ(GetExecutableKind(path.c_str()), -1);
  uint32_t stamp = 0;
  EXPECT_EQ(GetLinkTimeStamp(path.c_str(), &stamp), 0);
  // One block cut into eleven destinations of 4 bytes: text i starts at 4 * i, so the last one
  // covers bytes 40 to 43.
  std::vector<char> texts(11 * 4);
  FileInformation info;
  for (int i = 0; i < 11; ++i) info.texts[i] = TextDestination{&texts[4 * i], 4};
  EXPECT_EQ(GetFileInformation(path.c_str(), &info), -1);
  EXPECT_GT(info.size, 0u) << "fields read before the header stay";
  const std::string line = "  File " + path + " is invalid file";
  // One line from each of the three calls above, all with the same wording.
  EXPECT_EQ(log_.Lines(), std::vector<std::string>({line, line, line}));
  RemovePath(path);
}

// The list is logged once as given, then each name gives a pair of lines: the path and the
// outcome. The file found is logged with its drivers folder, the missing one with its path
// directly under system32.
TEST_F(FileInfoLog, DriverReportLogsEachListAndFile) {
  FixtureWindowsTree tree;
  const std::string found = tree.Put("system32\\drivers\\logged.sys", "x");
  CInfoItem root;
  GetDriverInfo(&root, "logged.sys, gone.sys", 1);
  const std::string gone = tree.windows() + "\\system32\\gone.sys";
  EXPECT_EQ(log_.Lines(), std::vector<std::string>({"GetDriverInfo logged.sys, gone.sys",
                                                    "GetDriverInfoCore " + found, "Found!",
                                                    "GetDriverInfoCore " + gone,
                                                    "Not Found!"}));
}

}  // namespace
