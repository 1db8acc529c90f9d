// The registry calls with their Win32 meaning, over keys seeded the same way on both
// builds (the system registry on Windows, the store fed from a registry file elsewhere),
// and registry files imported as the system imports them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "tav/platform.h"
#include "tests/support/registry_seed.h"
#include "tests/support/test_files.h"

namespace {

// Exercises opening, querying, enumerating, creating and deleting registry keys, then importing
// registry files, and compares exact status codes, types, sizes and bytes. The fixture removes its
// key tree and seeds it again before a test body runs, so a test may change what lies below it.
// Query folds one read into a Read that is compared whole, while Open and OpenStatus turn a path
// below HKEY_LOCAL_MACHINE into a handle or just a status. The import test works on a separate key
// without the fixture: a file is written to disk, imported, read back through the same helpers and
// removed again by a second file.
const char kKey[] = "SOFTWARE\\TavilonRegistryTest";

struct Read {
  LSTATUS status;
  DWORD type;
  DWORD size;
  std::string data;
  bool operator==(const Read& o) const {
    return status == o.status && type == o.type && size == o.size && data == o.data;
  }
};

// gtest prints a mismatch through this operator, which it finds because it shares the namespace of
// Read.
std::ostream& operator<<(std::ostream& os, const Read& r) {
  os << "{status " << r.status << ", type " << r.type << ", size " << r.size << ", data ";
  // The bytes are taken as unsigned so that 0xFF prints as ff; a sign-extended char would give
  // ffffffff, cut to three digits by the four-byte buffer.
  for (unsigned char c : r.data) {
    char b[4];
    snprintf(b, sizeof b, "%02x", c);
    os << b;
  }
  return os << "}";
}

// RegQueryValueExA with a buffer of the capacity; data is what came back when it succeeded.
Read Query(HKEY key, const char* name, DWORD capacity) {
  // The eight spare bytes keep &buffer[0] a real element even for a capacity of 0. The filler is
  // not zero, so a terminator the call did not write cannot look as if it were there.
  std::string buffer(capacity + 8, '\x55');
  // The odd starting type shows up in a comparison when the call leaves the type alone. On failure
  // type and size keep what the call left in them and data stays empty, so Text read into 3 bytes
  // compares as ERROR_MORE_DATA, REG_SZ, size 4, no data.
  Read r{0, 0xDEAD, capacity, ""};
  r.status = RegQueryValueExA(key, name, nullptr, &r.type,
                              reinterpret_cast<BYTE*>(&buffer[0]), &r.size);
  if (r.status == ERROR_SUCCESS) r.data = buffer.substr(0, r.size);
  return r;
}

// Gives null on any failure, so callers assert on the handle before using it, and they close it
// themselves.
HKEY Open(const std::string& path, REGSAM sam = KEY_READ) {
  HKEY key = nullptr;
  LSTATUS rc = RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, sam, &key);
  return rc == ERROR_SUCCESS ? key : nullptr;
}

LSTATUS OpenStatus(const std::string& path) {
  HKEY key = nullptr;
  LSTATUS rc = RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &key);
  // Only a successful open yields a handle to give back, and closing it here lets a test probe
  // many paths without holding keys open.
  if (rc == ERROR_SUCCESS) RegCloseKey(key);
  return rc;
}

// The second trail byte, 0x61, is also ASCII 'a', so upper-casing byte by byte would turn it into
// 0x41 and change the character. Matching this name against the lower-case one takes folding of
// whole double-byte characters.
const std::string kUpperFullWidth = "\x82\x60\x82\x61";  // full-width A B
const std::string kLowerFullWidth = "\x82\x81\x82\x82";  // full-width a b
const std::string kTrail5C = "\x95\x5C\x8E\xA6";         // a double-byte name, trail byte '\'

