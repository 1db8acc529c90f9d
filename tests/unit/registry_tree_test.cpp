// Copying, deleting and moving whole registry keys, over the system registry on Windows
// (Wine's real one in the tests) and the store elsewhere, seeded the same way. Wine's own
// RegCopyTreeA, where the system has it, shows what a complete copy holds.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "tav/platform.h"
#include "tests/support/hex_text.h"
#include "tests/support/registry_seed.h"
#include "tests/support/wide_key.h"
#include "textutil/registry_tree.h"

namespace {

const std::string kTop = "SOFTWARE\\TavilonTreeTest";
const std::string kSource = kTop + "\\Source";

HKEY OpenTop(REGSAM sam = KEY_ALL_ACCESS) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kTop.c_str(), 0, sam, &key) != ERROR_SUCCESS)
    return nullptr;
  return key;
}

bool Exists(const std::string& path) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
    return false;
  RegCloseKey(key);
  return true;
}

// Bytes in hexadecimal; a long run is shown by its length and a checksum.
std::string Shown(const std::string& bytes) {
  if (bytes.size() > 64) {
    uint32_t sum = 2166136261u;
    for (unsigned char c : bytes) sum = (sum ^ c) * 16777619u;
    return std::to_string(bytes.size()) + " bytes, FNV-1a " + std::to_string(sum);
  }
  return Hex(bytes);
}

// Every key and value of the tree below path, one line each, keys and values sorted by
// their upper-cased names, so the enumeration order of the system does not matter. Names
// are read with buffers large enough for anything the tests write. "" when path is absent.
std::string Dump(const std::string& path) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
    return "";
  std::map<std::string, std::string> values;
  std::vector<char> name(20000);
  std::vector<BYTE> data(70000);
  for (DWORD i = 0;; ++i) {
    DWORD nameSize = static_cast<DWORD>(name.size());
    DWORD dataSize = static_cast<DWORD>(data.size());
    DWORD type = 0;
    if (RegEnumValueA(key, i, name.data(), &nameSize, nullptr, &type, data.data(), &dataSize) !=
        ERROR_SUCCESS)
      break;
    std::string n(name.data(), nameSize);
    std::string upper = n;
    if (!upper.empty()) CharUpperBuffA(&upper[0], static_cast<DWORD>(upper.size()));
    values[upper] = "  value " + Shown(n) + " type " + std::to_string(type) + " data " +
                    Shown(std::string(reinterpret_cast<char*>(data.data()), dataSize)) + "\n";
  }
  std::map<std::string, std::string> subkeys;
  for (DWORD i = 0;; ++i) {
    DWORD nameSize = static_cast<DWORD>(name.size());
    if (RegEnumKeyExA(key, i, name.data(), &nameSize, nullptr, nullptr, nullptr, nullptr) !=
        ERROR_SUCCESS)
      break;
    std::string n(name.data(), nameSize);
    std::string upper = n;
    CharUpperBuffA(&upper[0], static_cast<DWORD>(upper.size()));
    subkeys[upper] = n;
  }
  RegCloseKey(key);
  std::string out;
  for (const auto& v : values) out += v.second;
  for (const auto& s : subkeys)
    out += "key " + s.second + "\n" + Dump(path + "\\" + s.second) + "end " + s.second + "\n";
  return out;
}

// The system calls with faults in between: names whose deletion or writing fails, and a
// record of the keys deleted.
class FaultyAccess : public RegistryAccess {
 public:
  std::set<std::string> undeletable;
  std::set<std::string> unwritable;  // value names
  std::vector<std::string> deleted;

  LONG DeleteKey(HKEY parent, const char* name) override {
    if (undeletable.count(name)) return ERROR_ACCESS_DENIED;
    LONG rc = RegistryAccess::DeleteKey(parent, name);
    if (rc == ERROR_SUCCESS) deleted.push_back(name);
    return rc;
  }
  LONG SetValue(HKEY key, const char* name, DWORD type, const BYTE* data, DWORD size) override {
    if (unwritable.count(name)) return ERROR_ACCESS_DENIED;
    return RegistryAccess::SetValue(key, name, type, data, size);
  }
};

const std::string kLongName(2000, 'n');               // beyond the 1024-byte name buffer
const std::string kLargeData(10000, '\x5A');          // beyond the 4096-byte data buffer
const std::string kDoubleByte = "\x95\x5C\x8E\xA6";  // a name with a trail byte '\'

