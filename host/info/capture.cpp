#include "host/info/capture.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <system_error>
#include <utility>

#include "host/info/json.h"
#include "host/info/sources.h"
#include "host/lib/entry_server.h"
#include "host/lib/module_loader.h"
#include "host/lib/text_convert.h"
#include "items/info_item.h"
#include "tav/platform.h"

namespace fs = std::filesystem;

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

bool WriteFile(const std::string& path, const std::string& bytes, std::string* error) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (out) out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (out) out.close();
  if (!out) {
    *error = path + ": cannot write the file";
    return false;
  }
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

// ---- registry export ---------------------------------------------------------------------

std::string RegQuote(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

std::string RegHex(const uint8_t* data, size_t size, const std::string& prefix) {
  std::string out = prefix;
  size_t lineLength = prefix.size();
  char byte[4];
  for (size_t i = 0; i < size; ++i) {
    snprintf(byte, sizeof byte, "%02x", data[i]);
    out += byte;
    lineLength += 2;
    if (i + 1 < size) {
      out += ',';
      ++lineLength;
      if (lineLength > 76) {
        out += "\\\r\n  ";
        lineLength = 2;
      }
    }
  }
  return out;
}

std::string RegValueLine(const std::string& name, DWORD type, const std::vector<uint8_t>& data,
                         DWORD size) {
  std::string line = name.empty() ? "@=" : RegQuote(name) + "=";
  const uint8_t* bytes = data.data();
  if (type == REG_SZ) {
    size_t n = size;
    while (n > 0 && bytes[n - 1] == 0) --n;
    const void* nul = memchr(bytes, 0, n);
    if (!nul) return line + RegQuote(std::string(reinterpret_cast<const char*>(bytes), n));
  }
  if (type == REG_DWORD && size == 4) {
    char text[16];
    uint32_t v = static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
                 static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
    snprintf(text, sizeof text, "dword:%08x", static_cast<unsigned>(v));
    return line + text;
  }
  std::string prefix = type == REG_BINARY ? "hex:" : "hex(" + std::to_string(type) + "):";
  // The prefix counts from the start of the line for the wrapping.
  std::string hex = RegHex(bytes, size, line + prefix);
  return hex;
}

// Values of one open key, in enumeration order.
std::string RegKeyValues(HKEY key) {
  std::string out;
  std::vector<uint8_t> data(4096);
  for (DWORD index = 0;; ++index) {
    char name[16384];
    DWORD nameSize = sizeof name;
    DWORD type = 0;
    DWORD dataSize = static_cast<DWORD>(data.size());
    LSTATUS rc = RegEnumValueA(key, index, name, &nameSize, nullptr, &type, data.data(),
                               &dataSize);
    if (rc == ERROR_MORE_DATA && dataSize > data.size() && dataSize <= (1u << 24)) {
      data.resize(dataSize);
      nameSize = sizeof name;
      dataSize = static_cast<DWORD>(data.size());
      rc = RegEnumValueA(key, index, name, &nameSize, nullptr, &type, data.data(), &dataSize);
    }
    if (rc == ERROR_NO_MORE_ITEMS) break;
    if (rc != ERROR_SUCCESS) continue;
    if (dataSize > data.size()) dataSize = static_cast<DWORD>(data.size());
    out += RegValueLine(std::string(name, nameSize), type, data, dataSize) + "\r\n";
  }
  return out;
}

// A text between double quotes as REGEDIT4 writes it: '\\' and '"' escaped, the second
// byte of a double-byte character copied as it is.
std::string RegQuoteAnsi(const std::string& text) {
  std::string out = "\"";
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (IsDBCSLeadByte(static_cast<BYTE>(c)) && i + 1 < text.size()) {
      out += c;
      out += text[++i];
      continue;
    }
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

std::string DwordLine(const char* name, uint32_t value) {
  char text[64];
  snprintf(text, sizeof text, "\"%s\"=dword:%08x\r\n", name, static_cast<unsigned>(value));
  return text;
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
  out += "\"CSDVersion\"=" +
         RegQuoteAnsi(std::string(basic.szCSDVersion,
                                  strnlen(basic.szCSDVersion, sizeof basic.szCSDVersion))) +
         "\r\n";
  out += DwordLine("ExtendedForm", extended ? 1 : 0);
  out += DwordLine("ServicePackMajor", ex.wServicePackMajor);
  out += DwordLine("ServicePackMinor", ex.wServicePackMinor);
  out += DwordLine("SuiteMask", ex.wSuiteMask);
  out += DwordLine("ProductType", ex.wProductType);
  if (n > 0 && n < sizeof windows) {
    out += "\"WindowsDirectory\"=" + RegQuoteAnsi(windows) + "\r\n";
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

std::string ExportRegistryKey(const std::string& subKey) {
  std::string out;
  // Depth first, each key before the keys below it. The stack holds paths, not handles,
  // so no more than one key is open at a time.
  std::vector<std::string> pending{subKey};
  while (!pending.empty()) {
    std::string path = pending.back();
    pending.pop_back();
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
      continue;
    out += "[HKEY_LOCAL_MACHINE\\" + path + "]\r\n" + RegKeyValues(key) + "\r\n";
    std::vector<std::string> subKeys;
    for (DWORD index = 0;; ++index) {
      char name[256];
      DWORD nameSize = sizeof name;
      LSTATUS rc =
          RegEnumKeyExA(key, index, name, &nameSize, nullptr, nullptr, nullptr, nullptr);
      if (rc == ERROR_NO_MORE_ITEMS) break;
      if (rc == ERROR_SUCCESS) subKeys.push_back(path + "\\" + std::string(name, nameSize));
    }
    RegCloseKey(key);
    for (auto it = subKeys.rbegin(); it != subKeys.rend(); ++it) pending.push_back(*it);
  }
  if (out.empty()) return out;
  return "REGEDIT4\r\n\r\n" + out;
}

bool WriteCapture(const std::string& dir, const InfoSources& sources,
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
  std::string registry = ExportRegistryKey(kMakerKey);
  if (!registry.empty()) files.emplace_back(kCaptureRegistry, std::move(registry));
  std::string identity = OsIdentityFile();
  if (!identity.empty()) files.emplace_back(kCaptureOsIdentity, std::move(identity));
  if (files.empty()) return true;

  std::error_code ec;
  if (fs::exists(dir, ec) && !fs::is_directory(dir, ec)) {
    *error = dir + ": exists and is not a folder";
    return false;
  }
  fs::create_directories(dir, ec);
  if (ec) {
    *error = dir + ": cannot create the folder (" + ec.message() + ")";
    return false;
  }
  for (const auto& file : files) {
    const std::string path = JoinInfoPath(dir, file.first);
    if (!WriteFile(path, file.second, error)) return false;
    written->push_back(path);
  }
  return true;
}
