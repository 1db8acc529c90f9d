/*
 * Gathers the data that stands in for a machine's hardware sources and hands it to the plug-in
 * through the entry server. LoadCommandSources merges the shared options into a command's own and
 * calls Load, which takes either the live machine or the named files, with a capture folder
 * filling in the files not named. Load records what it found in the flags and file paths of
 * InfoSources. Serve and QueryWmi read only that state, so Load has to succeed before either is of
 * use. The registry is the exception: Load sets it up itself through UseRegistryFiles, and Serve
 * has no part in it.
 */
#include "host/info/sources.h"

#include "host/info/commands.h"
#include "host/lib/entry_server.h"
#include "host/lib/host_files.h"
#include "host/lib/input_file.h"
#include "host/lib/path_text.h"
#include "host/info/options.h"
#include "host/info/platform.h"
#include "items/info_item.h"

// The extern declarations in sources.h give these constants external linkage; a const array at
// namespace scope would otherwise be private to this file.
const char kCaptureSmbios[] = "smbios.bin";
const char kCaptureWmi[] = "wmi.json";
const char kCaptureBiosExt[] = "bios-ext.json";
const char kCaptureRegistry[] = "registry.reg";
const char kCaptureOsIdentity[] = "os.reg";

namespace {

// Whether there is anything at the path (a file that cannot be used is refused when it
// is read, with its reason, rather than passed over).
bool Present(const std::string& path) {
  return KindOfFile(path, false) != FileKind::kMissing;
}

}  // namespace

int LoadCommandSources(CommandContext& ctx, InfoOptions files, InfoSources* sources) {
  // files is a by-value copy, so putting the shared options into it leaves the command's own
  // options as they were.
  files.registryFile = ctx.common.registryFile;
  files.machineDir = ctx.common.machineDir;
  std::vector<std::string> notes;
  std::string error;
  if (!sources->Load(files, &notes, &error)) {
    ctx.Say(error);
    return kExitUnreadable;
  }
  // Notes are said only after a successful load; a failed one says its error alone.
  for (const std::string& note : notes) ctx.Say(note);
  return kExitOk;
}

std::string JoinInfoPath(const std::string& dir, const std::string& name) {
  if (dir.empty()) return name;
  // "cap/" and "smbios.bin" give "cap/smbios.bin" without a second separator. On Windows "D:\cap"
  // goes on with a backslash, while "D:\cap/x", which holds both kinds, goes on with '/'.
  if (EndsInPathSeparator(dir)) return dir + name;
  // A folder written with backslashes only goes on with them where they separate names.
  const bool backslashes = IsPathSeparator('\\') && PathHoldsCharacter(dir, '\\') &&
                           !PathHoldsCharacter(dir, '/');
  return dir + (backslashes ? "\\" : "/") + name;
}