class RegistryTree : public ::testing::Test {
 protected:
  void SetUp() override {
    // What a run that stopped half-way left goes first.
    ASSERT_TRUE(DeleteRegistryTree(kTop)) << kTop << " cannot be removed";
    seed_.Text(kSource, "", "default text")
        .Text(kSource, "Alpha", "first")
        .Dword(kSource, "Number", 0x01020304)
        .Value(kSource, "Large", REG_BINARY, kLargeData)
        .Text(kSource, "Zulu", "after the large one")
        .Text(kSource, kLongName, "long name")
        .Value(kSource, "Multi", REG_MULTI_SZ, std::string("a\0b\0\0", 5))
        .Text(kSource + "\\Child", "Inner", "inner text")
        .Text(kSource + "\\Child\\Grand\\Great", "Deep", "deepest")
        .Key(kSource + "\\Empty")
        .Text(kSource + "\\" + kDoubleByte, kDoubleByte, "double-byte")
        .Text(kTop + "\\Stubborn\\A\\Stuck", "v", "x")
        .Key(kTop + "\\Stubborn\\A\\Free")
        .Key(kTop + "\\Stubborn\\B")
        .Key(kTop + "\\Existing")
        .Text(kTop + "\\Existing", "Own", "kept");
    std::string error;
    ASSERT_TRUE(seed_.Apply(&error)) << error;
    top_ = OpenTop();
    ASSERT_NE(top_, nullptr);
    source_ = Dump(kSource);
    ASSERT_NE(source_.find(Shown(kLargeData)), std::string::npos);
  }
  void TearDown() override {
    if (top_) RegCloseKey(top_);
  }

  RegistrySeed seed_;
  HKEY top_ = nullptr;
  std::string source_;
};

// What the dump of the seeded source holds, written out by hand.
std::string ExpectedSource() {
  auto value = [](const std::string& name, DWORD type, const std::string& data) {
    return "  value " + Shown(name) + " type " + std::to_string(type) + " data " + Shown(data) +
           "\n";
  };
  auto text = [&](const std::string& name, const std::string& t) {
    return value(name, REG_SZ, t + std::string(1, '\0'));
  };
  return text("", "default text") + text("Alpha", "first") +
         value("Large", REG_BINARY, kLargeData) +
         value("Multi", REG_MULTI_SZ, std::string("a\0b\0\0", 5)) + text(kLongName, "long name") +
         value("Number", REG_DWORD, std::string("\x04\x03\x02\x01", 4)) +
         text("Zulu", "after the large one") + "key Child\n" + text("Inner", "inner text") +
         "key Grand\nkey Great\n" + text("Deep", "deepest") +
         "end Great\nend Grand\nend Child\nkey Empty\nend Empty\nkey " + kDoubleByte + "\n" +
         text(kDoubleByte, "double-byte") + "end " + kDoubleByte + "\n";
}

TEST_F(RegistryTree, CopyHoldsEverythingTheSourceHolds) {
  EXPECT_EQ(source_, ExpectedSource());
  EXPECT_EQ(CopyRegistryTree(top_, "Copy", top_, "Source"), ERROR_SUCCESS);
  EXPECT_EQ(Dump(kTop + "\\Copy"), ExpectedSource());
  EXPECT_EQ(Dump(kSource), source_) << "the source is unchanged";

  // A copy below the source holds the source as it was, and the walk ends.
  EXPECT_EQ(CopyRegistryTree(top_, "Source\\Child\\Inside", top_, "Source"), ERROR_SUCCESS);
  EXPECT_EQ(Dump(kSource + "\\Child\\Inside"), ExpectedSource());
}

TEST_F(RegistryTree, CopyHoldsWhatTheSystemsOwnCopyHolds) {
  ASSERT_EQ(CopyRegistryTree(top_, "Copy", top_, "Source"), ERROR_SUCCESS);
  typedef LONG(WINAPI * RegCopyTreeFn)(HKEY, LPCSTR, HKEY);
  HMODULE advapi = LoadLibraryA("advapi32.dll");
  RegCopyTreeFn systemCopy =
      advapi ? reinterpret_cast<RegCopyTreeFn>(
                   reinterpret_cast<void*>(GetProcAddress(advapi, "RegCopyTreeA")))
             : nullptr;
  if (!systemCopy) {
    if (advapi) FreeLibrary(advapi);
    GTEST_SKIP() << "the system has no RegCopyTreeA to compare with";
  }
  HKEY target = nullptr;
  ASSERT_EQ(RegCreateKeyExA(top_, "SystemCopy", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &target,
                            nullptr),
            ERROR_SUCCESS);
  EXPECT_EQ(systemCopy(top_, "Copy", target), ERROR_SUCCESS);
  RegCloseKey(target);
  FreeLibrary(advapi);
  EXPECT_EQ(Dump(kTop + "\\SystemCopy"), Dump(kTop + "\\Copy"));
}

