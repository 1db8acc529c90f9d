// Driver files reported as items: each file found in the system folders under the Windows
// directory (or, in the folder mode, also each one missed) becomes an item named by its
// path with its date, size, link time stamp, versions, language and version texts.
#pragma once
#include <string>

class CInfoItem;

enum DriverListMode : int {
  kDriverFolderMode = 1,     // entries are file names in system, system32, system32\drivers
  kDriverImagePathMode = 0,  // entries are service image paths (any value other than 1)
};

// Appends to the parent one item for the file: named by the path with a child per
// property read, or, when the file cannot be opened, valued by the "not found" label and
// flagged 0x20.
void GetDriverInfoCore(CInfoItem* parent, std::string path);
// The same, through a copy of the path.
void GetDriverFileInfo(CInfoItem* parent, std::string path);
// Appends the items of every file the comma-separated list names. An empty list gives one
// item named by the "no driver list" label.
void GetDriverInfo(CInfoItem* parent, std::string list, int mode);
