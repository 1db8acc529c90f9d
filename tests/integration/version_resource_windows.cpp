// The plug-in's version resource as the system's own reader sees it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/lib/module_name.h"
#include "tav/platform.h"
#include "tests/support/test_files.h"

namespace {

std::string StringValue(const std::vector<char>& block, const std::string& name) {
  void* value = nullptr;
  UINT length = 0;
  std::string path = "\\StringFileInfo\\041104b0\\" + name;
  if (!VerQueryValueA(block.data(), path.c_str(), &value, &length) || !value) return "<none>";
  return std::string(static_cast<const char*>(value));
}

TEST(VersionResource, ReadableByGetFileVersionInfo) {
  std::string file = JoinPath(ProgramFolder(), TAVILON_MODULE_FILE);
  DWORD handle = 0;
  DWORD size = GetFileVersionInfoSizeA(file.c_str(), &handle);
  ASSERT_GT(size, 0u) << "error " << GetLastError();
  std::vector<char> block(size);
  ASSERT_TRUE(GetFileVersionInfoA(file.c_str(), 0, size, block.data()));

  // The path "\\" selects the fixed binary part; fixed points into block and is valid only while
  // block lives.
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValueA(block.data(), "\\", reinterpret_cast<void**>(&fixed), &length));
  ASSERT_NE(fixed, nullptr);
  // Each DWORD packs two 16-bit numbers, the higher one first: 0x00030000 is 3 and 0, 0x0000001F
  // is 0 and 31, so together they must agree with the text "3, 0, 0, 31" below.
  EXPECT_EQ(fixed->dwFileVersionMS, 0x00030000u);
  EXPECT_EQ(fixed->dwFileVersionLS, 0x0000001Fu);
  EXPECT_EQ(fixed->dwProductVersionMS, 0x00030000u);
  EXPECT_EQ(fixed->dwProductVersionLS, 0x0000001Fu);

  EXPECT_EQ(StringValue(block, "FileVersion"), "3, 0, 0, 31");
  EXPECT_EQ(StringValue(block, "ProductVersion"), "3, 0, 0, 31");
  EXPECT_EQ(StringValue(block, "InternalName"), "TAVILON");
  EXPECT_EQ(StringValue(block, "OriginalFilename"), "TAVILON.DLL");
  EXPECT_EQ(StringValue(block, "FileDescription"), "TAVILON DLL");
  EXPECT_EQ(StringValue(block, "PrivateBuild"), "31");
}

}  // namespace
