// The running machine's SMBIOS table as Linux exposes it.
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>

#include "host/lib/smbios_source.h"

namespace {

const char kTablePath[] = "/sys/firmware/dmi/tables/DMI";
const char kEntryPointPath[] = "/sys/firmware/dmi/tables/smbios_entry_point";

bool ReadAll(const char* path, std::vector<uint8_t>* out, int* err) {
  // Cleared first, so that a value left by an earlier call is not reported as the reason this open
  // failed.
  errno = 0;
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    *err = errno;
    return false;
  }
  out->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

}  // namespace

// Only the table is required. It is read and checked first, and the version is looked up once
// there is a table to go with it.
bool ReadLiveSmbiosTable(std::vector<uint8_t>* table, std::string* version, std::string* error) {
  int err = 0;
  if (!ReadAll(kTablePath, table, &err)) {
    if (error) {
      *error = err == ENOENT
                   ? std::string("this machine exposes no SMBIOS table (") + kTablePath +
                         " is absent)"
                   : std::string(kTablePath) + ": " + (err ? strerror(err) : "read error");
    }
    return false;
  }
  if (table->empty()) {
    if (error) *error = std::string(kTablePath) + ": empty";
    return false;
  }
  std::vector<uint8_t> ep;
  // When the entry point cannot be read, version keeps the caller's value and the call still
  // succeeds.
  if (ReadAll(kEntryPointPath, &ep, &err)) *version = SmbiosEntryPointVersion(ep);
  return true;
}
