#include "textutil/registry_tree.h"

#include <cstring>
#include <utility>
#include <vector>

namespace {

// Buffer sizes the walks start with; both grow when the system answers "more data".
constexpr DWORD kNameStart = 1024;
constexpr DWORD kDataStart = 4096;
// Names never grow past this (the system's own limit is far below it).
constexpr DWORD kNameLimit = 65536;
// Attempts at one index: a value that keeps growing between the calls stops the attempts.
constexpr int kGrowAttempts = 16;

struct TreeValue {
  std::string name;
  DWORD type;
  std::string data;
};

// One key of a read tree: its name below its parent, its depth (0 for the top), values.
struct TreeNode {
  std::string name;
  size_t depth;
  std::vector<TreeValue> values;
};

struct ReadTree {
  std::vector<TreeNode> nodes;  // depth first, each key before its subkeys
  LONG firstError = ERROR_SUCCESS;
  void Fail(LONG rc) {
    if (firstError == ERROR_SUCCESS) firstError = rc;
  }
};

// The name of the subkey at index; false at the end or on an error (error set, or
// ERROR_NO_MORE_ITEMS at the end).
bool SubkeyAt(RegistryAccess& r, HKEY key, DWORD index, std::vector<char>& buffer,
              std::string* name, LONG* error) {
  for (int attempt = 0; attempt < kGrowAttempts; ++attempt) {
    DWORD size = static_cast<DWORD>(buffer.size());
    LONG rc = r.EnumKey(key, index, buffer.data(), &size);
    if (rc == ERROR_SUCCESS) {
      name->assign(buffer.data(), size < buffer.size() ? size : buffer.size());
      return true;
    }
    if (rc != ERROR_MORE_DATA || buffer.size() >= kNameLimit) {
      *error = rc;
      return false;
    }
    buffer.resize(buffer.size() * 2);
  }
  *error = ERROR_MORE_DATA;
  return false;
}

// Reads every value of key into node; a value that cannot be read is recorded in tree.
void ReadValues(RegistryAccess& r, HKEY key, std::vector<char>& nameBuffer,
                std::vector<BYTE>& dataBuffer, TreeNode* node, ReadTree* tree) {
  for (DWORD index = 0;; ++index) {
    LONG rc = ERROR_MORE_DATA;
    for (int attempt = 0; attempt < kGrowAttempts && rc == ERROR_MORE_DATA; ++attempt) {
      DWORD nameSize = static_cast<DWORD>(nameBuffer.size());
      DWORD dataSize = static_cast<DWORD>(dataBuffer.size());
      DWORD type = REG_NONE;
      rc = r.EnumValue(key, index, nameBuffer.data(), &nameSize, &type, dataBuffer.data(),
                       &dataSize);
      if (rc == ERROR_SUCCESS) {
        if (nameSize > nameBuffer.size()) nameSize = static_cast<DWORD>(nameBuffer.size());
        if (dataSize > dataBuffer.size()) dataSize = static_cast<DWORD>(dataBuffer.size());
        node->values.push_back(TreeValue{
            std::string(nameBuffer.data(), nameSize), type,
            std::string(reinterpret_cast<const char*>(dataBuffer.data()), dataSize)});
      } else if (rc == ERROR_MORE_DATA) {
        // The data size is told when the data did not fit; otherwise the name did not.
        if (dataSize > dataBuffer.size()) {
          dataBuffer.resize(dataSize);
        } else if (nameBuffer.size() < kNameLimit) {
          nameBuffer.resize(nameBuffer.size() * 2);
        } else {
          break;
        }
      }
    }
    if (rc == ERROR_NO_MORE_ITEMS) return;
    if (rc != ERROR_SUCCESS) {
      // This value stays behind; the ones after it are still read.
      tree->Fail(rc);
      if (rc != ERROR_MORE_DATA) return;
    }
  }
}

// Reads the tree below the open key top. Keys are opened for reading one level at a time.
void ReadWholeTree(RegistryAccess& r, HKEY top, ReadTree* tree) {
  std::vector<char> nameBuffer(kNameStart);
  std::vector<BYTE> dataBuffer(kDataStart);
  struct Level {
    HKEY key;
    DWORD next;
  };
  tree->nodes.push_back(TreeNode{std::string(), 0, {}});
  ReadValues(r, top, nameBuffer, dataBuffer, &tree->nodes.back(), tree);
  std::vector<Level> levels{Level{top, 0}};
  std::string name;
  while (!levels.empty()) {
    Level& level = levels.back();
    LONG error = ERROR_SUCCESS;
    if (!SubkeyAt(r, level.key, level.next, nameBuffer, &name, &error)) {
      if (error != ERROR_NO_MORE_ITEMS) tree->Fail(error);
      if (levels.size() > 1) r.Close(level.key);
      levels.pop_back();
      continue;
    }
    ++level.next;
    HKEY child = nullptr;
    LONG rc = r.Open(level.key, name.c_str(), KEY_READ, &child);
    if (rc != ERROR_SUCCESS) {
      tree->Fail(rc);
      continue;
    }
    tree->nodes.push_back(TreeNode{name, levels.size(), {}});
    ReadValues(r, child, nameBuffer, dataBuffer, &tree->nodes.back(), tree);
    levels.push_back(Level{child, 0});
  }
}

// Writes the read tree into the new key top; the first failure is recorded in tree.
void WriteWholeTree(RegistryAccess& r, HKEY top, ReadTree* tree) {
  std::vector<HKEY> open{top};  // open[d]: the key written at depth d, or null
  for (const TreeNode& node : tree->nodes) {
    HKEY key = top;
    if (node.depth > 0) {
      while (open.size() > node.depth) {
        if (open.back()) r.Close(open.back());
        open.pop_back();
      }
      HKEY parent = open.back();
      key = nullptr;
      if (parent) {
        DWORD disposition = 0;
        LONG rc = r.Create(parent, node.name.c_str(), &key, &disposition);
        if (rc != ERROR_SUCCESS) {
          tree->Fail(rc);
          key = nullptr;
        }
      }
      open.push_back(key);  // a null entry keeps the keys below it from being written
    }
    if (!key) continue;
    for (const TreeValue& v : node.values) {
      LONG rc = r.SetValue(key, v.name.c_str(), v.type,
                           reinterpret_cast<const BYTE*>(v.data.data()),
                           static_cast<DWORD>(v.data.size()));
      if (rc != ERROR_SUCCESS) tree->Fail(rc);
    }
  }
  for (size_t i = 1; i < open.size(); ++i)
    if (open[i]) r.Close(open[i]);
}

// Number of keys of the tree below the open key top, top included; 0 when the walk could
// not see all of it.
size_t CountKeys(RegistryAccess& r, HKEY top) {
  std::vector<char> nameBuffer(kNameStart);
  struct Level {
    HKEY key;
    DWORD next;
  };
  std::vector<Level> levels{Level{top, 0}};
  size_t count = 1;
  bool whole = true;
  std::string name;
  while (!levels.empty()) {
    Level& level = levels.back();
    LONG error = ERROR_SUCCESS;
    if (!SubkeyAt(r, level.key, level.next, nameBuffer, &name, &error)) {
      if (error != ERROR_NO_MORE_ITEMS) whole = false;
      if (levels.size() > 1) r.Close(level.key);
      levels.pop_back();
      continue;
    }
    ++level.next;
    HKEY child = nullptr;
    if (r.Open(level.key, name.c_str(), KEY_READ, &child) != ERROR_SUCCESS) {
      whole = false;
      continue;
    }
    ++count;
    levels.push_back(Level{child, 0});
  }
  return whole ? count : 0;
}

// The names of a registry path, upper-cased as the system compares them; empty names
// between backslashes are left out. A backslash that is a trail byte is part of its
// character.
std::vector<std::string> FoldedNames(const std::string& path) {
  std::vector<std::string> names;
  std::string current;
  for (size_t i = 0; i < path.size(); ++i) {
    const char c = path[i];
    if (IsDBCSLeadByte(static_cast<BYTE>(c)) && i + 1 < path.size()) {
      current += c;
      current += path[++i];
    } else if (c == '\\') {
      if (!current.empty()) names.push_back(std::move(current));
      current.clear();
    } else {
      current += c;
    }
  }
  if (!current.empty()) names.push_back(std::move(current));
  for (std::string& n : names) CharUpperBuffA(&n[0], static_cast<DWORD>(n.size()));
  return names;
}

}  // namespace

