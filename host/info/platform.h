// What tavilon-info does differently on Windows and elsewhere (platform_windows.cpp,
// platform_posix.cpp).
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// Standard output and error take bytes as they are (no line-feed translation).
void PrepareStandardStreams();

// Whether the plug-in's registry can be fed from a .reg file. On Windows it reads the
// system registry and a file cannot take its place.
bool RegistryFileSupported();

// Makes the registry of this program and of the plug-in hold exactly what the .reg files
// say, applied in order (none: nothing at all). Each file is read once here; the plug-in
// reads the same files when it first asks the registry. false with error (the file, the
// line and what is wrong) when one cannot be used. Must run before the plug-in or anything
// else first touches the registry. On Windows only the empty list is taken.
bool UseRegistryFiles(const std::vector<std::string>& paths, std::string* error);

// Whether drive letters can be mapped to folders (--drive). On Windows the system has its
// own drives.
bool DriveMapSupported();

// Makes the platform layer's drive map hold the entries ("X=DIR" each, folders made
// absolute) before anything resolves a drive path. An entry whose DIR is not a folder (a
// missing name, a file, a FIFO) maps nothing: false with one line naming it in *error.
bool UseDriveMap(const std::vector<std::string>& entries, std::string* error);

// The separator a path made by the tool uses where the user's own path shows none: '/' on
// Linux, '\\' on Windows.
char PreferredPathSeparator();

// Creates a new file for writing, never opening one that exists (nor following a link at
// the name); null when it cannot.
FILE* CreateNewFile(const std::string& path);

// A text of the command line in the ANSI code page: converted from UTF-8 here, as it is on
// Windows, whose programs get their arguments in that code page.
std::string CommandLineTextToAnsi(const std::string& text);

// Writes report text (code page 932) to the stream: to a Windows console in its own
// characters, anywhere else in UTF-8. false when the write failed.
bool WriteReportText(FILE* stream, const std::string& text);

// Sets (or, for null, unsets) a variable that the plug-in's platform layer and the log
// module read, from a path as this program holds it: UTF-8 on Linux, where the variable
// keeps the host's own text, the ANSI code page on Windows. Never through a conversion
// from the code page, which would take UTF-8 bytes for code-page characters.
void SetHostPathVariable(const char* name, const char* path);

// Whether standard error is a terminal (a progress note is only worth showing there).
bool StandardErrorIsTerminal();

// This program's own file, for running it again ("" when it cannot be told).
std::string SelfPath();
// Starts the program at path with the arguments (argument 0 is path itself), standard
// input and output on the null device and standard error written to errorFile. Answers a
// handle of the run (never 0), or 0 with error set.
intptr_t StartProgram(const std::string& path, const std::vector<std::string>& arguments,
                      const std::string& errorFile, std::string* error);
// Waits until one of the runs StartProgram started ends: answers its handle and sets its
// exit status (-1 when it did not exit by itself); 0 when none is running.
intptr_t WaitForProgram(const std::vector<intptr_t>& running, int* status);

// The system a capture's os.reg names, as one line ("Windows NT 10.0.19045 workstation,
// Service Pack 1"); "" when the file is absent, cannot be read or, on Windows, where the
// plug-in reads the system registry and a capture's os.reg is not used.
std::string OsIdentityOf(const std::string& osRegFile);

// The processors this program may run on (its affinity, where the system has one).
unsigned ProcessorCount();