TEST_F(RegistryTree, CopyAnswersWhatKeptItFromCompleting) {
  // An existing destination stays as it was.
  const std::string existing = Dump(kTop + "\\Existing");
  EXPECT_EQ(CopyRegistryTree(top_, "existing", top_, "Source"), ERROR_SUCCESS);
  EXPECT_EQ(Dump(kTop + "\\Existing"), existing);

  // No source: its error, and nothing is made.
  EXPECT_EQ(CopyRegistryTree(top_, "Made", top_, "Missing"), ERROR_FILE_NOT_FOUND);
  EXPECT_FALSE(Exists(kTop + "\\Made"));

  // A destination that cannot be made: the creation's error.
  HKEY bogus = reinterpret_cast<HKEY>(static_cast<uintptr_t>(0x7FFFFFF0));
  EXPECT_EQ(CopyRegistryTree(bogus, "Made", top_, "Source"), ERROR_INVALID_HANDLE);

  // A value that cannot be written: its error; everything else is still copied.
  FaultyAccess faulty;
  faulty.unwritable = {"Number"};
  TreeCopyOutcome outcome = TreeCopyOutcome::kComplete;
  EXPECT_EQ(CopyRegistryTreeWith(faulty, top_, "Partial", top_, "Source", &outcome),
            ERROR_ACCESS_DENIED);
  EXPECT_EQ(outcome, TreeCopyOutcome::kIncomplete);
  std::string expected = ExpectedSource();
  const std::string number = "  value " + Shown("Number") + " type 4 data 04030201\n";
  expected.erase(expected.find(number), number.size());
  EXPECT_EQ(Dump(kTop + "\\Partial"), expected);
}

TEST_F(RegistryTree, DeleteGoesLeavesFirstAndPassesOverWhatStays) {
  FaultyAccess recorder;
  DeleteRegistryTreeWith(recorder, top_, "Source");
  EXPECT_FALSE(Exists(kSource));
  const std::vector<std::string> order = recorder.deleted;
  auto at = [&](const std::string& name) {
    for (size_t i = 0; i < order.size(); ++i)
      if (order[i] == name) return static_cast<int>(i);
    return -1;
  };
  ASSERT_EQ(order.size(), 6u);
  EXPECT_LT(at("Great"), at("Grand"));
  EXPECT_LT(at("Grand"), at("Child"));
  EXPECT_EQ(order.back(), "Source");

  // A subkey that refuses to go ends the walk instead of holding it: everything else goes,
  // the stubborn key and the keys above it stay.
  FaultyAccess faulty;
  faulty.undeletable = {"Stuck"};
  DeleteRegistryTreeWith(faulty, top_, "Stubborn");
  EXPECT_EQ(Dump(kTop + "\\Stubborn"), "key A\nkey Stuck\n  value " + Shown("v") +
                                            " type 1 data 7800\nend Stuck\nend A\n");

  DeleteRegistryTree(top_, "Missing");  // nothing there: nothing happens
  EXPECT_TRUE(Exists(kTop + "\\Existing"));
}

TEST_F(RegistryTree, DeleteAndMoveRefuseANameThatIsTheParentItself) {
  HKEY sourceKey = nullptr;
  ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, kSource.c_str(), 0, KEY_ALL_ACCESS, &sourceKey),
            ERROR_SUCCESS);
  RegistryAccess system;
  for (const char* name : {"", "\\", "\\\\"}) {
    EXPECT_EQ(DeleteRegistryTreeWith(system, sourceKey, name), ERROR_INVALID_PARAMETER)
        << "[" << name << "]";
    DeleteRegistryTree(sourceKey, name);
    EXPECT_EQ(MoveRegistryTreeWith(system, top_, "Moved", sourceKey, name),
              ERROR_INVALID_PARAMETER)
        << "[" << name << "]";
    MoveRegistryTree(top_, "Moved", sourceKey, name);
    EXPECT_EQ(MoveRegistryTreeWith(system, sourceKey, name, top_, "Existing"),
              ERROR_INVALID_PARAMETER)
        << "[" << name << "]";
    EXPECT_EQ(Dump(kSource), source_) << "[" << name << "]";
    EXPECT_FALSE(Exists(kTop + "\\Moved")) << "[" << name << "]";
    EXPECT_TRUE(Exists(kTop + "\\Existing")) << "[" << name << "]";
  }
  RegCloseKey(sourceKey);
  EXPECT_EQ(DeleteRegistryTreeWith(system, top_, "Existing"), ERROR_SUCCESS);
  EXPECT_FALSE(Exists(kTop + "\\Existing"));
}

