// Case-insensitive lookups of names in host folders, kept fast for large folders.
#pragma once
#include <string>

// The name of the entry of the host folder dir (UTF-8) that equals name without regard to
// case, as Windows compares file names of code page 932: only single-byte letters fold
// (ASCII A-Z to a-z; a UTF-8 name's other bytes stay as they are). The first such entry
// in the folder's listing order wins; "" when there is none or the folder cannot be read.
//
// A folder that has not changed for a while is listed once into an index of folded names,
// which serves every later lookup while the folder's change and status-change times stay
// as they were; a folder changed within the last seconds, whose time stamps could miss a
// change made in the same tick of the file system's clock, is listed on each lookup.
std::string FindEntryNoCase(const std::string& dir, const std::string& name);
