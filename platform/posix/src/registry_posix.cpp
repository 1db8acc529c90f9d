// The registry: an in-memory store of keys and values with the Win32 meaning of each
// call. Key and value names compare without regard to case (through CharUpperBuffA, so
// full-width letters too). The system leaves the order of enumeration open; here subkeys
// and values both enumerate in the order of their lower-cased names, as Wine does.
// Handles carry the access they were opened with.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "tav/platform.h"
#include "tav/regfile.h"

namespace {

constexpr DWORD kGenericRead = 0x80000000;
constexpr DWORD kGenericWrite = 0x40000000;
constexpr DWORD kGenericExecute = 0x20000000;
constexpr DWORD kGenericAll = 0x10000000;
constexpr DWORD kMaximumAllowed = 0x02000000;
constexpr LSTATUS kBadPathname = 161;  // ERROR_BAD_PATHNAME
constexpr LSTATUS kNoAccess = 998;     // ERROR_NOACCESS: data to read is not there

struct Value {
  std::string name;
  DWORD type = REG_NONE;
  std::string data;
};

struct Key {
  std::string name;
  std::map<std::string, std::shared_ptr<Key>> subkeys;  // by Fold(name)
  std::map<std::string, Value> values;                  // by Fold(name)
  bool deleted = false;

  Key() = default;
  Key(const Key&) = delete;
  Key& operator=(const Key&) = delete;
  // Children are released one level at a time, so a deep tree does not recurse.
  ~Key() {
    std::vector<std::shared_ptr<Key>> pending;
    for (auto& s : subkeys) pending.push_back(std::move(s.second));
    subkeys.clear();
    while (!pending.empty()) {
      std::shared_ptr<Key> k = std::move(pending.back());
      pending.pop_back();
      for (auto& s : k->subkeys) pending.push_back(std::move(s.second));
      k->subkeys.clear();
    }
  }
};

bool IsLead(char c) { return IsDBCSLeadByte(static_cast<BYTE>(c)) != 0; }

// The key names and value names compare by: upper case through the code page, then ASCII
// capitals back to small letters, which gives the order of enumeration.
std::string Fold(const std::string& name) {
  std::string folded = name;
  if (folded.empty()) return folded;
  CharUpperBuffA(&folded[0], static_cast<DWORD>(folded.size()));
  for (size_t i = 0; i < folded.size(); ++i) {
    if (IsLead(folded[i])) {
      ++i;
    } else if (folded[i] >= 'A' && folded[i] <= 'Z') {
      folded[i] = static_cast<char>(folded[i] - 'A' + 'a');
    }
  }
  return folded;
}

bool IsStringType(DWORD type) {
  return type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ;
}

// The names of a path, split at backslashes that are not trail bytes; empty names between
// two backslashes and a backslash at the end are passed over. false for a path that starts
// with a backslash.
bool SplitPath(const char* path, std::vector<std::string>* parts) {
  parts->clear();
  if (!path || !*path) return true;
  if (*path == '\\') return false;
  std::string current;
  for (const char* p = path; *p; ++p) {
    if (IsLead(*p) && p[1]) {
      current += *p++;
      current += *p;
    } else if (*p == '\\') {
      if (!current.empty()) parts->push_back(std::move(current));
      current.clear();
    } else {
      current += *p;
    }
  }
  if (!current.empty()) parts->push_back(std::move(current));
  return true;
}

DWORD MapAccess(REGSAM sam) {
  DWORD access = sam & ~static_cast<DWORD>(KEY_WOW64_32KEY | KEY_WOW64_64KEY);
  if (access & (kGenericAll | kMaximumAllowed)) access |= KEY_ALL_ACCESS;
  if (access & kGenericRead) access |= KEY_READ;
  if (access & kGenericWrite) access |= KEY_WRITE;
  if (access & kGenericExecute) access |= KEY_READ;
  return access;
}

class Store {
 public:
  std::mutex lock;