TEST_F(RegistryTree, DeleteEndsAtAKeyTheAnsiCallsCannotName) {
  HKEY stubborn = nullptr;
  ASSERT_EQ(RegOpenKeyExA(top_, "Stubborn\\A", 0, KEY_ALL_ACCESS, &stubborn), ERROR_SUCCESS);
  // The handle stays open while the wide key lives: the key is removed through it.
  std::unique_ptr<KeyOutsideCodePage> wide(new KeyOutsideCodePage(stubborn));
  if (!wide->made()) {
    wide.reset();
    RegCloseKey(stubborn);
    GTEST_SKIP() << "the registry here has only ANSI names";
  }
  // The key enumerates under a name that opens nothing and deletes nothing.
  DeleteRegistryTree(top_, "Stubborn");
  EXPECT_TRUE(wide->Exists());
  EXPECT_FALSE(Exists(kTop + "\\Stubborn\\B"));
  EXPECT_FALSE(Exists(kTop + "\\Stubborn\\A\\Free"));
  EXPECT_FALSE(Exists(kTop + "\\Stubborn\\A\\Stuck"));
  EXPECT_TRUE(Exists(kTop + "\\Stubborn\\A"));
  wide.reset();
  RegCloseKey(stubborn);
}

TEST_F(RegistryTree, MoveDeletesTheSourceOnlyAfterACompleteCopy) {
  MoveRegistryTree(top_, "Moved", top_, "Source");
  EXPECT_EQ(Dump(kTop + "\\Moved"), source_);
  EXPECT_FALSE(Exists(kSource));
  MoveRegistryTree(top_, "Source", top_, "Moved");
  ASSERT_EQ(Dump(kSource), source_);

  const std::string existing = Dump(kTop + "\\Existing");
  struct Case {
    const char* what;
    HKEY parent;
    std::string destination;
  };
  HKEY sourceKey = nullptr;
  ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, kSource.c_str(), 0, KEY_ALL_ACCESS, &sourceKey),
            ERROR_SUCCESS);
  const Case cases[] = {
      {"an existing destination", top_, "Existing"},
      {"the source itself in other letters", top_, "SOURCE"},
      {"the source itself through its own handle", sourceKey, ""},
      {"a key inside the source", top_, "source\\\\Child\\New"},
      {"a key inside the source, through another handle", sourceKey, "Child\\New"},
  };
  for (const Case& c : cases) {
    MoveRegistryTree(c.parent, c.destination.c_str(), top_, "Source");
    EXPECT_EQ(Dump(kSource), source_) << c.what;
    EXPECT_EQ(Dump(kTop + "\\Existing"), existing) << c.what;
    EXPECT_FALSE(Exists(kSource + "\\Child\\New")) << c.what;
  }
  RegCloseKey(sourceKey);

  // A copy that stays incomplete leaves the source and takes its partial copy away.
  FaultyAccess faulty;
  faulty.unwritable = {"Deep"};
  MoveRegistryTreeWith(faulty, top_, "Elsewhere", top_, "Source");
  EXPECT_EQ(Dump(kSource), source_);
  EXPECT_FALSE(Exists(kTop + "\\Elsewhere"));

  MoveRegistryTree(top_, "Other", top_, "Missing");
  EXPECT_FALSE(Exists(kTop + "\\Other"));
}

TEST(RegistryTreePaths, WithinComparesNamesAsTheRegistryDoes) {
  struct Case {
    const char* path;
    const char* base;
    bool within;
  };
  const Case cases[] = {
      {"A\\B", "A", true},         {"a\\b", "A", true},      {"A", "a", true},
      {"A\\\\B\\", "A\\", true},   {"AB", "A", false},       {"B\\A", "A", false},
      {"A", "A\\B", false},        {"X", "", true},          {"\x82\x81", "\x82\x60", true},
      {"\x95\x5C\\x", "\x95\x5C", true}, {"\x95\x5Cx", "\x95", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(RegistryPathWithin(c.path, c.base), c.within) << c.path << " in " << c.base;
}

}  // namespace
