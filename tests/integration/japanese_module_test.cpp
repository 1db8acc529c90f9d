// Modules by code-page paths whose second bytes are '\': the same answers on both builds.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tav/platform.h"
#include "tav/win32_path.h"
#include "tests/support/test_files.h"
#include "tests/support/win32_folder.h"

namespace {

#define HYO "\x95\x5C"  // 表
#define SO "\x83\x5C"   // ソ

TEST(JapaneseModules, LoadFromJapaneseFoldersAndNameThemselves) {
  // The log module beside the test program, copied as 表\ソ.dll.
  Win32Folder folder;
  folder.MakeFolder(HYO);
  const std::string module = ReadFileBytes(JoinPath(ProgramFolder(), "PLOVCORE.DLL"));
  ASSERT_FALSE(module.empty());
  folder.Put(HYO "\\" SO ".dll", module);
  for (const std::string& name : {folder.Win32(HYO "\\" SO ".dll"), folder.Win32(HYO "\\" SO)}) {
    HMODULE h = LoadLibraryA(name.c_str());
    ASSERT_NE(h, nullptr) << name;
    char path[MAX_PATH + 1] = {0};
    const DWORD n = GetModuleFileNameA(h, path, sizeof path);
    EXPECT_EQ(n, strlen(path));
    // The answer is the file in the code page, whole: it loads the same module again.
    EXPECT_EQ(win32path::LastComponent(path), SO ".dll") << path;
    HMODULE again = LoadLibraryA(path);
    EXPECT_EQ(again, h) << path;
    if (again) FreeLibrary(again);
    FreeLibrary(h);
  }
}

}  // namespace