LONG RegistryAccess::Open(HKEY parent, const char* name, REGSAM access, HKEY* key) {
  return RegOpenKeyExA(parent, name, 0, access, key);
}

LONG RegistryAccess::Create(HKEY parent, const char* name, HKEY* key, DWORD* disposition) {
  char emptyClass[1] = {0};
  return RegCreateKeyExA(parent, name, 0, emptyClass, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                         nullptr, key, disposition);
}

LONG RegistryAccess::EnumValue(HKEY key, DWORD index, char* name, DWORD* nameSize, DWORD* type,
                               BYTE* data, DWORD* dataSize) {
  return RegEnumValueA(key, index, name, nameSize, nullptr, type, data, dataSize);
}

LONG RegistryAccess::EnumKey(HKEY key, DWORD index, char* name, DWORD* nameSize) {
  return RegEnumKeyExA(key, index, name, nameSize, nullptr, nullptr, nullptr, nullptr);
}

LONG RegistryAccess::SetValue(HKEY key, const char* name, DWORD type, const BYTE* data,
                              DWORD size) {
  return RegSetValueExA(key, name, 0, type, data, size);
}

LONG RegistryAccess::DeleteKey(HKEY parent, const char* name) {
  return RegDeleteKeyA(parent, name);
}

LONG RegistryAccess::Close(HKEY key) { return RegCloseKey(key); }

