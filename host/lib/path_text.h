// Path texts in the system's file-name encoding (host_files.h), walked character by
// character: on Windows a trail byte 0x5C of a double-byte character is not a separator.
#pragma once
#include <string>

// The offset of the last separator, or std::string::npos.
size_t LastPathSeparator(const std::string& path);

// Whether the last character is a separator.
bool EndsInPathSeparator(const std::string& path);

// Without the separators at its end ("" for a root written as separators alone).
std::string WithoutTrailingPathSeparators(const std::string& path);

// The folder part up to and with the last separator ("" when there is none).
std::string FolderOfPath(const std::string& path);

// Whether c (a single-byte character) is one of the path's characters.
bool PathHoldsCharacter(const std::string& path, char c);