class Registry : public ::testing::Test {
 protected:
  void SetUp() override {
    // What a run that stopped half-way left goes first.
    ASSERT_TRUE(DeleteRegistryTree(kKey)) << kKey << " cannot be removed";
    // Data with zeros inside is built with an explicit length, since a plain literal would end at
    // the first zero. The enumeration test counts what is seeded directly under kKey: ten values,
    // the default one included, and five subkeys, with Sub and the double-byte key arising as
    // parents of deeper ones. An addition here has to be carried over there.
    seed_.Text(kKey, "Text", "abc")
        .Text(kKey, "", "default")
        .Dword(kKey, "Number", 0x12345678)
        .Value(kKey, "Bytes", REG_BINARY, std::string("\x00\x01\xFF", 3))
        .Value(kKey, "Multi", REG_MULTI_SZ, std::string("a\0bc\0\0", 6))
        .Value(kKey, "Expand", REG_EXPAND_SZ, std::string("%TEMP%\\x\0", 9))
        .Value(kKey, "Quad", REG_QWORD, std::string("\x01\x02\x03\x04\x05\x06\x07\x08", 8))
        .Text(kKey, "Empty", "")
        .Text(kKey, "Wide", kUpperFullWidth)
        .Text(kKey, kTrail5C, "double-byte name")
        .Key(std::string(kKey) + "\\Sub\\Deeper")
        .Key(std::string(kKey) + "\\alpha")
        .Key(std::string(kKey) + "\\Beta")
        .Key(std::string(kKey) + "\\" + kUpperFullWidth)
        .Key(std::string(kKey) + "\\" + kTrail5C + "\\inner");
    std::string error;
    // A fatal failure in SetUp keeps the test body from running against a half-seeded key.
    ASSERT_TRUE(seed_.Apply(&error)) << error;
  }

  RegistrySeed seed_;
};