// A false answer can leave sources loaded before the failing one marked as present, so the object
// should be dropped then, as LoadCommandSources' callers do by returning its status.
bool InfoSources::Load(const InfoOptions& options, std::vector<std::string>* notes,
                       std::string* error) {
  if (!options.AnyFileSource()) {
    live_ = true;
    std::string why;
    hasSmbios_ = smbios_.LoadLive(&why);
    // A table that was read but holds no structure counts as absent, so that Serve sets no handler
    // for entry 1. Unlike a bad file below, this is only a note and the run goes on.
    if (hasSmbios_ && !smbios_.HoldsStructures()) {
      hasSmbios_ = false;
      why = "the system's SMBIOS table holds no readable structure" +
            (smbios_.warnings().empty() ? std::string() : " (" + smbios_.warnings().front() + ")");
    }
    if (!hasSmbios_) {
      notes->push_back(why + "; going on without SMBIOS data");
    } else {
      for (const std::string& w : smbios_.warnings()) notes->push_back("SMBIOS table: " + w);
    }
    // Nothing is asked of WMI here: the flag only makes QueryWmi go to the live system when a
    // query comes. This branch also returns before UseRegistryFiles, leaving the registry alone.
    liveWmi_ = true;
    return true;
  }

  // (--registry on Windows is refused before any command runs.)
  std::string smbiosFile = options.smbiosFile;
  std::string wmiFile = options.wmiFile;
  std::string biosExtFile = options.biosExtFile;
  std::string registryFile = options.registryFile;
  std::string osIdentityFile;
  if (!options.machineDir.empty()) {
    const std::string& dir = options.machineDir;
    std::string why;
    const FileKind kind = KindOfFile(dir, true, &why);
    if (kind == FileKind::kMissing) {
      *error = dir + ": no such folder";
      return false;
    }
    if (kind == FileKind::kError) {
      *error = dir + ": the folder cannot be read (" + why + ")";
      return false;
    }
    if (kind != FileKind::kFolder) {
      *error = dir + ": not a folder (--machine takes a capture folder)";
      return false;
    }
    std::vector<std::string> names;
    if (!ListFolder(dir, &names, &why)) {
      *error = dir + ": the folder cannot be read (" + why + ")";
      return false;
    }
    bool any = false;
    // A file named by its own option wins over the folder's, but the folder's file still counts
    // towards any. With --smbios other.bin and a folder holding just smbios.bin, the folder is
    // accepted and other.bin is loaded.
    auto take = [&](std::string& file, const char* name) {
      const std::string path = JoinInfoPath(dir, name);
      if (!Present(path)) return;
      any = true;
      if (file.empty()) file = path;
    };
    take(smbiosFile, kCaptureSmbios);
    take(wmiFile, kCaptureWmi);
    take(biosExtFile, kCaptureBiosExt);
    if (RegistryFileSupported()) {
      take(registryFile, kCaptureRegistry);
      // osIdentityFile has no option of its own; it is set only here, from the capture folder.
      take(osIdentityFile, kCaptureOsIdentity);
    } else {
      // These files still make the folder a valid capture, so one holding nothing but registry.reg
      // gets a note here rather than the error below.
      for (const char* name : {kCaptureRegistry, kCaptureOsIdentity}) {
        if (!Present(JoinInfoPath(dir, name))) continue;
        any = true;
        notes->push_back(JoinInfoPath(dir, name) +
                         " not used: on Windows the plug-in reads the system registry");
      }
    }
    if (!any) {
      *error = dir + ": holds none of " + kCaptureSmbios + ", " + kCaptureWmi + ", " +
               kCaptureBiosExt + ", " + kCaptureRegistry;
      return false;
    }
  }

  // From here an empty path means the source was not asked for, and a source that was asked for
  // but cannot be used ends the load.
  if (!smbiosFile.empty()) {
    std::string why;
    if (!smbios_.LoadFile(smbiosFile, &why)) {
      *error = why.empty() ? smbiosFile + ": not an SMBIOS table" : why;
      return false;
    }
    if (!smbios_.HoldsStructures()) {
      *error = smbiosFile + ": not an SMBIOS table: " +
               (smbios_.warnings().empty() ? std::string("no structure in it")
                                           : smbios_.warnings().front());
      return false;
    }
    hasSmbios_ = true;
    for (const std::string& w : smbios_.warnings()) notes->push_back(smbiosFile + ": " + w);
  }
  if (!wmiFile.empty()) {
    std::string why;
    if (!wmi_.LoadFile(wmiFile, &why)) {
      *error = why.empty() ? wmiFile + ": not a WMI answer file" : why;
      return false;
    }
    wmiFromFile_ = true;
  }
  if (!biosExtFile.empty()) {
    std::string why;
    if (!biosExt_.LoadFile(biosExtFile, &why)) {
      *error = why.empty() ? biosExtFile + ": not a BIOS-extension answer file" : why;
      return false;
    }
    hasBiosExt_ = true;
  }
  // The plug-in reads the files when it first asks the registry: by their absolute paths.
  auto absoluteRegistryFile = [&](const std::string& file, std::string* path) {
    // Checking now reports an unusable file as a load error, before the plug-in runs;
    // CheckInputFile puts the reason in error.
    if (!CheckInputFile(file, error)) return false;
    *path = AbsolutePath(file);
    return true;
  };
  if (!registryFile.empty() && !absoluteRegistryFile(registryFile, &registryFile_)) {
    return false;
  }
  if (!osIdentityFile.empty() && !absoluteRegistryFile(osIdentityFile, &osIdentityFile_)) {
    return false;
  }
  // Replaying files: the registry holds what the files say, or nothing.
  std::vector<std::string> files;
  if (!registryFile_.empty()) files.push_back(registryFile_);
  if (!osIdentityFile_.empty()) files.push_back(osIdentityFile_);
  if (!UseRegistryFiles(files, error)) return false;
  return true;
}

// Answers from a file come before the live system. With neither loaded the answer is null, the
// same as an entry without a handler gives.
CInfoItem* InfoSources::QueryWmi(const std::string& nameSpace,
                                 const std::string& className) const {
  if (wmiFromFile_) return wmi_.Query(nameSpace, className);
  if (liveWmi_) return QueryLiveWmi(nameSpace, className);
  return nullptr;
}

// The handlers keep this object's address, so it must stay alive and in place for as long as the
// server can call them.
void InfoSources::Serve(EntryServer& server) const {
  if (hasSmbios_) ServeSmbiosTable(server, smbios_);
  if (hasWmi()) {
    server.onEntry4 = [this](const std::string& nameSpace, const std::string& className,
                             int32_t) { return QueryWmi(nameSpace, className); };
  }
  if (hasBiosExt_) {
    server.onEntry6 = [this](uint32_t code, uint32_t index, uint32_t* status, char* text,
                             uint32_t length) {
      return biosExt_.Request(code, index, status, text, length);
    };
  }
}
