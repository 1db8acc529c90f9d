#include "host/info/capture.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <utility>

#include "host/info/json.h"
#include "host/info/platform.h"
#include "host/info/sources.h"
#include "host/lib/entry_server.h"
#include "host/lib/host_files.h"
#include "host/lib/module_loader.h"
#include "host/lib/path_text.h"
#include "host/lib/reg_export.h"
#include "host/lib/text_convert.h"
#include "items/info_item.h"
#include "tav/platform.h"

const char kOsIdentityKey[] = "SOFTWARE\\Tavilon\\SystemIdentity";

namespace {

// The maker's registry keys, with everything below them: the product's key that the
// plug-in reads and the keys of the maker's other software beside it.
const char kMakerKey[] = "SOFTWARE\\Veltran";
// The WMI namespace a query without one asks, as the answer file writes it.
const char kDefaultWmiNamespace[] = "root\\cimv2";
// The registry's own product options, which the workstation, server and terminal-server
// tests read.
const char kProductOptionsKey[] = "SYSTEM\\CurrentControlSet\\Control\\ProductOptions";

std::string Pad(int n) { return std::string(static_cast<size_t>(n), ' '); }

std::string Hex32(uint32_t v) {
  char text[16];
  snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(v));
  return text;
}

// The elements of a list property's text: the texts between pairs of double quotes.
std::vector<std::string> ListElements(const std::string& text) {
  std::vector<std::string> out;
  size_t at = 0;
  while (true) {
    size_t open = text.find('"', at);
    if (open == std::string::npos) break;
    size_t close = text.find('"', open + 1);
    if (close == std::string::npos) break;
    out.push_back(text.substr(open + 1, close - open - 1));
    at = close + 1;
  }
  return out;
}

// A new file (never one that exists, nor through a link at the name) with the bytes.
bool WriteNewFile(const std::string& path, const std::string& bytes, std::string* error) {
  FILE* out = CreateNewFile(path);
  if (!out) {
    *error = path + ": cannot create the file";
    return false;
  }
  const bool wrote = fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
  const bool closed = fclose(out) == 0;
  if (!wrote || !closed) {
    *error = path + ": cannot write the file";
    return false;
  }
  return true;
}

// A new folder beside base, named after it; "" when none can be made.
std::string NewSiblingFolder(const std::string& base, const char* what) {
  for (int n = 0; n < 100; ++n) {
    const std::string candidate = base + "." + what + (n ? "-" + std::to_string(n) : "");
    if (MakeFolder(candidate)) return candidate;
  }
  return std::string();
}

// Writes the files into a new folder beside dir and puts that folder in dir's place only
// when every file was written: a failure leaves dir as it was. dir must be missing or an
// empty folder unless force is set, which replaces whatever is there whole (a link at the
// name is replaced, never followed).
bool PlaceCaptureFolder(const std::string& dir,
                        const std::vector<std::pair<const char*, std::string>>& files,
                        bool force, std::vector<std::string>* written, std::string* error) {
  // The folder's name without separators at its end ("" for a root).
  const std::string base = WithoutTrailingPathSeparators(dir);
  if (base.empty()) {
    *error = dir + ": a capture needs a folder of its own";
    return false;
  }
  std::string why;
  const FileKind kind = KindOfFile(base, false, &why);
  const bool exists = kind != FileKind::kMissing;
  if (kind == FileKind::kError) {
    *error = dir + ": cannot be read (" + why + ")";
    return false;
  }
  bool emptyFolder = false;
  if (kind == FileKind::kFolder) {
    std::vector<std::string> names;
    if (!ListFolder(base, &names, &why)) {
      *error = dir + ": the folder cannot be read (" + why + ")";
      return false;
    }
    emptyFolder = names.empty();
  }
  if (exists && kind != FileKind::kFolder && kind != FileKind::kLink) {
    *error = dir + ": exists and is not a folder";
    return false;
  }
  if (exists && !emptyFolder && !force) {
    *error = dir + (kind == FileKind::kLink ? ": is a symbolic link" : ": the folder is not empty") +
             "; --force replaces it whole";
    return false;
  }

  const std::string fresh = NewSiblingFolder(base, "capture-new");
  if (fresh.empty()) {
    *error = dir + ": cannot create a folder beside it to write into";
    return false;
  }
  for (const auto& file : files) {
    if (!WriteNewFile(JoinInfoPath(fresh, file.first), file.second, error)) {
      RemoveTree(fresh);
      return false;
    }
  }
  // Into place: what was there goes aside first and is removed once the new folder is in.
  std::string aside;
  if (exists) {
    if (emptyFolder) {
      RemoveFile(base);
    } else {
      aside = NewSiblingFolder(base, "capture-old");
      bool moved = false;
      if (!aside.empty()) {
        RemoveFile(aside);
        moved = RenameFile(base, aside, &why);
      }
      if (!moved) {
        *error = dir + ": cannot be replaced (" + (aside.empty() ? std::string("no room beside it") : why) + ")";
        RemoveTree(fresh);
        return false;
      }
    }
  }
  if (!RenameFile(fresh, base, &why)) {
    *error = dir + ": cannot put the new folder in place (" + why + ")";
    if (!aside.empty()) RenameFile(aside, base, nullptr);
    RemoveTree(fresh);
    return false;
  }
  if (!aside.empty()) RemoveTree(aside);  // links inside are removed, not followed
  for (const auto& file : files) written->push_back(JoinInfoPath(dir, file.first));
  return true;
}