TEST_F(Registry, QueryAnswersTypeSizeAndDataAsTheSystemDoes) {
  HKEY key = Open(kKey);
  ASSERT_NE(key, nullptr);
  // The expected size is that of the stored data, terminators included, whether or not it fits.
  // Number needs 4 bytes: a capacity of 4 returns 78 56 34 12, the low byte of 0x12345678 first,
  // while 3 returns ERROR_MORE_DATA and still reports 4. Expand comes back with %TEMP% as written,
  // 9 bytes, because a query expands nothing.
  struct Case {
    const char* name;
    DWORD capacity;
    Read read;
  } cases[] = {
      {"Text", 16, {ERROR_SUCCESS, REG_SZ, 4, std::string("abc\0", 4)}},
      {"Text", 4, {ERROR_SUCCESS, REG_SZ, 4, std::string("abc\0", 4)}},
      {"Text", 3, {ERROR_MORE_DATA, REG_SZ, 4, ""}},
      {"TEXT", 16, {ERROR_SUCCESS, REG_SZ, 4, std::string("abc\0", 4)}},
      {"", 16, {ERROR_SUCCESS, REG_SZ, 8, std::string("default\0", 8)}},
      {"Number", 4, {ERROR_SUCCESS, REG_DWORD, 4, "\x78\x56\x34\x12"}},
      {"Number", 3, {ERROR_MORE_DATA, REG_DWORD, 4, ""}},
      {"Bytes", 3, {ERROR_SUCCESS, REG_BINARY, 3, std::string("\x00\x01\xFF", 3)}},
      {"Multi", 6, {ERROR_SUCCESS, REG_MULTI_SZ, 6, std::string("a\0bc\0\0", 6)}},
      {"Expand", 9, {ERROR_SUCCESS, REG_EXPAND_SZ, 9, std::string("%TEMP%\\x\0", 9)}},
      {"Quad", 8, {ERROR_SUCCESS, REG_QWORD, 8, "\x01\x02\x03\x04\x05\x06\x07\x08"}},
      {"Empty", 4, {ERROR_SUCCESS, REG_SZ, 1, std::string("\0", 1)}},
      {"Wide", 8, {ERROR_SUCCESS, REG_SZ, 5, kUpperFullWidth + std::string(1, '\0')}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Query(key, c.name, c.capacity), c.read) << c.name << " into " << c.capacity;
  }
  EXPECT_EQ(Query(key, "Missing", 16).status, ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(Query(key, nullptr, 16), Query(key, "", 16)) << "null names the default value";
  EXPECT_EQ(Query(key, kTrail5C.c_str(), 32).data, std::string("double-byte name\0", 17));

  // Only the size, only the type, neither.
  DWORD size = 0;
  DWORD type = 0;
  // A null data pointer with a size pointer asks for the length alone and succeeds, without
  // ERROR_MORE_DATA.
  EXPECT_EQ(RegQueryValueExA(key, "Multi", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
  EXPECT_EQ(size, 6u);
  EXPECT_EQ(type, static_cast<DWORD>(REG_MULTI_SZ));
  EXPECT_EQ(RegQueryValueExA(key, "Multi", nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
  BYTE b[8];
  // A data buffer without a size pointer is refused, as the call could not know its capacity.
  EXPECT_EQ(RegQueryValueExA(key, "Multi", nullptr, nullptr, b, nullptr), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
}

TEST_F(Registry, KeyNamesIgnoreCaseAndDoubleByteNamesStayWhole) {
  const std::string k = kKey;
  EXPECT_EQ(OpenStatus("software\\TAVILONregistrytest"), ERROR_SUCCESS);
  EXPECT_EQ(OpenStatus(k + "\\SUB\\deeper"), ERROR_SUCCESS);
  EXPECT_EQ(OpenStatus(k + "\\" + kLowerFullWidth), ERROR_SUCCESS) << "full-width letters too";
  EXPECT_EQ(OpenStatus(k + "\\" + kTrail5C + "\\inner"), ERROR_SUCCESS);
  // Splitting the path at every 0x5C byte would cut the double-byte name after 0x95 and look for a
  // key of that single byte, so this name must not exist.
  EXPECT_EQ(OpenStatus(k + "\\\x95"), ERROR_FILE_NOT_FOUND) << "the lead byte alone is no key";
  EXPECT_EQ(OpenStatus(k + "\\Sub\\"), ERROR_SUCCESS) << "a backslash at the end";
  EXPECT_EQ(OpenStatus("SOFTWARE\\\\TavilonRegistryTest"), ERROR_SUCCESS);
  // A backslash at the front is an error of its own, although a doubled one in the middle and one
  // at the end are accepted above.
  EXPECT_EQ(OpenStatus("\\" + k), 161) << "ERROR_BAD_PATHNAME";
  EXPECT_EQ(OpenStatus(k + "\\Missing"), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(OpenStatus(k + "\\Sub\\Deeper\\Missing"), ERROR_FILE_NOT_FOUND);

  // A key opened from a key, and the same key again through an empty path.
  HKEY parent = Open(k);
  ASSERT_NE(parent, nullptr);
  HKEY child = nullptr;
  EXPECT_EQ(RegOpenKeyExA(parent, "sub", 0, KEY_READ, &child), ERROR_SUCCESS);
  HKEY again = nullptr;
  // The empty path yields another handle to the parent key, shown by reading the parent's Text
  // through it; it is closed separately from parent.
  EXPECT_EQ(RegOpenKeyExA(parent, "", 0, KEY_READ, &again), ERROR_SUCCESS);
  EXPECT_EQ(Query(again, "Text", 8).data, std::string("abc\0", 4));
  RegCloseKey(again);
  RegCloseKey(child);
  RegCloseKey(parent);
}

TEST_F(Registry, HandlesAreCheckedClosedOnceAndCarryTheirAccess) {
  // The predefined roots such as HKEY_LOCAL_MACHINE have the high bit set, so this value cannot be
  // mistaken for one of them.
  const HKEY bogus = reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(0x7FFFFFF0));
  EXPECT_EQ(Query(bogus, "Text", 8).status, ERROR_INVALID_HANDLE);
  EXPECT_EQ(RegCloseKey(bogus), ERROR_INVALID_HANDLE);
  // Closing a predefined root succeeds and leaves it usable: the Open that follows goes through
  // the same root.
  EXPECT_EQ(RegCloseKey(HKEY_LOCAL_MACHINE), ERROR_SUCCESS);

  HKEY key = Open(kKey);
  ASSERT_NE(key, nullptr);
  EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
  // Nothing is opened between the two closes, because a new key could be given the same handle
  // value and make the second close succeed.
  EXPECT_EQ(RegCloseKey(key), ERROR_INVALID_HANDLE);
  EXPECT_EQ(Query(key, "Text", 8).status, ERROR_INVALID_HANDLE);

  // Access is fixed when the key is opened: the open itself succeeds with either mask, and it is
  // the later call outside the mask that is denied.
  HKEY setOnly = Open(kKey, KEY_SET_VALUE);
  ASSERT_NE(setOnly, nullptr);
  EXPECT_EQ(Query(setOnly, "Text", 8).status, ERROR_ACCESS_DENIED);
  RegCloseKey(setOnly);
  HKEY queryOnly = Open(kKey, KEY_QUERY_VALUE);
  ASSERT_NE(queryOnly, nullptr);
  // The size 2 counts the terminator of "x". The write has to fail for want of access, not because
  // of its arguments.
  EXPECT_EQ(RegSetValueExA(queryOnly, "New", 0, REG_SZ, reinterpret_cast<const BYTE*>("x"), 2),
            ERROR_ACCESS_DENIED);
  char name[64];
  DWORD size = sizeof name;
  EXPECT_EQ(RegEnumKeyExA(queryOnly, 0, name, &size, nullptr, nullptr, nullptr, nullptr),
            ERROR_ACCESS_DENIED);
  RegCloseKey(queryOnly);
}

TEST_F(Registry, EnumerationListsEveryNameAndTellsTheSizes) {
  HKEY key = Open(kKey);
  ASSERT_NE(key, nullptr);
  std::vector<std::string> keys;
  for (DWORD i = 0;; ++i) {
    char name[64];
    // The size goes in as the capacity with room for the terminator and comes out as the length
    // without it, so it has to be set again on each round.
    DWORD size = sizeof name;
    LSTATUS rc = RegEnumKeyExA(key, i, name, &size, nullptr, nullptr, nullptr, nullptr);
    if (rc == ERROR_NO_MORE_ITEMS) break;
    ASSERT_EQ(rc, ERROR_SUCCESS);
    EXPECT_EQ(size, strlen(name));
    keys.push_back(name);
  }
  EXPECT_EQ(keys.size(), 5u);
  // The names are looked up by exact spelling but in no particular order, so the case must survive
  // as seeded while the order of enumeration stays open.
  for (const std::string& k : {std::string("alpha"), std::string("Beta"), std::string("Sub"),
                               kUpperFullWidth, kTrail5C}) {
    EXPECT_NE(std::find(keys.begin(), keys.end(), k), keys.end()) << k;
  }
  // Three bytes hold two characters and a terminator. The shortest seeded subkey name, Sub, needs
  // four, so the call fails whichever key comes at index 0.
  char small[3];
  DWORD smallSize = sizeof small;
  EXPECT_EQ(RegEnumKeyExA(key, 0, small, &smallSize, nullptr, nullptr, nullptr, nullptr),
            ERROR_MORE_DATA);
  EXPECT_EQ(smallSize, 3u) << "the size stays when the name does not fit";

  std::vector<std::pair<std::string, DWORD>> values;
  for (DWORD i = 0;; ++i) {
    char name[64];
    DWORD nameSize = sizeof name;
    DWORD type = 0;
    DWORD dataSize = 0;
    LSTATUS rc = RegEnumValueA(key, i, name, &nameSize, nullptr, &type, nullptr, &dataSize);
    if (rc == ERROR_NO_MORE_ITEMS) break;
    ASSERT_EQ(rc, ERROR_SUCCESS);
    EXPECT_EQ(nameSize, strlen(name));
    // The default value enumerates with an empty name, and the same empty name reads it here. 64
    // bytes hold the longest seeded data, which is 17.
    Read direct = Query(key, name, 64);
    EXPECT_EQ(dataSize, direct.size) << name;
    EXPECT_EQ(type, direct.type) << name;
    values.emplace_back(name, type);
  }
  EXPECT_EQ(values.size(), 10u);

  // Data that does not fit: MORE_DATA, the size needed, the name size as it was.
  char name[64];
  DWORD nameSize = sizeof name;
  BYTE data[1];
  DWORD dataSize = sizeof data;
  // Positions in values are enumeration indexes, as the key has not changed since the loop above,
  // so the position of Multi is the index to pass on.
  DWORD index = 0;
  while (values[index].first != "Multi") ++index;
  EXPECT_EQ(RegEnumValueA(key, index, name, &nameSize, nullptr, nullptr, data, &dataSize),
            ERROR_MORE_DATA);
  EXPECT_EQ(dataSize, 6u);
  EXPECT_EQ(nameSize, sizeof name);
  RegCloseKey(key);
}

TEST_F(Registry, DeletingKeysAndValues) {
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, kKey, 0, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteKeyA(key, "Sub"), ERROR_ACCESS_DENIED) << "it has a subkey";
  EXPECT_EQ(RegDeleteKeyA(key, "Nope"), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegDeleteKeyA(key, ""), ERROR_ACCESS_DENIED);
  HKEY deeper = nullptr;
  // The handle is opened before its key is deleted: afterwards a query through it reports
  // ERROR_KEY_DELETED, yet it still has to be closed and closes normally.
  ASSERT_EQ(RegOpenKeyExA(key, "Sub\\Deeper", 0, KEY_READ, &deeper), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteKeyA(key, "sub\\DEEPER"), ERROR_SUCCESS);
  EXPECT_EQ(Query(deeper, "x", 4).status, ERROR_KEY_DELETED);
  EXPECT_EQ(RegCloseKey(deeper), ERROR_SUCCESS);
  // The same call was denied above; it succeeds now because Deeper, the only subkey of Sub, is
  // gone.
  EXPECT_EQ(RegDeleteKeyA(key, "Sub"), ERROR_SUCCESS);

  EXPECT_EQ(RegDeleteValueA(key, "number"), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteValueA(key, "Number"), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(Query(key, "Number", 4).status, ERROR_FILE_NOT_FOUND);

  // Created, set, read back, replaced with another type.
  HKEY made = nullptr;
  DWORD disposition = 0;
  // Neither Made nor Here exists yet, so one call creates both levels.
  ASSERT_EQ(RegCreateKeyExA(key, "Made\\Here", 0, nullptr, REG_OPTION_NON_VOLATILE,
                            KEY_ALL_ACCESS, nullptr, &made, &disposition),
            ERROR_SUCCESS);
  EXPECT_EQ(disposition, static_cast<DWORD>(REG_CREATED_NEW_KEY));
  EXPECT_EQ(RegSetValueExA(made, "v", 0, REG_SZ, reinterpret_cast<const BYTE*>("one"), 4),
            ERROR_SUCCESS);
  const DWORD two = 2;
  // Value names ignore case too, so this replaces v instead of adding a second value, and both
  // type and length change with it.
  EXPECT_EQ(RegSetValueExA(made, "V", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&two), 4),
            ERROR_SUCCESS);
  EXPECT_EQ(Query(made, "v", 8), (Read{ERROR_SUCCESS, REG_DWORD, 4, std::string("\2\0\0\0", 4)}));
  RegCloseKey(made);
  // The path differs from the first creation only in case, so the existing key is opened and the
  // disposition says so.
  ASSERT_EQ(RegCreateKeyExA(key, "made\\here", 0, nullptr, 0, KEY_READ, nullptr, &made,
                            &disposition),
            ERROR_SUCCESS);
  EXPECT_EQ(disposition, static_cast<DWORD>(REG_OPENED_EXISTING_KEY));
  RegCloseKey(made);
  RegCloseKey(key);
}

// The same registry file, imported the way the system imports it, gives the same values.
// Forms that the system's regedit reads too (a UTF-8 file with its mark is this layer's
// own addition: regfile_posix.cpp).
struct FileCase {
  const char* what;
  std::string bytes;
  bool japanese;  // the file holds the value named 日本
  // Whether hex(2) and hex(7) are compared. A version 5 file without the UTF-16 mark is
  // read by the store as UTF-8 whose hex texts are UTF-16LE, as version 5 defines them;
  // Wine's regedit takes such a file for 8-bit data and its hex texts for ANSI bytes.
  bool hexTexts;
};

// A version 5 file's text, and its two encodings.
std::string Utf16Bytes(const std::u16string& text) {
  // The byte order mark FF FE comes first, then each unit with its low byte first: U+65E5 becomes
  // E5 65.
  std::string out = "\xFF\xFE";
  for (char16_t c : text) {
    out += static_cast<char>(c & 0xFF);
    out += static_cast<char>(c >> 8);
  }
  return out;
}

// The lines without a character beyond ASCII, as bytes.
std::string AsciiBytes(const std::u16string& text) {
  std::string out;
  size_t from = 0;
  while (from < text.size()) {
    size_t end = text.find(u'\n', from);
    // The line keeps its newline, and a last line without one runs to the end of the text.
    end = end == std::u16string::npos ? text.size() : end + 1;
    std::string line;
    bool ascii = true;
    for (size_t i = from; i < end; ++i) {
      ascii = ascii && text[i] < 0x80;
      line += static_cast<char>(text[i]);
    }
    // The cast above loses bits only for characters beyond ASCII, and a line holding one is
    // dropped whole here. In kVersion5 that is the single Japanese value, so its case expects no
    // such value.
    if (ascii) out += line;
    from = end;
  }
  return out;
}

// The same path is spelled out inside the registry texts below, including the removal file, so a
// change here has to be made there as well.
const char kFileKey[] = "SOFTWARE\\TavilonRegistryFile";

// The order of entries matters: Gone is set and then deleted, and Removed\Below is created before
// Removed is deleted with it. Bytes runs over two lines through the backslash at the end of the
// first. The hex texts are UTF-16LE, so the 12 bytes of Expand are six units, %TMP% and a
// terminator, and read back through the ANSI call as 6 bytes.
const std::u16string kVersion5 =
    u"Windows Registry Editor Version 5.00\r\n"
    u"\r\n"
    u"; a comment\r\n"
    u"[HKEY_LOCAL_MACHINE\\SOFTWARE\\TavilonRegistryFile]\r\n"
    u"@=\"the default\"\r\n"
    u"\"Quote \\\"and\\\" slash \\\\\"=\"C:\\\\dir\\\\\"\r\n"
    u"\"Number\"=dword:0000002a\r\n"
    u"\"Bytes\"=hex:00,01,\\\r\n"
    u"  fe,ff\r\n"
    u"\"Expand\"=hex(2):25,00,54,00,4d,00,50,00,25,00,00,00\r\n"
    u"\"Multi\"=hex(7):61,00,00,00,62,00,63,00,00,00,00,00\r\n"
    u"\"Quad\"=hex(b):01,00,00,00,00,00,00,00\r\n"
    u"\"\u65E5\u672C\"=\"\u65E5\u672C\u8A9E\"\r\n"
    u"\"Gone\"=\"soon\"\r\n"
    u"\"Gone\"=-\r\n"
    u"\r\n"
    u"[HKEY_LOCAL_MACHINE\\SOFTWARE\\TavilonRegistryFile\\Removed\\Below]\r\n"
    u"\"x\"=\"y\"\r\n"
    u"[-HKEY_LOCAL_MACHINE\\SOFTWARE\\TavilonRegistryFile\\Removed]\r\n"
    u"[HKEY_LOCAL_MACHINE\\SOFTWARE\\TavilonRegistryFile\\Kept]\r\n";

const std::string kNichiHon = "\x93\xFA\x96\x7B";                   // 日本 in code page 932
// Three characters of two bytes and the terminator make the 7 bytes the test expects. The zero is
// appended separately because the literal alone would lose it; the REGEDIT4 text takes only the
// first 6 bytes.
const std::string kNihongo = "\x93\xFA\x96\x7B\x8C\xEA" + std::string(1, '\0');  // 日本語

TEST(RegistryFile, EveryFormImportsToTheSameValues) {
  // REGEDIT4 hex texts are ANSI bytes, so Expand takes 6 bytes there instead of 12 and must still
  // read back the same. That file has no Gone or Removed entries, so for it the checks on their
  // absence hold from the start.
  const FileCase cases[] = {
      {"version 5, UTF-16LE", Utf16Bytes(kVersion5), true, true},
      {"version 5 without a mark, ASCII", AsciiBytes(kVersion5), false, false},
      {"REGEDIT4", "REGEDIT4\r\n\r\n"
                   "[HKEY_LOCAL_MACHINE\\SOFTWARE\\TavilonRegistryFile]\r\n"
                   "@=\"the default\"\r\n"
                   "\"Quote \\\"and\\\" slash \\\\\"=\"C:\\\\dir\\\\\"\r\n"
                   "\"Number\"=dword:0000002A\r\n"
                   "\"Bytes\"=hex:00,01,fe,ff\r\n"
                   "\"Expand\"=hex(2):25,54,4d,50,25,00\r\n"
                   "\"Multi\"=hex(7):61,00,62,63,00,00\r\n"
                   "\"Quad\"=hex(b):01,00,00,00,00,00,00,00\r\n"
                   "\"" + kNichiHon + "\"=\"" + kNihongo.substr(0, 6) + "\"\r\n"
                   "[HKEY_LOCAL_MACHINE\\SOFTWARE\\TavilonRegistryFile\\Kept]\r\n",
       true, true},
  };
  // What a run that stopped half-way left goes first.
  ASSERT_TRUE(DeleteRegistryTree(kFileKey)) << kFileKey << " cannot be removed";
  for (const FileCase& c : cases) {
    SCOPED_TRACE(c.what);
    // A key left by the case before could supply values that this file failed to import.
    ASSERT_NE(OpenStatus(kFileKey), ERROR_SUCCESS) << kFileKey << " is left from before";
    const std::string path = TempPath("import") + ".reg";
    WriteFileBytes(path, c.bytes);
    std::string error;
    ASSERT_TRUE(ImportRegFile(path, &error)) << error;
    RemovePath(path);
    HKEY key = Open(kFileKey);
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(Query(key, nullptr, 64), (Read{0, REG_SZ, 12, std::string("the default\0", 12)}));
    EXPECT_EQ(Query(key, "Quote \"and\" slash \\", 64),
              (Read{0, REG_SZ, 8, std::string("C:\\dir\\\0", 8)}));
    EXPECT_EQ(Query(key, "Number", 4), (Read{0, REG_DWORD, 4, std::string("\x2A\0\0\0", 4)}));
    EXPECT_EQ(Query(key, "Bytes", 8), (Read{0, REG_BINARY, 4, std::string("\x00\x01\xFE\xFF", 4)}));
    if (c.hexTexts) {
      EXPECT_EQ(Query(key, "Expand", 16), (Read{0, REG_EXPAND_SZ, 6, std::string("%TMP%\0", 6)}));
      EXPECT_EQ(Query(key, "Multi", 16), (Read{0, REG_MULTI_SZ, 6, std::string("a\0bc\0\0", 6)}));
    }
    EXPECT_EQ(Query(key, "Quad", 8), (Read{0, REG_QWORD, 8, std::string("\1\0\0\0\0\0\0\0", 8)}));
    if (c.japanese) {
      EXPECT_EQ(Query(key, kNichiHon.c_str(), 16), (Read{0, REG_SZ, 7, kNihongo}));
    }
    EXPECT_EQ(Query(key, "Gone", 8).status, ERROR_FILE_NOT_FOUND);
    // The handle is closed before the removal file is imported, so the key is not held open while
    // it is deleted.
    RegCloseKey(key);
    EXPECT_EQ(OpenStatus(std::string(kFileKey) + "\\Removed"), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(OpenStatus(std::string(kFileKey) + "\\Kept"), ERROR_SUCCESS);

    // A file that deletes the key takes it away with everything below it.
    const std::string removal = TempPath("remove") + ".reg";
    WriteFileBytes(removal, "Windows Registry Editor Version 5.00\r\n\r\n"
                            "[-HKEY_LOCAL_MACHINE\\SOFTWARE\\TavilonRegistryFile]\r\n");
    ASSERT_TRUE(ImportRegFile(removal, &error)) << error;
    RemovePath(removal);
    EXPECT_EQ(OpenStatus(kFileKey), ERROR_FILE_NOT_FOUND);
    // If the removal file left something behind, this clears it, so that one failed check does not
    // also stop the next case at its opening assertion.
    DeleteRegistryTree(kFileKey);
  }
}

}  // namespace
