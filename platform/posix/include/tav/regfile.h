// Registry files (the form regedit and `reg export` write) for the registry store of the
// POSIX layer. Not a Win32 header: the store's own interface, for its hosts and tests.
//
// Accepted: "Windows Registry Editor Version 5.00" in UTF-16LE with its byte-order mark or
// in UTF-8 (with or without the mark), and "REGEDIT4" in the ANSI code page. Lines:
// [KEY] (created with its parents), [-KEY] (deleted with everything below it),
// "name"=... or @=... for the default value, with string data "text" (\\ and \" escaped),
// dword:XXXXXXXX, hex:.. (REG_BINARY), hex(N):.. for any type N in hexadecimal (hex(2)
// REG_EXPAND_SZ, hex(7) REG_MULTI_SZ, hex(b) REG_QWORD...), and - to delete the value.
// Byte lists go on over several lines when a line ends with a backslash. Lines starting
// with ';' are comments. Root names: HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER,
// HKEY_CLASSES_ROOT, HKEY_USERS, HKEY_CURRENT_CONFIG, or HKLM, HKCU, HKCR, HKU, HKCC.
//
// The store holds texts in the ANSI code page, as RegQueryValueExA answers them: names and
// strings of the file are converted to code page 932, and so is the data of the string
// types (1, 2 and 7) that a version 5 file writes in hex as UTF-16LE. String data keeps
// its terminating NUL.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

#include "tav/win/types.h"

struct RegFileEntry {
  enum Kind { kCreateKey, kDeleteKey, kSetValue, kDeleteValue };
  Kind kind = kCreateKey;
  HKEY root = nullptr;
  std::vector<std::string> path;  // key names below the root, ANSI
  std::string name;               // value name, ANSI ("" : the default value)
  DWORD type = 0;
  std::string data;  // value bytes as the store keeps them
  int line = 0;      // where the entry stands in the file, from 1
};

// A registry file is read only when it is a regular file of at most this many bytes
// (64 MiB, far above any export of the product's keys).
constexpr size_t kRegFileLimit = 64u << 20;

// Reads a file's bytes into entries, in file order. On failure error names the origin, the
// line and what is wrong ("file.reg:12: ...") and entries holds nothing.
bool ParseRegFileText(const std::string& bytes, const std::string& origin,
                      std::vector<RegFileEntry>* entries, std::string* error);
bool ParseRegFile(const std::string& path, std::vector<RegFileEntry>* entries,
                  std::string* error);

// Checks a file as the store would load it, changing nothing.
bool CheckRegFile(const std::string& path, std::string* error);
// Makes the store hold exactly what the file says, in place of what TAVILON_REGISTRY
// names: the file is read once, here, and the variable is not read by this store again
// until ResetRegistryStore. A file with an error leaves the store empty.
bool UseOnlyRegFile(const std::string& path, std::string* error);
// Applies a file to the store (after whatever TAVILON_REGISTRY named, which is loaded
// first). A file with an error changes nothing.
bool LoadRegFile(const std::string& path, std::string* error);
// The same for a file's bytes already in memory; origin names it in the error.
bool LoadRegFileText(const std::string& bytes, const std::string& origin, std::string* error);
// Empties the store, closes every handle and forgets that TAVILON_REGISTRY was read: the
// next registry call reads the variable again.
void ResetRegistryStore();
