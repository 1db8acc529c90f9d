// The host's file seam and its path texts: names walked by characters (a double-byte
// character of code page 932 whose second byte is that of '\' is no separator), and the
// file calls the tool opens, lists, renames and measures with.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "host/lib/host_files.h"
#include "host/lib/path_text.h"
#include "tests/support/test_files.h"

namespace {

// Code page 932: 表 95 5C, ソ 83 5C, 能 94 5C, ポ 83 7C, ヂ 83 61.
const std::string kHyou = "\x95\x5c";
const std::string kSo = "\x83\x5c";
const std::string kNou = "\x94\x5c";
const std::string kPo = "\x83\x7c";
const std::string kDi = "\x83\x61";

TEST(HostPathText, SlashSeparatedNamesWithTrailBytes) {
  // '/' separates on both builds and is never the second byte of a character.
  struct Case {
    std::string path;
    size_t last;          // LastPathSeparator
    bool endsInSeparator;
    std::string trimmed;  // WithoutTrailingPathSeparators
    std::string folder;   // FolderOfPath
  };
  const std::vector<Case> cases = {
      {"a/" + kHyou, 1, false, "a/" + kHyou, "a/"},
      {"a/" + kSo + kNou + "/", 6, true, "a/" + kSo + kNou, "a/" + kSo + kNou + "/"},
      {"/x/" + kPo + kDi + "//", 8, true, "/x/" + kPo + kDi, "/x/" + kPo + kDi + "//"},
      {kHyou, std::string::npos, false, kHyou, ""},
      {"///", 2, true, "", "///"},
      {"", std::string::npos, false, "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LastPathSeparator(c.path), c.last) << c.path;
    EXPECT_EQ(EndsInPathSeparator(c.path), c.endsInSeparator) << c.path;
    EXPECT_EQ(WithoutTrailingPathSeparators(c.path), c.trimmed) << c.path;
    EXPECT_EQ(FolderOfPath(c.path), c.folder) << c.path;
  }
}

TEST(HostPathText, BackslashesAndTheTrailByteOfABackslash) {
  // Where '\' separates (Windows) only the real ones count; elsewhere a backslash is part
  // of a name, and so is every trail byte.
  const bool backslash = IsPathSeparator('\\');
  const std::string program = "C:\\" + kNou + "\\" + kHyou + "\xbe\x8e.exe";
  EXPECT_EQ(FolderOfPath(program), backslash ? "C:\\" + kNou + "\\" : "");
  const std::string folder = "Q:\\cap\\" + kHyou;
  EXPECT_EQ(WithoutTrailingPathSeparators(folder), folder);
  EXPECT_FALSE(EndsInPathSeparator(folder));
  EXPECT_EQ(WithoutTrailingPathSeparators(folder + "\\\\"), backslash ? folder : folder + "\\\\");
  EXPECT_EQ(LastPathSeparator("x\\" + kSo), backslash ? 1u : std::string::npos);
  // On Windows PathHoldsCharacter finds the character, never a trail byte that looks like
  // it; elsewhere a name is bytes.
  EXPECT_EQ(PathHoldsCharacter("Q:/" + kSo + kHyou, '\\'), !backslash);
  EXPECT_EQ(PathHoldsCharacter(kPo, '|'), !backslash);
  EXPECT_TRUE(PathHoldsCharacter("a\\b", '\\'));
}

TEST(HostFiles, KindsSizesAndReadsAtAnOffset) {
  const std::string dir = MakeTempDir("host-files");
  const std::string file = JoinPath(dir, "data.bin");
  std::string bytes;
  for (int i = 0; i < 3000; ++i) bytes += static_cast<char>(i * 7);
  WriteFileBytes(file, bytes);

  EXPECT_EQ(KindOfFile(file, true), FileKind::kFile);
  EXPECT_EQ(KindOfFile(dir, true), FileKind::kFolder);
  EXPECT_EQ(KindOfFile(JoinPath(dir, "none"), true), FileKind::kMissing);
  EXPECT_EQ(KindOfFile(JoinPath(JoinPath(dir, "none"), "deeper"), false), FileKind::kMissing);
  uint64_t size = 0;
  std::string why;
  ASSERT_TRUE(SizeOfFile(file, &size, &why)) << why;
  EXPECT_EQ(size, bytes.size());
  EXPECT_FALSE(SizeOfFile(JoinPath(dir, "none"), &size, &why));
  EXPECT_FALSE(why.empty());

  ReadableFile in;
  ASSERT_TRUE(in.Open(file));
  ASSERT_TRUE(in.Seek(2990));
  char part[32];
  size_t got = 0;
  ASSERT_TRUE(in.Read(part, sizeof part, &got));
  EXPECT_EQ(std::string(part, got), bytes.substr(2990)) << "a short read at the end";
  ASSERT_TRUE(in.Read(part, sizeof part, &got));
  EXPECT_EQ(got, 0u);
  in.Close();
  EXPECT_FALSE(in.Open(JoinPath(dir, "none")));
  RemovePath(dir);
}

TEST(HostFiles, FoldersListedRenamedAndRemovedWhole) {
  const std::string dir = MakeTempDir("host-folders");
  std::vector<std::string> names;
  std::string why;
  ASSERT_TRUE(ListFolder(dir, &names, &why)) << why;
  EXPECT_TRUE(names.empty()) << "no . or ..";

  const std::string inner = JoinPath(dir, "inner");
  ASSERT_TRUE(MakeFolder(inner));
  EXPECT_FALSE(MakeFolder(inner)) << "there is one already";
  ASSERT_TRUE(MakeFolder(JoinPath(inner, "deeper")));
  WriteFileBytes(JoinPath(JoinPath(inner, "deeper"), "f.txt"), "x");
  WriteFileBytes(JoinPath(dir, "a.txt"), "new");
  WriteFileBytes(JoinPath(dir, "b.txt"), "old");
  ASSERT_TRUE(ListFolder(dir, &names, &why)) << why;
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"a.txt", "b.txt", "inner"}));

  // A rename replaces the file at the new name.
  ASSERT_TRUE(RenameFile(JoinPath(dir, "a.txt"), JoinPath(dir, "b.txt"), &why)) << why;
  EXPECT_EQ(ReadFileBytes(JoinPath(dir, "b.txt")), "new");
  EXPECT_EQ(KindOfFile(JoinPath(dir, "a.txt"), false), FileKind::kMissing);
  EXPECT_FALSE(RenameFile(JoinPath(dir, "a.txt"), JoinPath(dir, "c.txt"), &why));

  EXPECT_FALSE(RemoveFile(inner)) << "a folder that is not empty stays";
  ASSERT_TRUE(RemoveTree(inner));
  EXPECT_EQ(KindOfFile(inner, false), FileKind::kMissing);
  EXPECT_TRUE(RemoveFile(JoinPath(dir, "b.txt")));
  ASSERT_TRUE(ListFolder(dir, &names, &why)) << why;
  EXPECT_TRUE(names.empty());
  EXPECT_FALSE(ListFolder(JoinPath(dir, "none"), &names, &why));
  RemovePath(dir);
}

TEST(HostFiles, AbsolutePathsKeepTheName) {
  const std::string absolute = AbsolutePath("some-name.txt");
  EXPECT_NE(absolute, "some-name.txt");
  EXPECT_EQ(absolute.substr(LastPathSeparator(absolute) + 1), "some-name.txt");
  EXPECT_EQ(AbsolutePath(absolute), absolute);
}

}  // namespace
