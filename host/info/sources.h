// The data tavilon-info serves to the plug-in: the live machine, files, or a capture
// folder, and the host entries that serve them.
#pragma once
#include <string>
#include <vector>

#include "host/lib/answer_files.h"
#include "host/lib/smbios_source.h"

class CInfoItem;
class EntryServer;
struct CommandContext;
struct InfoOptions;

// File names inside a capture folder.
extern const char kCaptureSmbios[];    // "smbios.bin"
extern const char kCaptureWmi[];       // "wmi.json"
extern const char kCaptureBiosExt[];   // "bios-ext.json"
extern const char kCaptureRegistry[];  // "registry.reg"
extern const char kCaptureOsIdentity[];  // "os.reg"

// DIR/NAME, with the separator DIR already uses ('/' when it uses none; a backslash is a
// separator only on Windows).
std::string JoinInfoPath(const std::string& dir, const std::string& name);

class InfoSources;

// Loads the sources a command names (its own files, and --registry and --machine from the
// shared options), saying the notes and any error on standard error. Answers kExitOk, or
// kExitUnreadable.
int LoadCommandSources(CommandContext& ctx, InfoOptions files, InfoSources* sources);

class InfoSources {
 public:
  // Loads what the options name, or the live machine when they name no file. notes gets
  // what the user should know but that does not stop the run (no SMBIOS table on this
  // machine, structures that do not fit...). false when a source cannot be used, with error
  // one line naming the file and what is wrong.
  bool Load(const InfoOptions& options, std::vector<std::string>* notes, std::string* error);

  // Sets the server's handlers: entry 1 from the SMBIOS table, entry 4 from the WMI source,
  // entry 6 from the BIOS-extension answers. A source that is absent leaves its entry
  // without a handler, which answers 0 or null.
  void Serve(EntryServer& server) const;

  // A WMI query as entry 4 answers it: a new tree owned by the caller, or null.
  CInfoItem* QueryWmi(const std::string& nameSpace, const std::string& className) const;

  bool hasSmbios() const { return hasSmbios_; }
  const SmbiosTable& smbios() const { return smbios_; }
  bool hasWmi() const { return wmiFromFile_ || liveWmi_; }
  bool hasBiosExt() const { return hasBiosExt_; }
  const BiosExtAnswers& biosExt() const { return biosExt_; }
  // The .reg file the registry is fed from ("" : none).
  const std::string& registryFile() const { return registryFile_; }
  // A capture folder's os.reg, which also feeds the registry ("" : none).
  const std::string& osIdentityFile() const { return osIdentityFile_; }
  bool live() const { return live_; }

 private:
  bool live_ = false;
  bool hasSmbios_ = false;
  SmbiosTable smbios_;
  bool wmiFromFile_ = false;
  bool liveWmi_ = false;
  WmiAnswers wmi_;
  bool hasBiosExt_ = false;
  BiosExtAnswers biosExt_;
  std::string registryFile_;
  std::string osIdentityFile_;
};