bool RegistryPathWithin(const std::string& path, const std::string& base) {
  const std::vector<std::string> p = FoldedNames(path);
  const std::vector<std::string> b = FoldedNames(base);
  if (p.size() < b.size()) return false;
  for (size_t i = 0; i < b.size(); ++i)
    if (p[i] != b[i]) return false;
  return true;
}

LONG CopyRegistryTreeWith(RegistryAccess& r, HKEY destinationParent,
                          const char* destinationName, HKEY sourceParent,
                          const char* sourceName, TreeCopyOutcome* outcome) {
  TreeCopyOutcome ignored;
  if (!outcome) outcome = &ignored;
  *outcome = TreeCopyOutcome::kFailed;
  if (!destinationName || !sourceName) return ERROR_INVALID_PARAMETER;
  HKEY source = nullptr;
  LONG rc = r.Open(sourceParent, sourceName, KEY_ALL_ACCESS, &source);
  if (rc != ERROR_SUCCESS) return rc;
  // The whole source is read before the destination exists, so a destination inside the
  // source is not part of what is copied.
  ReadTree tree;
  ReadWholeTree(r, source, &tree);
  // An empty name stands for the parent itself, which is there already (some systems
  // call it new when asked to create it).
  if (FoldedNames(destinationName).empty()) {
    *outcome = TreeCopyOutcome::kDestinationExisted;
    return r.Close(source);
  }
  HKEY destination = nullptr;
  DWORD disposition = 0;
  rc = r.Create(destinationParent, destinationName, &destination, &disposition);
  if (rc != ERROR_SUCCESS) {
    r.Close(source);
    return rc;
  }
  if (disposition != REG_CREATED_NEW_KEY) {
    r.Close(destination);
    *outcome = TreeCopyOutcome::kDestinationExisted;
    return r.Close(source);
  }
  WriteWholeTree(r, destination, &tree);
  r.Close(destination);
  const LONG closed = r.Close(source);
  if (tree.firstError != ERROR_SUCCESS) {
    *outcome = TreeCopyOutcome::kIncomplete;
    return tree.firstError;
  }
  *outcome = TreeCopyOutcome::kComplete;
  return closed;
}

// true for a subkey name that names the parent key itself ("", "\\"): a delete or a move
// through it would take the parent with everything in it.
bool NamesTheParent(const char* name) { return FoldedNames(name).empty(); }

