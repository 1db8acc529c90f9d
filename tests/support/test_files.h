// Files and folders for tests, the same on both builds.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// A new path in the system's temporary folder; nothing is created.
std::string TempPath(const std::string& stem);
// A new empty folder in the temporary folder.
std::string MakeTempDir(const std::string& stem);
std::string ReadFileBytes(const std::string& path);
void WriteFileBytes(const std::string& path, const std::string& bytes);
bool FileExists(const std::string& path);
void RemovePath(const std::string& path);
void CopyFileTo(const std::string& from, const std::string& to);
// The folder of the running test program.
std::string ProgramFolder();
// Joins with the platform's separator.
std::string JoinPath(const std::string& a, const std::string& b);
// The recorded machine data, or "" when the folder is not there.
std::string CorpusDir();
// Environment, through the platform layer so that loaded modules see the same values.
void SetEnv(const std::string& name, const std::string& value);
void UnsetEnv(const std::string& name);
// Current directory.
std::string CurrentDir();
void ChangeDir(const std::string& dir);
// Lines of a text, without their line feeds.
std::vector<std::string> SplitLines(const std::string& text);
