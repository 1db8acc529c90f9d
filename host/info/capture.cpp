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
#include "host/lib/text_convert.h"
#include "items/info_item.h"
#include "tav/platform.h"

namespace fs = std::filesystem;

namespace {

// The WMI queries the plug-in makes (the empty namespace is the system's default one,
// written out in the file), and the BIOS-extension requests it makes.
struct WmiQuery {
  const char* nameSpace;  // as the plug-in asks
  const char* fileNamespace;
  const char* className;
};
const WmiQuery kWmiQueries[] = {
    {"\\\\.\\root\\QK_WMI", "\\\\.\\root\\QK_WMI", "QK_AssetInfo"},
    {"", "root\\cimv2", "Win32_ComputerSystem"},
};

struct BiosExtRequest {
  uint32_t code;
  uint32_t index;
};
const BiosExtRequest kBiosExtRequests[] = {
    {0x80000000u, 0}, {0x80000001u, 1}, {0x80000001u, 2}, {0x80000001u, 3},
    {0x80000002u, 4}, {0x80000002u, 2}, {0x80000002u, 3},
};

// The registry keys the plug-in reads, with everything below them.
const char kProductKey[] = "SOFTWARE\\Veltran";

constexpr size_t kBiosExtTextSize = 128;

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

std::string WmiFile(const InfoSources& sources) {
  std::string body;
  for (const WmiQuery& q : kWmiQueries) {
    std::unique_ptr<CInfoItem> answer(sources.QueryWmi(q.nameSpace, q.className));
    if (!answer) continue;
    if (!body.empty()) body += ",\n";
    body += "    " + JsonQuote(q.fileNamespace) + ": {\n      " + JsonQuote(q.className) +
            ": " + WmiInstancesToJson(*answer, 6) + "\n    }";
  }
  if (body.empty()) return std::string();
  return "{\n  \"namespaces\": {\n" + body + "\n  }\n}\n";
}

std::string BiosExtFile(const InfoSources& sources) {
  std::string body;
  for (const BiosExtRequest& r : kBiosExtRequests) {
    uint32_t status = 0;
    char text[kBiosExtTextSize] = {0};
    int32_t ok = sources.biosExt().Request(r.code, r.index, &status, text, sizeof text);
    if (!ok) continue;
    text[sizeof text - 1] = '\0';
    if (!body.empty()) body += ",\n";
    body += "    { \"code\": " + JsonQuote(Hex32(r.code)) +
            ", \"index\": " + std::to_string(r.index) + ", \"ok\": true, \"status\": " +
            JsonQuote(Hex32(status)) + ", \"text\": " + JsonQuote(AnsiToUtf8(text)) + " }";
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

}  // namespace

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
      out += Pad(indent + 4) + JsonQuote(AnsiToUtf8(p->name())) + ": ";
      if (p->value() == "<null>") {
        out += "null";
      } else if (kind == kKindListProperty) {
        out += "[";
        bool firstElement = true;
        for (const std::string& e : ListElements(p->value())) {
          if (!firstElement) out += ", ";
          firstElement = false;
          out += JsonQuote(AnsiToUtf8(e));
        }
        out += "]";
      } else {
        out += JsonQuote(AnsiToUtf8(p->value()));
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
  if (sources.hasWmi()) {
    std::string wmi = WmiFile(sources);
    if (!wmi.empty()) files.emplace_back(kCaptureWmi, std::move(wmi));
  }
  if (sources.hasBiosExt()) {
    std::string biosExt = BiosExtFile(sources);
    if (!biosExt.empty()) files.emplace_back(kCaptureBiosExt, std::move(biosExt));
  }
  std::string registry = ExportRegistryKey(kProductKey);
  if (!registry.empty()) files.emplace_back(kCaptureRegistry, std::move(registry));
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