LONG DeleteRegistryTreeWith(RegistryAccess& r, HKEY parent, const char* name) {
  struct Level {
    HKEY key;
    std::string name;  // below the level before it (the first: below parent)
    DWORD skip;        // subkeys at the front that could not be deleted
  };
  if (!name || NamesTheParent(name)) return ERROR_INVALID_PARAMETER;
  std::vector<Level> levels;
  std::vector<char> nameBuffer(kNameStart);
  HKEY top = nullptr;
  if (r.Open(parent, name, KEY_ALL_ACCESS, &top) == ERROR_SUCCESS)
    levels.push_back(Level{top, name, 0});
  std::string sub;
  while (!levels.empty()) {
    Level& level = levels.back();
    LONG error = ERROR_SUCCESS;
    if (SubkeyAt(r, level.key, level.skip, nameBuffer, &sub, &error)) {
      HKEY child = nullptr;
      if (r.Open(level.key, sub.c_str(), KEY_ALL_ACCESS, &child) == ERROR_SUCCESS) {
        levels.push_back(Level{child, sub, 0});
      } else if (r.DeleteKey(level.key, sub.c_str()) != ERROR_SUCCESS) {
        ++level.skip;
      }
      continue;
    }
    Level done = std::move(levels.back());
    levels.pop_back();
    r.Close(done.key);
    if (levels.empty()) break;  // the top key goes below
    if (r.DeleteKey(levels.back().key, done.name.c_str()) != ERROR_SUCCESS)
      ++levels.back().skip;
  }
  r.DeleteKey(parent, name);
  return ERROR_SUCCESS;
}

LONG MoveRegistryTreeWith(RegistryAccess& r, HKEY destinationParent,
                          const char* destinationName, HKEY sourceParent,
                          const char* sourceName) {
  if (!destinationName || !sourceName || NamesTheParent(destinationName) ||
      NamesTheParent(sourceName))
    return ERROR_INVALID_PARAMETER;
  if (destinationParent == sourceParent && RegistryPathWithin(destinationName, sourceName))
    return ERROR_SUCCESS;
  // The source's size before the copy tells afterwards whether the new key landed inside
  // it, which names alone cannot show when the two parents are different handles.
  HKEY source = nullptr;
  if (r.Open(sourceParent, sourceName, KEY_READ, &source) != ERROR_SUCCESS)
    return ERROR_SUCCESS;
  const size_t before = CountKeys(r, source);
  r.Close(source);
  if (before == 0) return ERROR_SUCCESS;
  TreeCopyOutcome outcome;
  CopyRegistryTreeWith(r, destinationParent, destinationName, sourceParent, sourceName,
                       &outcome);
  if (outcome == TreeCopyOutcome::kDestinationExisted || outcome == TreeCopyOutcome::kFailed)
    return ERROR_SUCCESS;
  size_t after = 0;
  if (r.Open(sourceParent, sourceName, KEY_READ, &source) == ERROR_SUCCESS) {
    after = CountKeys(r, source);
    r.Close(source);
  }
  if (outcome != TreeCopyOutcome::kComplete || after != before) {
    // The source stays as it was, and the new key made for the copy goes again.
    DeleteRegistryTreeWith(r, destinationParent, destinationName);
    return ERROR_SUCCESS;
  }
  return DeleteRegistryTreeWith(r, sourceParent, sourceName);
}

LONG CopyRegistryTree(HKEY destinationParent, const char* destinationName, HKEY sourceParent,
                      const char* sourceName) {
  RegistryAccess system;
  return CopyRegistryTreeWith(system, destinationParent, destinationName, sourceParent,
                              sourceName, nullptr);
}

void DeleteRegistryTree(HKEY parent, const char* name) {
  RegistryAccess system;
  DeleteRegistryTreeWith(system, parent, name);
}

void MoveRegistryTree(HKEY destinationParent, const char* destinationName, HKEY sourceParent,
                      const char* sourceName) {
  RegistryAccess system;
  MoveRegistryTreeWith(system, destinationParent, destinationName, sourceParent, sourceName);
}