// What the plug-in asked and was answered while it ran against the sources: each WMI
// query answered with a tree (its instances as the answer file writes them) and each
// BIOS-extension request that succeeded, first answer of each, in the order asked.
struct Recorded {
  struct Wmi {
    std::string nameSpace;
    std::string className;
    std::string instances;
  };
  struct BiosExt {
    uint32_t code;
    uint32_t index;
    uint32_t status;
    std::string text;
  };
  std::vector<Wmi> wmi;
  std::vector<BiosExt> biosExt;
};

// Runs the plug-in's collection once against the sources, recording its requests.
bool RecordRequests(const InfoSources& sources, Recorded* recorded, std::string* error) {
  EntryServer server;
  sources.Serve(server);
  if (server.onEntry4) {
    auto answer = server.onEntry4;
    server.onEntry4 = [recorded, answer](const std::string& nameSpace,
                                         const std::string& className, int32_t number) {
      CInfoItem* tree = answer(nameSpace, className, number);
      if (!tree) return tree;
      const std::string fileNamespace = nameSpace.empty() ? kDefaultWmiNamespace : nameSpace;
      for (const Recorded::Wmi& w : recorded->wmi)
        if (w.nameSpace == fileNamespace && w.className == className) return tree;
      recorded->wmi.push_back({fileNamespace, className, WmiInstancesToJson(*tree, 6)});
      return tree;
    };
  }
  if (server.onEntry6) {
    auto answer = server.onEntry6;
    server.onEntry6 = [recorded, answer](uint32_t code, uint32_t index, uint32_t* status,
                                         char* text, uint32_t length) {
      int32_t ok = answer(code, index, status, text, length);
      if (!ok || !status || !text || length == 0) return ok;
      for (const Recorded::BiosExt& r : recorded->biosExt)
        if (r.code == code && r.index == index) return ok;
      const void* nul = memchr(text, 0, length);
      const size_t n = nul ? static_cast<size_t>(static_cast<const char*>(nul) - text) : length;
      recorded->biosExt.push_back({code, index, *status, std::string(text, n)});
      return ok;
    };
  }
  TavilonModule module;
  if (!module.Load(error)) {
    *error = "cannot load the plug-in: " + *error;
    return false;
  }
  module.SetCTEntryPoint(EntryServer::Entry1(), EntryServer::Entry2(), EntryServer::Entry3(),
                         EntryServer::Entry4(), EntryServer::Entry5(), EntryServer::Entry6());
  module.StartDLL();
  module.GetComputerInfo();
  module.StopDLL();
  module.Unload();
  return true;
}

std::string WmiFile(const Recorded& recorded) {
  std::string body;
  for (const Recorded::Wmi& w : recorded.wmi) {
    if (!body.empty()) body += ",\n";
    body += "    " + JsonQuote(ItemTextToUtf8(w.nameSpace)) + ": {\n      " +
            JsonQuote(ItemTextToUtf8(w.className)) + ": " + w.instances + "\n    }";
  }
  if (body.empty()) return std::string();
  return "{\n  \"namespaces\": {\n" + body + "\n  }\n}\n";
}

std::string BiosExtFile(const Recorded& recorded) {
  std::string body;
  for (const Recorded::BiosExt& r : recorded.biosExt) {
    if (!body.empty()) body += ",\n";
    body += "    { \"code\": " + JsonQuote(Hex32(r.code)) +
            ", \"index\": " + std::to_string(r.index) + ", \"ok\": true, \"status\": " +
            JsonQuote(Hex32(r.status)) + ", \"text\": " + JsonQuote(ItemTextToUtf8(r.text)) +
            " }";
  }
  if (body.empty()) return std::string();
  return "{\n  \"requests\": [\n" + body + "\n  ]\n}\n";
}

std::string DwordLine(const char* name, uint32_t value) {
  char text[64];
  snprintf(text, sizeof text, "\"%s\"=dword:%08x\r\n", name, static_cast<unsigned>(value));
  return text;
}

// A text value's line, the text as the registry holds it (with its NUL).
std::string TextLine(const char* name, const std::string& text) {
  return RegValueLine(name, REG_SZ, reinterpret_cast<const uint8_t*>(text.c_str()),
                      text.size() + 1) +
         "\r\n";
}

}  // namespace

