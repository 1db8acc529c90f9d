// The driver report over a fixture Windows folder: both list modes and their edge cases.
#include <gtest/gtest.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "drivers/driver_info.h"
#include "items/info_item.h"
#include "items/labels.h"
#include "tests/support/exe_builder.h"
#include "tests/support/file_times.h"
#include "tests/support/item_rows.h"
#include "tests/support/test_files.h"
#include "tests/support/windows_tree.h"

namespace {

// The attribute word expected on an item whose file could not be opened; found files and * entries
// carry 0.
const uint32_t kMissing = 0x20;

std::string Missing() { return LabelText(kLabelNotFound); }

// Each test gets its own Windows folder to fill and passes GetDriverInfo a driver list; the
// expected item names are built from W(), the folder's Win32 path.
class DriverInfo : public ::testing::Test {
 protected:
  FixtureWindowsTree tree_;
  const std::string& W() const { return tree_.windows(); }
};

TEST_F(DriverInfo, AnEmptyListGivesTheNoListItem) {
  // Both modes must treat the empty list alike: one item that says so, with no value and no
  // children.
  for (int mode : {kDriverFolderMode, kDriverImagePathMode}) {
    CInfoItem root;
    GetDriverInfo(&root, "", mode);
    EXPECT_EQ(Items(root), std::vector<Item>({Item{LabelText(kLabelNoDriverList), "", 0}}));
  }
}

TEST_F(DriverInfo, FolderModeSearchOrderAndStarEntries) {
  tree_.Put("system\\both.vxd", "s");
  tree_.Put("system32\\drivers\\both.vxd", "d");
  tree_.Put("system32\\drivers\\only.vxd", "d");
  tree_.Put("system32\\plain.sys", "p");
  tree_.Put("system\\sub.drv", "x");
  CInfoItem root;
  // Blanks around an entry and a leading backslash are dropped. both.vxd lies in two folders and
  // the one in system wins over system32\drivers. A name found nowhere is reported under system32,
  // and an entry with a folder in it is taken from the Windows folder.
  GetDriverInfo(&root, " both.vxd ,\\only.vxd,plain.sys, none.vxd, *b ,system\\sub.drv", 1);
  EXPECT_EQ(ChildNames(root), std::vector<std::string>({
                             W() + "\\system\\both.vxd",
                             W() + "\\system32\\drivers\\only.vxd",
                             W() + "\\system32\\plain.sys",
                             W() + "\\system32\\none.vxd",
                             "*b",
                             W() + "\\system\\sub.drv",
                         }));
  auto it = root.children().begin();
  for (int i = 0; i < 3; ++i, ++it) {
    EXPECT_EQ((*it)->attributes(), 0u) << "a found file keeps attribute word 0";
    // Last write time and size at the least, even though these files hold a single letter and are
    // no executables.
    EXPECT_GE((*it)->child_count(), 2u);
  }
  // The iterator now stands on none.vxd, the fourth entry: the value says it is missing and there
  // are no file details below it.
  EXPECT_EQ((*it)->value(), Missing());
  EXPECT_EQ((*it)->attributes(), kMissing);
  EXPECT_EQ((*it)->child_count(), 0u);
  ++it;
  EXPECT_EQ((*it)->value(), "");
  EXPECT_EQ((*it)->attributes(), 0u);
  EXPECT_EQ((*it)->child_count(), 0u) << "a * entry is reported unchanged, untested";
}

TEST_F(DriverInfo, FolderModeAbsolutePathsAndShortEntries) {
  // The first two characters are the drive, such as "C:". The path is therefore absolute and must
  // be reported as written, without the Windows folder in front.
  const std::string absent = tree_.windows().substr(0, 2) + "\\no\\such\\driver.sys";
  CInfoItem root;
  // Split at the commas this gives the absent path, "ab", an empty entry, a blank one, "x" and an
  // empty one at the end. The empty and blank entries vanish, which leaves three items.
  GetDriverInfo(&root, absent + ",ab,,  ,x,", 1);
  // An empty entry names nothing; an entry of one or two characters forms no path of its
  // own and reports the Windows folder, which cannot be opened as a file.
  EXPECT_EQ(Items(root), std::vector<Item>({Item{absent, Missing(), kMissing},
                                            Item{W(), Missing(), kMissing},
                                            Item{W(), Missing(), kMissing}}));
}

TEST_F(DriverInfo, TheListIsWalkedByCharacters) {
  // A comma right after a lead byte is that character's second byte, so it separates
  // nothing; the commas after it still do.
  CInfoItem root;
  // 0x81 is a lead byte in code page 932, so "a\x81,b.vxd" stays one entry. A split by bytes would
  // make two of it. The last entry is a single character and so reports the Windows folder.
  GetDriverInfo(&root, "none.vxd,a\x81,b.vxd, c", 1);
  EXPECT_EQ(Items(root), std::vector<Item>({
                             Item{W() + "\\system32\\none.vxd", Missing(), kMissing},
                             Item{W() + "\\system32\\a\x81,b.vxd", Missing(), kMissing},
                             Item{W(), Missing(), kMissing},
                         }));
}

TEST_F(DriverInfo, ImagePathModeCutsSysSystemRootAndReportsOnce) {
  tree_.Put("system32\\drivers\\x.sys", "x");
  tree_.Put("system32\\dual.sys", "a");
  tree_.Put("system32\\dual.dll", "b");
  tree_.Put("system32\\drivers\\viadrv.drv", "c");
  CInfoItem root;
  // The item keeps the spelling of the entry that named the file first, so System32\DRIVERS stays
  // in mixed case while the later spellings add nothing. A name without an extension is tried with
  // several, and each file found gets its own item: "dual" gives a .sys and a .dll. Unlike in
  // folder mode, a missing driver leaves no item.
  GetDriverInfo(&root,
                "\\SystemRoot\\System32\\DRIVERS\\x.sys, \\SystemRoot\\System32\\DRIVERS\\X.SYS,"
                "dual, viadrv, nothing.sys, system32\\drivers\\x.SYS",
                0);
  EXPECT_EQ(ChildNames(root), std::vector<std::string>({
                             W() + "\\System32\\DRIVERS\\x.sys",
                             W() + "\\system32\\dual.sys",
                             W() + "\\system32\\dual.dll",
                             W() + "\\system32\\drivers\\viadrv.drv",
                         }))
      << "x.sys once though named three times (case aside), both dual files, nothing "
         "for a missing one";
  for (const CInfoItem* c : root.children()) EXPECT_EQ(c->attributes(), 0u);
}

TEST_F(DriverInfo, ImagePathModeOneCharacterEntriesSearchTheWindowsFolder) {
  tree_.Put("q.sys", "q");
  tree_.Put("drivers\\r.dll", "r");
  // A file whose name runs on from the Windows folder's own name (C:\Windowss.sys)
  // must not be taken for the entry.
  const std::string folder = W().substr(W().rfind('\\') + 1);
  // Goes one level up, beside the Windows folder. Joining the folder and the entry "s" without a
  // backslash would hit exactly this file, so the list below must have no third item.
  tree_.Put("..\\" + folder + "s.sys", "s");
  CInfoItem root;
  GetDriverInfo(&root, "q, r, s", 0);
  // "q" is found in the Windows folder itself and "r" in its drivers subfolder, each with the
  // extension the search added.
  EXPECT_EQ(ChildNames(root),
            std::vector<std::string>({W() + "\\q.sys", W() + "\\drivers\\r.dll"}));
}

TEST_F(DriverInfo, ImagePathModeEnvironmentAndOverlongExpansions) {
  tree_.Put("system32\\drivers\\envdrv.sys", "e");
  SetEnv("TAV_DRIVER_DIR", "system32");
  // 300 characters can't fit the 261-byte buffer, so this entry must disappear without harming the
  // one before it.
  SetEnv("TAV_LONG_NAME", std::string(300, 'a'));
  CInfoItem root;
  // The first entry expands to system32\drivers\envdrv and is then found with .sys added.
  GetDriverInfo(&root, "%TAV_DRIVER_DIR%\\drivers\\envdrv, %TAV_LONG_NAME%", 0);
  // Removed before the check, so the variables don't reach later tests in the same process.
  UnsetEnv("TAV_DRIVER_DIR");
  UnsetEnv("TAV_LONG_NAME");
  EXPECT_EQ(ChildNames(root), std::vector<std::string>({W() + "\\system32\\drivers\\envdrv.sys"}))
      << "an expansion longer than its 261-byte buffer is left out";
}

TEST_F(DriverInfo, FileItemChildrenInOrder) {
  VersionBlockFields layout;
  // Four 16-bit numbers, two in each value: 0x0005 and 0x0000 here, then 0x0893 = 2195 and 0x0654
  // = 1620. The rows below show them as 5.0.2195.1620. The FileVersion text is written 5.00 on
  // purpose, so that the two sources can be told apart.
  layout.fileMS = 0x00050000;
  layout.fileLS = 0x08930654;
  // The key is the language and the code page in hex: 0409 is 1033 and 04b0 is 1200, the numbers
  // in the language row below.
  layout.tables.push_back({"040904b0",
                         {{"Comments", "a comment"},
                          {"CompanyName", "Veltran"},
                          {"FileDescription", "Sample driver"},
                          {"FileVersion", "5.00.2195.1620"},
                          {"LegalCopyright", "(c) Veltran"},
                          {"ProductName", "Kelvoran"}}});
  PeLayout pe;
  // Shown as the same eight hex digits in the Link Date row, not turned into a date.
  pe.timeStamp = 0x3B7D8410;
  pe.versions = {{0x0409, BuildVersionBlock(layout)}};
  const std::string bytes = BuildPe(pe);
  const std::string path = tree_.Put("system32\\drivers\\full.sys", bytes);
  // An executable with a link date but no version data, followed by a file that is no executable
  // at all. They show where the list of children stops in each case.
  const std::string bare = tree_.Put("system32\\drivers\\bare.sys", BuildPe(PeLayout()));
  const std::string text = tree_.Put("system32\\drivers\\text.sys", "not an executable");

  CInfoItem root;
  GetDriverInfo(&root, "full.sys, bare.sys, text.sys", 1);
  ASSERT_EQ(root.child_count(), 3u);
  auto it = root.children().begin();
  const CInfoItem* full = *it++;
  EXPECT_EQ(full->name(), path);
  std::vector<Item> rows = Items(*full);
  ASSERT_EQ(rows.size(), 11u);
  EXPECT_EQ(std::get<0>(rows[0]), LabelText(kLabelLastWrite));
  // The time depends on when the test runs, so only its length is checked. The row is then taken
  // out, which lets the other ten be compared exactly and in order.
  EXPECT_EQ(std::get<1>(rows[0]).size(), 19u) << std::get<1>(rows[0]);
  rows.erase(rows.begin());
  EXPECT_EQ(rows, std::vector<Item>({
                      Item{LabelText(kLabelSize), std::to_string(bytes.size()) + " Byte(s)", 0},
                      Item{"Link Date", "3B7D8410", 0},
                      Item{LabelText(kLabelFileVersion), "5.0.2195.1620", 0},
                      Item{LabelText(kLabelLanguage), "English(1033-1200)", 0},
                      Item{LabelText(kLabelVersion), "5.0.2195.1620", 0},
                      Item{LabelText(kLabelCompany), "Veltran", 0},
                      Item{"Copyright", "(c) Veltran", 0},
                      Item{LabelText(kLabelProduct), "Kelvoran", 0},
                      Item{LabelText(kLabelComments), "a comment", 0},
                      Item{LabelText(kLabelDescription), "Sample driver", 0},
                  }));
  const CInfoItem* noVersion = *it++;
  std::vector<std::string> names = ChildNames(*noVersion);
  // The link date comes from the executable's header, so it is there without version data.
  EXPECT_EQ(names, std::vector<std::string>({LabelText(kLabelLastWrite), LabelText(kLabelSize),
                                             "Link Date"}));
  const CInfoItem* plain = *it++;
  EXPECT_EQ(ChildNames(*plain),
            std::vector<std::string>({LabelText(kLabelLastWrite), LabelText(kLabelSize)}));
}

TEST_F(DriverInfo, LanguageNameInTheTreesCodePage) {
  VersionBlockFields layout;
  layout.tables.push_back({"080404b0", {{"CompanyName", "x"}}});
  // Two 16-bit values with the low byte first: 0x0804 = 2052 and 0x04B0 = 1200, the numbers at the
  // end of the language text.
  layout.translation = {0x04, 0x08, 0xB0, 0x04};
  PeLayout pe;
  pe.versions = {{0x0804, BuildVersionBlock(layout)}};
  tree_.Put("system32\\drivers\\zh.sys", BuildPe(pe));
  CInfoItem root;
  GetDriverInfo(&root, "zh.sys", 1);
  ASSERT_EQ(root.child_count(), 1u);
  // Picked out by its label, since the order of the rows is checked in another test.
  std::string language;
  for (const CInfoItem* c : root.first_child()->children())
    if (c->name() == LabelText(kLabelLanguage)) language = c->value();
  // 中文 in code page 932 (the tree's), not in the language's own 936 (d6d0cec4).
  EXPECT_EQ(language.substr(0, 4), "\x92\x86\x95\xb6") << language;
  // The numbers with their brackets take up the last 11 characters.
  EXPECT_EQ(language.substr(language.size() - 11), "(2052-1200)");
}

TEST_F(DriverInfo, DatesAndSizesAsTheyAre) {
  tree_.Put("system32\\drivers\\old.sys", "o");
  tree_.Put("system32\\drivers\\big.sys", "");
  const std::string big = tree_.Host("system32\\drivers\\big.sys");
  // A file from 1970 has no MS-DOS date: no date child rather than a wrong one.
  ASSERT_TRUE(SetLastWriteSeconds(tree_.Host("system32\\drivers\\old.sys"), 3600));
  std::error_code ec;
  // 3 GiB is above 2^31, so a signed 32-bit size would print as -1073741824. Growing the file this
  // way writes no data where the file system supports sparse files; elsewhere the test may be
  // skipped.
  std::filesystem::resize_file(big, 3221225472ULL, ec);
  if (ec) GTEST_SKIP() << "cannot make a sparse 3 GiB file here: " << ec.message();
  CInfoItem root;
  GetDriverInfo(&root, "old.sys,big.sys", 1);
  ASSERT_EQ(root.child_count(), 2u);
  EXPECT_EQ(ChildNames(*root.first_child()), std::vector<std::string>({LabelText(kLabelSize)}));
  const CInfoItem* b = root.children().back();
  // Last write time and size only, because the file holds nothing but zeros and has no executable
  // header.
  ASSERT_EQ(b->child_count(), 2u);
  EXPECT_EQ(b->children().back()->value(), "3221225472 Byte(s)")
      << "sizes from 2 GiB up are shown unsigned";
  // Shrunk again so that the 3 GiB don't stay around until the tree is removed.
  std::filesystem::resize_file(big, 0, ec);
}

TEST_F(DriverInfo, CoreReportsOneFileAndTheForwarderCopies) {
  const std::string path = tree_.Put("system32\\drivers\\one.sys", "1");
  CInfoItem root;
  // The core takes a full path and reports it without a list or a search. The forwarder gets a
  // path that doesn't exist, and its item must land after the first under the same root.
  GetDriverInfoCore(&root, path);
  GetDriverFileInfo(&root, path + "x");
  EXPECT_EQ(ChildNames(root), std::vector<std::string>({path, path + "x"}));
  EXPECT_EQ(root.children().back()->attributes(), kMissing);
}

}  // namespace
