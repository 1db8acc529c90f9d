// The registry-file reader of the POSIX layer: what it refuses and why, with the line, and
// how TAVILON_REGISTRY feeds the store. (That files import as the system imports them is
// checked on both builds in registry_test.cpp.)
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tav/platform.h"
#include "tav/regfile.h"
#include "tests/support/test_files.h"

namespace {

const std::string kHeader = "Windows Registry Editor Version 5.00\r\n";
const std::string kKeyLine = "[HKEY_LOCAL_MACHINE\\SOFTWARE\\RegFileTest]\r\n";

// A short text value of the test key as the store answers it: "no key" without the key,
// "missing" without the value.
std::string ReadTestValue(const char* name) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\RegFileTest", 0, KEY_READ, &key) != 0)
    return "no key";
  char data[16] = {0};
  DWORD size = sizeof data;
  LSTATUS rc = RegQueryValueExA(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(data), &size);
  RegCloseKey(key);
  return rc == ERROR_SUCCESS ? std::string(data) : std::string("missing");
}

std::string ErrorOf(const std::string& text) {
  std::vector<RegFileEntry> entries;
  std::string error;
  EXPECT_FALSE(ParseRegFileText(text, "t.reg", &entries, &error)) << text;
  EXPECT_TRUE(entries.empty());
  return error;
}

TEST(RegFile, ErrorsNameTheFileTheLineAndWhatIsWrong) {
  struct Case {
    std::string text;
    std::string error;
  } cases[] = {
      {"", "t.reg: empty file, not a registry file"},
      {"\r\n\r\nREGEDIT5\r\n", "t.reg:3: not a registry file: expected \"Windows Registry "
                               "Editor Version 5.00\" or \"REGEDIT4\""},
      {kHeader + "\"v\"=\"x\"\r\n", "t.reg:2: value line before the first [KEY] line"},
      {kHeader + "[HKEY_LOCAL_MACHINE\\A\r\n", "t.reg:2: key line without its closing ']'"},
      {kHeader + "[HKEY_LOCAL_MACHINE\\A] x\r\n", "t.reg:2: text after the key name's closing ']'"},
      {kHeader + "[HKEY_NOWHERE\\A]\r\n", "t.reg:2: unknown root key \"HKEY_NOWHERE\""},
      {kHeader + "[HKLM\\A\\\\B]\r\n", "t.reg:2: empty key name in \"HKLM\\A\\\\B\""},
      {kHeader + "[-HKEY_LOCAL_MACHINE]\r\n", "t.reg:2: a root key cannot be deleted"},
      {kHeader + kKeyLine + "v=\"x\"\r\n", "t.reg:3: expected a value name in double quotes or @"},
      {kHeader + kKeyLine + "\"v\" \"x\"\r\n", "t.reg:3: expected '=' after the value name"},
      {kHeader + kKeyLine + "\"v\r\n", "t.reg:3: text without its closing '\"'"},
      {kHeader + kKeyLine + "\"v\"=\"x\r\n", "t.reg:3: text without its closing '\"'"},
      {kHeader + kKeyLine + "\"v\"=\"x\" y\r\n", "t.reg:3: text after the closing '\"' of the value"},
      {kHeader + kKeyLine + "\"v\"=dword:123456789\r\n",
       "t.reg:3: dword data must be 1 to 8 hexadecimal digits"},
      {kHeader + kKeyLine + "\"v\"=dword:\r\n", "t.reg:3: dword data must be 1 to 8 hexadecimal digits"},
      {kHeader + kKeyLine + "\"v\"=hex:0\r\n", "t.reg:3: a byte must be two hexadecimal digits"},
      {kHeader + kKeyLine + "\"v\"=hex:00 01\r\n", "t.reg:3: bytes must be separated by commas"},
      {kHeader + kKeyLine + "\"v\"=hex(x):00\r\n", "t.reg:3: hex(N) needs a type number in hexadecimal"},
      {kHeader + kKeyLine + "\"v\"=hex 00\r\n", "t.reg:3: expected ':' after hex"},
      {kHeader + kKeyLine + "\"v\"=hex:00,\\", "t.reg:3: the byte list goes on past the end of the file"},
      // A byte list over several lines is told by the line it starts on.
      {kHeader + kKeyLine + "\"a\"=hex:00,\\\r\n  01,\\\r\n  zz\r\n",
       "t.reg:3: a byte must be two hexadecimal digits"},
      {kHeader + kKeyLine + "\"v\"=str:x\r\n",
       "t.reg:3: unknown value data (expected \"text\", dword:, hex:, hex(N): or -)"},
      {"\xFF\xFE\x57", "t.reg: UTF-16 text with an odd number of bytes"},
      // A NUL in a name would hide the rest of it: "x" would answer as an empty name.
      {std::string("REGEDIT4\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Veltran\\\0x]\r\n", 52),
       "t.reg:2: a key name cannot hold a NUL character: \"HKEY_LOCAL_MACHINE\\SOFTWARE\\"
       "Veltran\\?x\""},
      {kHeader + kKeyLine + std::string("\"a\0b\"=\"x\"\r\n", 11),
       "t.reg:3: a value name cannot hold a NUL character: \"a?b\""},
      {"\xFE\xFF\x00\x57", "t.reg: UTF-16 big-endian text is not a registry file regedit writes"},
  };
  for (const Case& c : cases) EXPECT_EQ(ErrorOf(c.text), c.error);
}

