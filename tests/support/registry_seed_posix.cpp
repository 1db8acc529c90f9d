// Seeding through a registry file: TAVILON_REGISTRY for a plug-in loaded afterwards, and
// this program's own store.
#include "tests/support/registry_seed.h"

#include <cstdio>

#include "tav/regfile.h"
#include "tests/support/test_files.h"

namespace {

// A name or text between double quotes, as REGEDIT4 writes it (ANSI bytes as they are; a
// trail byte that looks like a backslash is part of its character, not escaped).
std::string Quoted(const std::string& text) {
  std::string out = "\"";
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (IsDBCSLeadByte(static_cast<BYTE>(c)) && i + 1 < text.size()) {
      out += c;
      out += text[++i];
      continue;
    }
    if (c == '\\' || c == '"') out += '\\';
    out += c;
  }
  return out + "\"";
}

std::string HexList(const std::string& bytes) {
  std::string out;
  for (size_t i = 0; i < bytes.size(); ++i) {
    char b[4];
    snprintf(b, sizeof b, "%02x", static_cast<unsigned char>(bytes[i]));
    if (i) out += ',';
    out += b;
  }
  return out;
}

}  // namespace

bool RegistrySeed::Write(std::string* error) {
  std::string text = "REGEDIT4\r\n";
  for (const Entry& e : entries_) {
    std::string path;
    const bool user = SeedRoot(e.key, &path) == HKEY_CURRENT_USER;
    text += std::string("\r\n[") + (user ? "HKEY_CURRENT_USER\\" : "HKEY_LOCAL_MACHINE\\") + path +
            "]\r\n";
    if (!e.isValue) continue;
    text += e.name.empty() ? std::string("@") : Quoted(e.name);
    text += "=";
    const bool plainText = e.type == REG_SZ && !e.bytes.empty() && e.bytes.back() == '\0' &&
                           e.bytes.find('\0') == e.bytes.size() - 1;
    if (plainText) {
      text += Quoted(e.bytes.substr(0, e.bytes.size() - 1));
    } else {
      char type[16];
      snprintf(type, sizeof type, "hex(%x):", static_cast<unsigned>(e.type));
      text += type + HexList(e.bytes);
    }
    text += "\r\n";
  }
  file_ = TempPath("registry-seed") + ".reg";
  WriteFileBytes(file_, text);
  SetEnv("TAVILON_REGISTRY", file_);
  return LoadRegFile(file_, error);
}

void RegistrySeed::Unwrite() {
  UnsetEnv("TAVILON_REGISTRY");
  if (!file_.empty()) RemovePath(file_);
}

bool ImportRegFile(const std::string& path, std::string* error) {
  return LoadRegFile(path, error);
}