  // Loads the files of TAVILON_REGISTRY the first time; the caller holds the lock.
  void EnsureLoaded() {
    if (loaded_) return;
    loaded_ = true;
    const char* files = getenv("TAVILON_REGISTRY");
    if (!files) return;
    std::string list = files;
    size_t from = 0;
    while (from <= list.size()) {
      size_t colon = list.find(':', from);
      std::string path = list.substr(from, colon == std::string::npos ? colon : colon - from);
      if (!path.empty()) {
        std::vector<RegFileEntry> entries;
        std::string error;
        if (ParseRegFile(path, &entries, &error)) {
          Apply(entries);
        } else {
          fprintf(stderr, "TAVILON_REGISTRY: %s (file not loaded)\n", error.c_str());
        }
      }
      if (colon == std::string::npos) break;
      from = colon + 1;
    }
  }

  void Reset() {
    roots_.clear();
    handles_.clear();
    loaded_ = false;
  }

  // What was loaded counts as what the variable names.
  void MarkLoaded() { loaded_ = true; }

  void Apply(const std::vector<RegFileEntry>& entries) {
    for (const RegFileEntry& e : entries) {
      std::shared_ptr<Key> root = Root(e.root);
      if (!root) continue;
      switch (e.kind) {
        case RegFileEntry::kCreateKey:
          Create(root, e.path, nullptr);
          break;
        case RegFileEntry::kDeleteKey:
          DeleteTree(root, e.path);
          break;
        case RegFileEntry::kSetValue:
          SetValue(*Create(root, e.path, nullptr), e.name, e.type, e.data);
          break;
        case RegFileEntry::kDeleteValue:
          if (std::shared_ptr<Key> k = Find(root, e.path)) DeleteValue(*k, e.name);
          break;
      }
    }
  }

  // The key behind a handle with the access asked for; status says why there is none.
  std::shared_ptr<Key> Resolve(HKEY handle, DWORD need, LSTATUS* status) {
    DWORD access = 0;
    std::shared_ptr<Key> key = Root(handle);
    if (key) {
      access = KEY_ALL_ACCESS;
    } else {
      auto it = handles_.find(reinterpret_cast<uintptr_t>(handle));
      if (it == handles_.end()) {
        *status = ERROR_INVALID_HANDLE;
        return nullptr;
      }
      key = it->second.key;
      access = it->second.access;
    }
    if (key->deleted) {
      *status = ERROR_KEY_DELETED;
      return nullptr;
    }
    if ((access & need) != need) {
      *status = ERROR_ACCESS_DENIED;
      return nullptr;
    }
    *status = ERROR_SUCCESS;
    return key;
  }

  HKEY NewHandle(std::shared_ptr<Key> key, DWORD access) {
    next_ += 4;
    handles_[next_] = Handle{std::move(key), access};
    return reinterpret_cast<HKEY>(next_);
  }

  bool Close(HKEY handle) {
    if (Root(handle)) return true;
    return handles_.erase(reinterpret_cast<uintptr_t>(handle)) == 1;
  }

  static std::shared_ptr<Key> Find(std::shared_ptr<Key> key, const std::vector<std::string>& path) {
    for (const std::string& name : path) {
      auto it = key->subkeys.find(Fold(name));
      if (it == key->subkeys.end()) return nullptr;
      key = it->second;
    }
    return key;
  }

  static std::shared_ptr<Key> Create(std::shared_ptr<Key> key,
                                     const std::vector<std::string>& path, bool* created) {
    if (created) *created = false;
    for (const std::string& name : path) {
      std::shared_ptr<Key>& slot = key->subkeys[Fold(name)];
      if (!slot) {
        slot = std::make_shared<Key>();
        slot->name = name;
        if (created) *created = true;
      }
      key = slot;
    }
    return key;
  }

  // Removes the key at the path with everything below it; false when there is none.
  static bool DeleteTree(const std::shared_ptr<Key>& root, const std::vector<std::string>& path) {
    if (path.empty()) return false;
    std::shared_ptr<Key> parent =
        Find(root, std::vector<std::string>(path.begin(), path.end() - 1));
    if (!parent) return false;
    auto it = parent->subkeys.find(Fold(path.back()));
    if (it == parent->subkeys.end()) return false;
    MarkDeleted(it->second);
    parent->subkeys.erase(it);
    return true;
  }