std::string OsIdentityFile() {
  OSVERSIONINFOA basic;
  memset(&basic, 0, sizeof basic);
  basic.dwOSVersionInfoSize = sizeof basic;
  if (!GetVersionExA(&basic)) return std::string();
  OSVERSIONINFOEXA ex;
  memset(&ex, 0, sizeof ex);
  ex.dwOSVersionInfoSize = sizeof ex;
  const bool extended = GetVersionExA(reinterpret_cast<OSVERSIONINFOA*>(&ex)) != 0;
  if (!extended) memset(&ex, 0, sizeof ex);
  char windows[MAX_PATH + 1] = {0};
  const UINT n = GetWindowsDirectoryA(windows, sizeof windows);
  std::string out = "REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\" + std::string(kOsIdentityKey) +
                    "]\r\n";
  out += DwordLine("PlatformId", basic.dwPlatformId);
  out += DwordLine("MajorVersion", basic.dwMajorVersion);
  out += DwordLine("MinorVersion", basic.dwMinorVersion);
  out += DwordLine("BuildNumber", basic.dwBuildNumber);
  out += TextLine("CSDVersion", std::string(basic.szCSDVersion,
                                             strnlen(basic.szCSDVersion,
                                                     sizeof basic.szCSDVersion)));
  out += DwordLine("ExtendedForm", extended ? 1 : 0);
  out += DwordLine("ServicePackMajor", ex.wServicePackMajor);
  out += DwordLine("ServicePackMinor", ex.wServicePackMinor);
  out += DwordLine("SuiteMask", ex.wSuiteMask);
  out += DwordLine("ProductType", ex.wProductType);
  if (n > 0 && n < sizeof windows) {
    out += TextLine("WindowsDirectory", windows);
  }
  out += "\r\n";
  // The registry's own copies, which the workstation, server and terminal-server tests read.
  const std::string options = ExportRegistryKey(kProductOptionsKey);
  const std::string header = "REGEDIT4\r\n\r\n";
  if (options.compare(0, header.size(), header) == 0) out += options.substr(header.size());
  return out;
}

std::string WmiInstancesToJson(const CInfoItem& answer, int indent) {
  std::string out = "[";
  bool firstInstance = true;
  for (const CInfoItem* instance : answer.children()) {
    if ((instance->attributes() & kKindMask) != kKindInstance) continue;
    out += firstInstance ? "\n" : ",\n";
    firstInstance = false;
    out += Pad(indent + 2) + "{";
    bool firstProperty = true;
    for (const CInfoItem* p : instance->children()) {
      const uint32_t kind = p->attributes() & kKindMask;
      if (kind != kKindProperty && kind != kKindListProperty) continue;
      out += firstProperty ? "\n" : ",\n";
      firstProperty = false;
      out += Pad(indent + 4) + JsonQuote(ItemTextToUtf8(p->name())) + ": ";
      if (p->value() == "<null>") {
        out += "null";
      } else if (kind == kKindListProperty) {
        out += "[";
        bool firstElement = true;
        for (const std::string& e : ListElements(std::string(p->value()))) {
          if (!firstElement) out += ", ";
          firstElement = false;
          out += JsonQuote(ItemTextToUtf8(e));
        }
        out += "]";
      } else {
        out += JsonQuote(ItemTextToUtf8(p->value()));
      }
    }
    out += firstProperty ? "}" : "\n" + Pad(indent + 2) + "}";
  }
  out += firstInstance ? "]" : "\n" + Pad(indent) + "]";
  return out;
}

bool WriteCapture(const std::string& dir, const InfoSources& sources, bool force,
                  std::vector<std::string>* written, std::string* error) {
  // Everything is gathered first, so that nothing to capture leaves no folder behind.
  std::vector<std::pair<const char*, std::string>> files;
  if (sources.hasSmbios()) {
    const std::vector<uint8_t>& raw = sources.smbios().raw();
    files.emplace_back(kCaptureSmbios, std::string(raw.begin(), raw.end()));
  }
  if (sources.hasWmi() || sources.hasBiosExt()) {
    Recorded recorded;
    if (!RecordRequests(sources, &recorded, error)) return false;
    std::string wmi = WmiFile(recorded);
    if (!wmi.empty()) files.emplace_back(kCaptureWmi, std::move(wmi));
    std::string biosExt = BiosExtFile(recorded);
    if (!biosExt.empty()) files.emplace_back(kCaptureBiosExt, std::move(biosExt));
  }
  std::vector<std::string> skipped;
  std::string registry = ExportRegistryKey(kMakerKey, &skipped);
  for (const std::string& what : skipped)
    fprintf(stderr, "registry: %s; left out of %s\n", what.c_str(), kCaptureRegistry);
  if (!registry.empty()) files.emplace_back(kCaptureRegistry, std::move(registry));
  std::string identity = OsIdentityFile();
  if (!identity.empty()) files.emplace_back(kCaptureOsIdentity, std::move(identity));
  if (files.empty()) return true;

  return PlaceCaptureFolder(dir, files, force, written, error);
}
