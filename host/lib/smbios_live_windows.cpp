// The running machine's SMBIOS table through the raw SMBIOS firmware-table provider.

#include "host/lib/smbios_source.h"
#include "tav/platform.h"

namespace {

extern "C" {
typedef UINT(WINAPI* GetSystemFirmwareTableFn)(DWORD provider, DWORD id, PVOID buffer,
                                               DWORD size);
}

// 'RSMB' as the provider signature reads it.
constexpr DWORD kRawSmbios = 0x52534D42;
// The provider's header: calling method, major and minor version, DMI revision, length.
constexpr size_t kHeaderSize = 8;

}  // namespace

bool ReadLiveSmbiosTable(std::vector<uint8_t>* table, std::string* version, std::string* error) {
  // Late bound: systems before Windows Vista and Server 2003 SP1 have no such call.
  HMODULE kernel = GetModuleHandleA("kernel32.dll");
  auto query = kernel ? reinterpret_cast<GetSystemFirmwareTableFn>(reinterpret_cast<void*>(
                            GetProcAddress(kernel, "GetSystemFirmwareTable")))
                      : nullptr;
  if (!query) {
    if (error) *error = "GetSystemFirmwareTable is not available on this system";
    return false;
  }
  UINT size = query(kRawSmbios, 0, nullptr, 0);
  if (size == 0) {
    if (error) {
      *error = "GetSystemFirmwareTable('RSMB') gives no table (error " +
               std::to_string(GetLastError()) + ")";
    }
    return false;
  }
  std::vector<uint8_t> data(size);
  UINT got = query(kRawSmbios, 0, data.data(), size);
  if (got == 0 || got > size) {
    if (error) {
      *error = "GetSystemFirmwareTable('RSMB') failed (error " +
               std::to_string(GetLastError()) + ")";
    }
    return false;
  }
  if (got <= kHeaderSize) {
    if (error) *error = "GetSystemFirmwareTable('RSMB') gave only its header";
    return false;
  }
  size_t length = static_cast<size_t>(data[4]) | static_cast<size_t>(data[5]) << 8 |
                  static_cast<size_t>(data[6]) << 16 | static_cast<size_t>(data[7]) << 24;
  // The header's length never reaches past what the call delivered.
  if (length > got - kHeaderSize) length = got - kHeaderSize;
  table->assign(data.begin() + kHeaderSize,
                data.begin() + static_cast<std::ptrdiff_t>(kHeaderSize + length));
  if (table->empty()) {
    if (error) *error = "GetSystemFirmwareTable('RSMB') gave an empty table";
    return false;
  }
  *version = std::to_string(data[1]) + "." + std::to_string(data[2]);
  return true;
}