  static void MarkDeleted(const std::shared_ptr<Key>& top) {
    std::vector<Key*> pending{top.get()};
    while (!pending.empty()) {
      Key* k = pending.back();
      pending.pop_back();
      k->deleted = true;
      for (auto& s : k->subkeys) pending.push_back(s.second.get());
    }
  }

  static Value* FindValue(Key& key, const std::string& name) {
    auto it = key.values.find(Fold(name));
    return it == key.values.end() ? nullptr : &it->second;
  }

  // A value set again keeps the name it was first given.
  static void SetValue(Key& key, const std::string& name, DWORD type, std::string data) {
    Value& v = key.values[Fold(name)];
    if (v.name.empty()) v.name = name;
    v.type = type;
    v.data = std::move(data);
  }

  static bool DeleteValue(Key& key, const std::string& name) {
    return key.values.erase(Fold(name)) == 1;
  }

 private:
  struct Handle {
    std::shared_ptr<Key> key;
    DWORD access;
  };

  std::shared_ptr<Key> Root(HKEY handle) {
    uintptr_t value = reinterpret_cast<uintptr_t>(handle);
    const uintptr_t predefined[] = {
        reinterpret_cast<uintptr_t>(HKEY_CLASSES_ROOT), reinterpret_cast<uintptr_t>(HKEY_CURRENT_USER),
        reinterpret_cast<uintptr_t>(HKEY_LOCAL_MACHINE), reinterpret_cast<uintptr_t>(HKEY_USERS),
        reinterpret_cast<uintptr_t>(HKEY_CURRENT_CONFIG)};
    for (uintptr_t p : predefined) {
      if (p != value) continue;
      std::shared_ptr<Key>& root = roots_[p];
      if (!root) root = std::make_shared<Key>();
      return root;
    }
    return nullptr;
  }

  bool loaded_ = false;
  std::map<uintptr_t, std::shared_ptr<Key>> roots_;
  std::map<uintptr_t, Handle> handles_;
  uintptr_t next_ = 0x1000;
};

// Destroyed when the module is unloaded or the program ends, so a plug-in loaded and
// released again leaves nothing behind.
Store& TheStore() {
  static Store store;
  return store;
}

// Copies a name into a caller buffer of *size characters (NUL included); *size becomes the
// length without the NUL, or stays when it did not fit.
LSTATUS PutName(const std::string& name, LPSTR buffer, LPDWORD size) {
  if (!buffer || !size) return ERROR_INVALID_PARAMETER;
  if (name.size() + 1 > *size) return ERROR_MORE_DATA;
  memcpy(buffer, name.c_str(), name.size() + 1);
  *size = static_cast<DWORD>(name.size());
  return ERROR_SUCCESS;
}

// Value data into a caller buffer: the size always, the bytes when they fit. A text that
// was stored without its NUL gets one after it when the buffer has room, not counted in
// the size, as the system does.
LSTATUS PutData(const Value& v, LPDWORD type, LPBYTE data, LPDWORD size) {
  if (data && !size) return ERROR_INVALID_PARAMETER;
  if (type) *type = v.type;
  if (!size) return ERROR_SUCCESS;
  const DWORD needed = static_cast<DWORD>(v.data.size());
  if (data && needed > *size) {
    *size = needed;
    return ERROR_MORE_DATA;
  }
  if (data && needed) memcpy(data, v.data.data(), needed);
  if (data && IsStringType(v.type) && needed && v.data.back() != '\0' && needed < *size)
    data[needed] = 0;
  *size = needed;
  return ERROR_SUCCESS;
}

// Runs body(store, key) under the store's lock with the key behind the handle, when it
// was opened with the access asked for; otherwise answers why not.
template <typename Body>
LSTATUS WithKey(HKEY handle, DWORD need, Body body) {
  Store& s = TheStore();
  std::lock_guard<std::mutex> guard(s.lock);
  s.EnsureLoaded();
  LSTATUS status;
  std::shared_ptr<Key> k = s.Resolve(handle, need, &status);
  if (!k) return status;
  return body(s, k);
}

// As WithKey for a path of subkey names below the handle's key (no access needed on it):
// body(store, base, path); a path that starts with a backslash is refused.
template <typename Body>
LSTATUS WithSubKeyPath(HKEY handle, LPCSTR subKey, Body body) {
  return WithKey(handle, 0, [&](Store& s, const std::shared_ptr<Key>& base) -> LSTATUS {
    std::vector<std::string> path;
    if (!SplitPath(subKey, &path)) return kBadPathname;
    return body(s, base, path);
  });
}

}  // namespace

