/*
 * Collects registry entries in a list, then works out which keys are new before it writes any of
 * them, so that removal can leave earlier keys standing. Seed keys are split into root and path by
 * SeedRoot, which the existence check and the tree deletion share. Apply fills the list of new
 * keys and hands over to the platform's Write; the destructor undoes the platform part first and
 * then deletes each recorded key with its subkeys.
 */
#include "tests/support/registry_seed.h"

#include "tav/win32_path.h"

namespace {

bool KeyExists(const std::string& key) {
  if (key == "HKCU") return true;  // the root itself
  HKEY h = nullptr;
  std::string path;
  HKEY root = SeedRoot(key, &path);
  // An empty path means a root, which is there without being opened.
  if (path.empty()) return true;
  if (RegOpenKeyExA(root, path.c_str(), 0, KEY_READ, &h) != ERROR_SUCCESS) return false;
  RegCloseKey(h);
  return true;
}

}  // namespace

HKEY SeedRoot(const std::string& key, std::string* path) {
  static const char kUser[] = "HKCU\\";
  // sizeof counts the closing NUL, hence the minus one: "HKCU\Software" has five characters cut
  // off and leaves "Software".
  if (key.compare(0, sizeof kUser - 1, kUser) == 0) {
    *path = key.substr(sizeof kUser - 1);
    return HKEY_CURRENT_USER;
  }
  *path = key;
  return HKEY_LOCAL_MACHINE;
}

RegistrySeed::~RegistrySeed() {
  if (!applied_) return;
  Unwrite();
  for (const std::string& key : created_) DeleteRegistryTree(key);
}

RegistrySeed& RegistrySeed::Key(const std::string& key) {
  entries_.push_back(Entry{key, false, "", 0, ""});
  return *this;
}

RegistrySeed& RegistrySeed::Value(const std::string& key, const std::string& name, DWORD type,
                                  const std::string& bytes) {
  entries_.push_back(Entry{key, true, name, type, bytes});
  return *this;
}

RegistrySeed& RegistrySeed::Text(const std::string& key, const std::string& name,
                                 const std::string& text) {
  return Value(key, name, REG_SZ, text + std::string(1, '\0'));
}

RegistrySeed& RegistrySeed::Dword(const std::string& key, const std::string& name,
                                  DWORD value) {
  std::string bytes;
  // Lowest byte first, as REG_DWORD data is stored: 0x12345678 becomes 78 56 34 12.
  for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<char>(value >> (8 * i)));
  return Value(key, name, REG_DWORD, bytes);
}

bool RegistrySeed::Apply(std::string* error) {
  // The first missing key on the way to each seeded key is what removal takes away.
  for (const Entry& e : entries_) {
    std::string path;
    size_t from = 0;
    for (;;) {
      // In code page 932 a trail byte can equal a backslash, so a plain search could cut a
      // character in two. For "A\B\C" the paths tried are "A", "A\B" and "A\B\C"; if "A\B" is the
      // first one missing, only it is recorded, since deleting it takes C along.
      size_t slash = win32path::FindChar(e.key, "\\", from);  // code page 932
      path = e.key.substr(0, slash);
      if (!KeyExists(path)) {
        bool known = false;
        // Several entries often share a missing parent; it is recorded once.
        for (const std::string& c : created_) known = known || c == path;
        if (!known) created_.push_back(path);
        break;
      }
      if (slash == std::string::npos) break;
      from = slash + 1;
    }
  }
  // Set before writing, so that the destructor also cleans up after a Write that failed half-way.
  applied_ = true;
  return Write(error);
}

bool DeleteRegistryTree(const std::string& key) {
  // Depth first without recursion: a key goes once it has no subkeys left.
  std::string below;
  const HKEY root = SeedRoot(key, &below);
  std::vector<std::string> pending{below};
  while (!pending.empty()) {
    // A copy, because the entry is popped before the path is used for the deletion.
    const std::string current = pending.back();
    HKEY h = nullptr;
    if (RegOpenKeyExA(root, current.c_str(), 0, KEY_READ, &h) != ERROR_SUCCESS) {
      pending.pop_back();
      continue;
    }
    char name[256];
    DWORD size = sizeof name;
    // Index 0 suffices on every pass: the subkey found is deleted before this key comes up again,
    // so the next one has moved to the front.
    LSTATUS more = RegEnumKeyExA(h, 0, name, &size, nullptr, nullptr, nullptr, nullptr);
    RegCloseKey(h);
    if (more == ERROR_SUCCESS) {
      pending.push_back(current + "\\" + std::string(name, size));
      continue;
    }
    pending.pop_back();
    if (RegDeleteKeyA(root, current.c_str()) != ERROR_SUCCESS) return false;
  }
  HKEY h = nullptr;
  if (RegOpenKeyExA(root, below.c_str(), 0, KEY_READ, &h) == ERROR_SUCCESS) {
    RegCloseKey(h);
    return false;
  }
  return true;
}
