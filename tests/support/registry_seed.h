// Registry keys and values for a test, the same on both builds, removed again when the
// seed is destroyed.
//
// Windows: written into the system registry with RegCreateKeyExA and RegSetValueExA.
// Elsewhere: written to a REGEDIT4 file that TAVILON_REGISTRY names, which a plug-in
// loaded afterwards reads at its first registry call, and loaded into this program's own
// store. So a test that loads the plug-in seeds before loading it.
#pragma once
#include <string>
#include <vector>

#include "tav/platform.h"

class RegistrySeed {
 public:
  RegistrySeed() = default;
  ~RegistrySeed();
  RegistrySeed(const RegistrySeed&) = delete;
  RegistrySeed& operator=(const RegistrySeed&) = delete;

  // A key under HKEY_LOCAL_MACHINE, made with its parents; a key written "HKCU\\..." goes
  // under HKEY_CURRENT_USER instead (every key argument below takes the same form).
  RegistrySeed& Key(const std::string& key);
  // A value of the key; type and bytes as RegSetValueExA takes them ("" : the default value).
  RegistrySeed& Value(const std::string& key, const std::string& name, DWORD type,
                      const std::string& bytes);
  // A REG_SZ value: the text and its NUL.
  RegistrySeed& Text(const std::string& key, const std::string& name, const std::string& text);
  RegistrySeed& Dword(const std::string& key, const std::string& name, DWORD value);

  // Writes everything; false with error when something could not be written.
  bool Apply(std::string* error);

 private:
  struct Entry {
    std::string key;
    bool isValue;
    std::string name;
    DWORD type;
    std::string bytes;
  };
  bool Write(std::string* error);  // the platform part
  void Unwrite();                  // the platform part, before the keys go

  std::vector<Entry> entries_;
  std::vector<std::string> created_;  // top-most keys that did not exist before Apply
  std::string file_;
  bool applied_ = false;
};

// The maker's key, above the product's key that tests seed (SOFTWARE\Veltran\Kelvoran). The
// fixtures that read or seed the product's key remove it whole first: a run that stopped
// half-way leaves the product's key, or the maker's key empty, and the tool's capture
// exports the maker's key.
constexpr char kMakerKey[] = "SOFTWARE\\Veltran";

// Deletes the key under HKEY_LOCAL_MACHINE (or "HKCU\\...") with everything below it; true
// when it is gone.
bool DeleteRegistryTree(const std::string& key);

// The root and the path below it of a seed key ("HKCU\\..." or a path under HKLM).
HKEY SeedRoot(const std::string& key, std::string* path);

// Imports a registry file as the system does: regedit /s on Windows, the store's own
// loader elsewhere. false with error when the file could not be imported.
bool ImportRegFile(const std::string& path, std::string* error);