LSTATUS RegOpenKeyExA(HKEY key, LPCSTR subKey, DWORD, REGSAM sam, PHKEY result) {
  if (!result) return ERROR_INVALID_PARAMETER;
  return WithSubKeyPath(key, subKey, [&](Store& s, const std::shared_ptr<Key>& base,
                                         const std::vector<std::string>& path) -> LSTATUS {
    std::shared_ptr<Key> found = Store::Find(base, path);
    if (!found) return ERROR_FILE_NOT_FOUND;
    *result = s.NewHandle(found, MapAccess(sam));
    return ERROR_SUCCESS;
  });
}

LSTATUS RegCreateKeyExA(HKEY key, LPCSTR subKey, DWORD, LPSTR, DWORD, REGSAM sam, void*,
                        PHKEY result, LPDWORD disposition) {
  if (!result) return ERROR_INVALID_PARAMETER;
  return WithSubKeyPath(key, subKey, [&](Store& s, const std::shared_ptr<Key>& base,
                                         const std::vector<std::string>& path) -> LSTATUS {
    bool created = false;
    std::shared_ptr<Key> k = Store::Create(base, path, &created);
    *result = s.NewHandle(k, MapAccess(sam));
    if (disposition) *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
    return ERROR_SUCCESS;
  });
}

