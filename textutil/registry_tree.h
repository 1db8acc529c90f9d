// Copying, deleting and moving a registry key with all its values and subkeys.
//
// The walks keep their place on a list of their own, so a tree of any depth is handled
// without recursion. A copy reads the whole source before it writes, so a destination
// below the source receives the source as it was and the walk ends.
#pragma once
#include <string>

#include "tav/platform.h"

// The registry calls the walks make. The default members call the system; a subclass can
// put faults between them.
class RegistryAccess {
 public:
  RegistryAccess() = default;
  virtual ~RegistryAccess() = default;
  RegistryAccess(const RegistryAccess&) = delete;
  RegistryAccess& operator=(const RegistryAccess&) = delete;

  virtual LONG Open(HKEY parent, const char* name, REGSAM access, HKEY* key);
  virtual LONG Create(HKEY parent, const char* name, HKEY* key, DWORD* disposition);
  virtual LONG EnumValue(HKEY key, DWORD index, char* name, DWORD* nameSize, DWORD* type,
                         BYTE* data, DWORD* dataSize);
  virtual LONG EnumKey(HKEY key, DWORD index, char* name, DWORD* nameSize);
  virtual LONG SetValue(HKEY key, const char* name, DWORD type, const BYTE* data, DWORD size);
  virtual LONG DeleteKey(HKEY parent, const char* name);
  virtual LONG Close(HKEY key);
};

// How a copy ended.
enum class TreeCopyOutcome {
  kComplete,            // a new destination key holds everything the source held
  kDestinationExisted,  // the destination was there already and is unchanged
  kIncomplete,          // a new destination key holds part of the source
  kFailed,              // the source could not be opened or the destination not created
};

// Copies the key source name below source parent, with its values and subkeys, to a new
// key destination name below destination parent. Answers 0 when everything was copied, and
// also when the destination existed already (it is left unchanged); otherwise the system's
// error code: of opening the source, of creating the destination, or of the first value or
// subkey that could not be read or written (the rest is still copied).
LONG CopyRegistryTree(HKEY destinationParent, const char* destinationName, HKEY sourceParent,
                      const char* sourceName);

// Deletes the key name below parent with all its subkeys, each key after its subkeys. A
// subkey that cannot be deleted is passed over, and so are the keys above it. An empty
// name (or one of backslashes alone), which would name the parent itself, deletes nothing.
void DeleteRegistryTree(HKEY parent, const char* name);

// Copies the source to a new destination key and deletes the source only when the copy is
// complete. Does nothing when the destination exists already (also when it is the source
// itself, in any letter case) and refuses a destination that lies inside the source; when
// the copy stays incomplete, the source stays and the new key made for it goes again. An
// empty source or destination name (the parent itself) moves nothing.
void MoveRegistryTree(HKEY destinationParent, const char* destinationName, HKEY sourceParent,
                      const char* sourceName);

// The same walks over the calls of access; the copy also tells how it ended. Delete and
// move answer ERROR_INVALID_PARAMETER for a name they refuse (null, or naming the parent
// itself), ERROR_SUCCESS otherwise.
LONG CopyRegistryTreeWith(RegistryAccess& access, HKEY destinationParent,
                          const char* destinationName, HKEY sourceParent,
                          const char* sourceName, TreeCopyOutcome* outcome);
LONG DeleteRegistryTreeWith(RegistryAccess& access, HKEY parent, const char* name);
LONG MoveRegistryTreeWith(RegistryAccess& access, HKEY destinationParent,
                          const char* destinationName, HKEY sourceParent, const char* sourceName);

// true when path names the key base or a key below it, both relative to the same parent:
// names compare without regard to case (the system's upper-casing), empty names between
// backslashes do not count.
bool RegistryPathWithin(const std::string& path, const std::string& base);