TEST(RegFile, EntriesInFileOrderWithTheirLines) {
  const std::string text = "REGEDIT4\n"
                           "[HKCU\\A\\B\\]\n"
                           "@=\"d\"\n"
                           "\"n\"=-\n"
                           "\"h\"=hex(b):01,02,03,04,05,06,07,08\n"
                           "[-HKEY_USERS\\X]\n"
                           "\"dropped\"=\"values of a deleted key\"\n"
                           "  ; indented comment\n"
                           "[hkey_local_machine\\K]\n";
  std::vector<RegFileEntry> e;
  std::string error;
  ASSERT_TRUE(ParseRegFileText(text, "t.reg", &e, &error)) << error;
  ASSERT_EQ(e.size(), 6u);
  EXPECT_EQ(e[0].kind, RegFileEntry::kCreateKey);
  EXPECT_EQ(e[0].root, HKEY_CURRENT_USER);
  EXPECT_EQ(e[0].path, (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(e[1].kind, RegFileEntry::kSetValue);
  EXPECT_EQ(e[1].name, "");
  EXPECT_EQ(e[1].data, std::string("d\0", 2));
  EXPECT_EQ(e[1].line, 3);
  EXPECT_EQ(e[2].kind, RegFileEntry::kDeleteValue);
  EXPECT_EQ(e[2].name, "n");
  EXPECT_EQ(e[3].type, static_cast<DWORD>(REG_QWORD));
  EXPECT_EQ(e[3].data, "\x01\x02\x03\x04\x05\x06\x07\x08");
  EXPECT_EQ(e[4].kind, RegFileEntry::kDeleteKey);
  EXPECT_EQ(e[4].root, HKEY_USERS);
  EXPECT_EQ(e[5].root, HKEY_LOCAL_MACHINE);
  EXPECT_EQ(e[5].line, 9);
}

TEST(RegFile, Version5StringTypesInHexAreUtf16AndBecomeCodePage932) {
  // hex(2) of "日本\0" in UTF-16LE; in REGEDIT4 the same bytes stay as they are.
  const std::string list = "e5,65,2c,67,00,00";
  std::vector<RegFileEntry> e;
  std::string error;
  ASSERT_TRUE(ParseRegFileText(kHeader + kKeyLine + "\"x\"=hex(2):" + list + "\r\n", "t.reg",
                               &e, &error))
      << error;
  EXPECT_EQ(e.back().data, std::string("\x93\xFA\x96\x7B\0", 5));
  ASSERT_TRUE(ParseRegFileText("REGEDIT4\r\n" + kKeyLine + "\"x\"=hex(2):" + list + "\r\n",
                               "t.reg", &e, &error));
  EXPECT_EQ(e.back().data, std::string("\xE5\x65\x2C\x67\0\0", 6));
  ASSERT_TRUE(ParseRegFileText(kHeader + kKeyLine + "\"x\"=hex(3):" + list + "\r\n", "t.reg",
                               &e, &error));
  EXPECT_EQ(e.back().data, std::string("\xE5\x65\x2C\x67\0\0", 6)) << "binary stays binary";
}

// UTF-8, with or without its mark, reads like the UTF-16 file regedit writes.
TEST(RegFile, Utf8ReadsAsUtf16Does) {
  const std::string body = "[HKEY_LOCAL_MACHINE\\SOFTWARE\\\xE6\x97\xA5]\r\n"
                           "\"\xE6\x9C\xAC\"=\"\xE8\xAA\x9E \\\"q\\\"\"\r\n"
                           "\"x\"=hex(7):41,00,00,00,00,00\r\n";
  std::string utf16 = "\xFF\xFE";
  const std::u16string wide = u"Windows Registry Editor Version 5.00\r\n"
                              u"[HKEY_LOCAL_MACHINE\\SOFTWARE\\\u65E5]\r\n"
                              u"\"\u672C\"=\"\u8A9E \\\"q\\\"\"\r\n"
                              u"\"x\"=hex(7):41,00,00,00,00,00\r\n";
  for (char16_t c : wide) {
    utf16 += static_cast<char>(c & 0xFF);
    utf16 += static_cast<char>(c >> 8);
  }
  std::vector<RegFileEntry> reference;
  std::string error;
  ASSERT_TRUE(ParseRegFileText(utf16, "utf16.reg", &reference, &error)) << error;
  ASSERT_EQ(reference.size(), 3u);
  EXPECT_EQ(reference[0].path, (std::vector<std::string>{"SOFTWARE", "\x93\xFA"}));
  EXPECT_EQ(reference[1].name, "\x96\x7B");
  EXPECT_EQ(reference[1].data, std::string("\x8C\xEA \"q\"\0", 7));
  EXPECT_EQ(reference[2].data, std::string("A\0\0", 3));
  for (const std::string& mark : {std::string("\xEF\xBB\xBF"), std::string()}) {
    std::vector<RegFileEntry> e;
    ASSERT_TRUE(ParseRegFileText(mark + kHeader + body, "utf8.reg", &e, &error)) << error;
    ASSERT_EQ(e.size(), reference.size());
    for (size_t i = 0; i < e.size(); ++i) {
      EXPECT_EQ(e[i].path, reference[i].path);
      EXPECT_EQ(e[i].name, reference[i].name);
      EXPECT_EQ(e[i].data, reference[i].data);
      EXPECT_EQ(e[i].type, reference[i].type);
    }
  }
}

// The store loads the files that TAVILON_REGISTRY names, in order, at its first use; a
// file with an error is left out whole.
TEST(RegFile, TheVariableFeedsTheStoreAtFirstUse) {
  const std::string first = TempPath("first") + ".reg";
  const std::string second = TempPath("second") + ".reg";
  const std::string broken = TempPath("broken") + ".reg";
  WriteFileBytes(first, kHeader + kKeyLine + "\"a\"=\"1\"\r\n\"b\"=\"1\"\r\n");
  WriteFileBytes(second, kHeader + kKeyLine + "\"b\"=\"2\"\r\n");
  WriteFileBytes(broken, kHeader + kKeyLine + "\"c\"=\"3\"\r\n\"d\"=dword:x\r\n");
  ResetRegistryStore();
  SetEnv("TAVILON_REGISTRY", first + ":" + broken + "::" + second + ":/no/such/file.reg");
  EXPECT_EQ(ReadTestValue("a"), "1");
  EXPECT_EQ(ReadTestValue("b"), "2") << "a later file wins";
  EXPECT_EQ(ReadTestValue("c"), "missing") << "the broken file changes nothing";

  // Read once: a change of the variable is not seen until the store is reset.
  SetEnv("TAVILON_REGISTRY", second);
  ResetRegistryStore();
  EXPECT_EQ(ReadTestValue("a"), "missing");
  UnsetEnv("TAVILON_REGISTRY");
  EXPECT_EQ(ReadTestValue("b"), "2");
  ResetRegistryStore();
  EXPECT_EQ(ReadTestValue("b"), "no key");

  std::string error;
  EXPECT_FALSE(LoadRegFile(broken, &error));
  EXPECT_EQ(error, broken + ":4: dword data must be 1 to 8 hexadecimal digits");
  EXPECT_EQ(ReadTestValue("c"), "no key");
  EXPECT_FALSE(CheckRegFile("/no/such/file.reg", &error));
  EXPECT_EQ(error, "/no/such/file.reg: no such file");
  EXPECT_TRUE(CheckRegFile(first, &error));
  EXPECT_EQ(ReadTestValue("a"), "no key") << "checking loads nothing";
  for (const std::string& f : {first, second, broken}) RemovePath(f);
}

// The host's check of a file is the store's one reading of it: afterwards the store holds
// exactly that file, whatever the variable names, and the file is not read again.
TEST(RegFile, UseOnlyReadsTheFileOnceIntoTheStore) {
  const std::string mine = TempPath("mine") + ".reg";
  const std::string other = TempPath("other") + ".reg";
  WriteFileBytes(mine, kHeader + kKeyLine + "\"a\"=\"mine\"\r\n");
  WriteFileBytes(other, kHeader + kKeyLine + "\"a\"=\"other\"\r\n\"b\"=\"other\"\r\n");
  SetEnv("TAVILON_REGISTRY", other);
  ResetRegistryStore();
  std::string error;
  ASSERT_TRUE(UseOnlyRegFile(mine, &error)) << error;
  RemovePath(mine);  // read once: the store no longer needs it
  EXPECT_EQ(ReadTestValue("a"), "mine");
  EXPECT_EQ(ReadTestValue("b"), "missing") << "the variable's file is not read after it";
  // A file that cannot be used leaves the store empty, not holding the variable's file.
  EXPECT_FALSE(UseOnlyRegFile("/no/such/file.reg", &error));
  EXPECT_EQ(ReadTestValue("a"), "no key");
  UnsetEnv("TAVILON_REGISTRY");
  ResetRegistryStore();
  RemovePath(other);
}

// Inputs that are not regular files are refused before anything is read: a device that
// never ends, a pipe that would block the open, a folder.
TEST(RegFile, OnlyRegularFilesAreRead) {
  std::vector<RegFileEntry> entries;
  std::string error;
  EXPECT_FALSE(ParseRegFile("/dev/zero", &entries, &error));
  EXPECT_EQ(error, "/dev/zero: not a regular file (a device, a pipe or a socket)");
  const std::string dir = MakeTempDir("regdir");
  EXPECT_FALSE(ParseRegFile(dir, &entries, &error));
  EXPECT_EQ(error, dir + ": is a folder, not a file");
  RemovePath(dir);
  const std::string fifo = TempPath("fifo");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_FALSE(ParseRegFile(fifo, &entries, &error));
  EXPECT_EQ(error, fifo + ": not a regular file (a device, a pipe or a socket)");
  RemovePath(fifo);
  // Larger than the limit: a sparse file, so nothing is written.
  const std::string big = TempPath("big") + ".reg";
  WriteFileBytes(big, kHeader);
  ASSERT_EQ(truncate(big.c_str(), static_cast<off_t>(kRegFileLimit) + 1), 0);
  EXPECT_FALSE(ParseRegFile(big, &entries, &error));
  EXPECT_EQ(error, big + ": larger than the registry file limit of 67108864 bytes");
  RemovePath(big);
}

// Many lines of one byte list are joined with every byte kept.
TEST(RegFile, ALongByteListOverManyLinesKeepsEveryByte) {
  std::string text = kHeader + kKeyLine + "\"v\"=hex:";
  std::string expected;
  for (int i = 0; i < 20000; ++i) {
    char line[32];
    snprintf(line, sizeof line, "%02x,%02x,\\\r\n  ", i & 0xFF, (i >> 8) & 0xFF);
    text += line;
    expected.push_back(static_cast<char>(i & 0xFF));
    expected.push_back(static_cast<char>((i >> 8) & 0xFF));
  }
  text += "ff\r\n";
  expected.push_back('\xFF');
  std::vector<RegFileEntry> entries;
  std::string error;
  ASSERT_TRUE(ParseRegFileText(text, "t.reg", &entries, &error)) << error;
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[1].data, expected);
}

// A key 200,000 levels deep is made, found, deleted and dropped without recursion.
TEST(RegFile, DeepKeysNeedNoRecursion) {
  std::string path = "SOFTWARE\\Deep";
  std::string line = "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Deep";
  for (int i = 0; i < 200000; ++i) line += "\\k";
  const std::string file = TempPath("deep") + ".reg";
  WriteFileBytes(file, kHeader + line + "]\r\n\"v\"=\"bottom\"\r\n");
  std::string error;
  ASSERT_TRUE(LoadRegFile(file, &error)) << error;
  RemovePath(file);
  std::string bottom = path;
  for (int i = 0; i < 200000; ++i) bottom += "\\k";
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, bottom.c_str(), 0, KEY_READ, &key), ERROR_SUCCESS);
  char data[16] = {0};
  DWORD size = sizeof data;
  EXPECT_EQ(RegQueryValueExA(key, "v", nullptr, nullptr, reinterpret_cast<BYTE*>(data), &size),
            ERROR_SUCCESS);
  EXPECT_STREQ(data, "bottom");
  WriteFileBytes(file, kHeader + "[-HKEY_LOCAL_MACHINE\\SOFTWARE\\Deep]\r\n");
  ASSERT_TRUE(LoadRegFile(file, &error)) << error;
  RemovePath(file);
  EXPECT_EQ(RegQueryValueExA(key, "v", nullptr, nullptr, reinterpret_cast<BYTE*>(data), &size),
            ERROR_KEY_DELETED);
  RegCloseKey(key);  // the last reference: the bottom key goes now
  key = nullptr;
  EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &key),
            ERROR_FILE_NOT_FOUND);
  ResetRegistryStore();
}

}  // namespace