LSTATUS RegCloseKey(HKEY key) {
  Store& s = TheStore();
  std::lock_guard<std::mutex> guard(s.lock);
  return s.Close(key) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

LSTATUS RegQueryValueExA(HKEY key, LPCSTR valueName, LPDWORD reserved, LPDWORD type,
                         LPBYTE data, LPDWORD dataSize) {
  if (reserved) return ERROR_INVALID_PARAMETER;
  return WithKey(key, KEY_QUERY_VALUE, [&](Store&, const std::shared_ptr<Key>& k) -> LSTATUS {
    const Value* v = Store::FindValue(*k, valueName ? valueName : "");
    if (!v) return ERROR_FILE_NOT_FOUND;
    return PutData(*v, type, data, dataSize);
  });
}

LSTATUS RegSetValueExA(HKEY key, LPCSTR valueName, DWORD, DWORD type, const BYTE* data,
                       DWORD dataSize) {
  if (!data && dataSize) return kNoAccess;
  return WithKey(key, KEY_SET_VALUE, [&](Store&, const std::shared_ptr<Key>& k) -> LSTATUS {
    std::string bytes(reinterpret_cast<const char*>(data), data ? dataSize : 0);
    Store::SetValue(*k, valueName ? valueName : "", type, std::move(bytes));
    return ERROR_SUCCESS;
  });
}

LSTATUS RegDeleteValueA(HKEY key, LPCSTR valueName) {
  return WithKey(key, KEY_SET_VALUE, [&](Store&, const std::shared_ptr<Key>& k) -> LSTATUS {
    return Store::DeleteValue(*k, valueName ? valueName : "") ? ERROR_SUCCESS
                                                               : ERROR_FILE_NOT_FOUND;
  });
}

LSTATUS RegDeleteKeyA(HKEY key, LPCSTR subKey) {
  if (!subKey) return ERROR_INVALID_PARAMETER;
  return WithSubKeyPath(key, subKey, [](Store&, const std::shared_ptr<Key>& base,
                                        const std::vector<std::string>& path) -> LSTATUS {
    if (path.empty()) return ERROR_ACCESS_DENIED;  // a key does not delete itself here
    std::shared_ptr<Key> target = Store::Find(base, path);
    if (!target) return ERROR_FILE_NOT_FOUND;
    if (!target->subkeys.empty()) return ERROR_ACCESS_DENIED;  // only a key without subkeys
    Store::DeleteTree(base, path);
    return ERROR_SUCCESS;
  });
}

LSTATUS RegEnumKeyExA(HKEY key, DWORD index, LPSTR name, LPDWORD nameSize, LPDWORD reserved,
                      LPSTR keyClass, LPDWORD classSize, PFILETIME lastWrite) {
  if (reserved) return ERROR_INVALID_PARAMETER;
  auto enumerate = [&](Store&, const std::shared_ptr<Key>& k) -> LSTATUS {
    if (index >= k->subkeys.size()) return ERROR_NO_MORE_ITEMS;
    auto it = k->subkeys.begin();
    std::advance(it, index);
    LSTATUS put = PutName(it->second->name, name, nameSize);
    if (put != ERROR_SUCCESS) return put;
    if (keyClass && classSize && *classSize) keyClass[0] = 0;
    if (classSize) *classSize = 0;
    if (lastWrite) *lastWrite = FILETIME{0, 0};
    return ERROR_SUCCESS;
  };
  return WithKey(key, KEY_ENUMERATE_SUB_KEYS, enumerate);
}

LSTATUS RegEnumValueA(HKEY key, DWORD index, LPSTR name, LPDWORD nameSize, LPDWORD reserved,
                      LPDWORD type, LPBYTE data, LPDWORD dataSize) {
  if (reserved) return ERROR_INVALID_PARAMETER;
  return WithKey(key, KEY_QUERY_VALUE, [&](Store&, const std::shared_ptr<Key>& k) -> LSTATUS {
    if (index >= k->values.size()) return ERROR_NO_MORE_ITEMS;
    auto it = k->values.begin();
    std::advance(it, index);
    const Value& v = it->second;
    if (!name || !nameSize) return ERROR_INVALID_PARAMETER;
    if (data && !dataSize) return ERROR_INVALID_PARAMETER;
    // Neither the name nor the data is written unless both fit; the data size is told.
    const bool nameFits = v.name.size() + 1 <= *nameSize;
    const bool dataFits = !data || v.data.size() <= *dataSize;
    if (!nameFits || !dataFits) {
      if (dataSize) *dataSize = static_cast<DWORD>(v.data.size());
      return ERROR_MORE_DATA;
    }
    PutName(v.name, name, nameSize);
    return PutData(v, type, data, dataSize);
  });
}

bool LoadRegFile(const std::string& path, std::string* error) {
  std::vector<RegFileEntry> entries;
  if (!ParseRegFile(path, &entries, error)) return false;
  Store& s = TheStore();
  std::lock_guard<std::mutex> guard(s.lock);
  s.EnsureLoaded();
  s.Apply(entries);
  return true;
}

bool LoadRegFileText(const std::string& bytes, const std::string& origin, std::string* error) {
  std::vector<RegFileEntry> entries;
  if (!ParseRegFileText(bytes, origin, &entries, error)) return false;
  Store& s = TheStore();
  std::lock_guard<std::mutex> guard(s.lock);
  s.EnsureLoaded();
  s.Apply(entries);
  return true;
}

bool UseOnlyRegFile(const std::string& path, std::string* error) {
  std::vector<RegFileEntry> entries;
  const bool ok = ParseRegFile(path, &entries, error);
  Store& s = TheStore();
  std::lock_guard<std::mutex> guard(s.lock);
  s.Reset();
  s.MarkLoaded();
  if (ok) s.Apply(entries);
  return ok;
}

void ResetRegistryStore() {
  Store& s = TheStore();
  std::lock_guard<std::mutex> guard(s.lock);
  s.Reset();
}
