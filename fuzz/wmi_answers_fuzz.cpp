// Fuzzes the WMI answer-file reader over arbitrary file bytes and asks it the queries the
// plug-in makes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "host/lib/answer_files.h"
#include "items/info_item.h"

namespace {

void CheckTree(const CInfoItem* root) {
  if (!root) return;
  for (const CInfoItem* instance : root->children()) {
    if (instance->attributes() != kKindInstance) abort();
    for (const CInfoItem* p : instance->children()) {
      if (p->name().find('\0') != std::string::npos) abort();
      if (p->value().find('\0') != std::string::npos) abort();
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::string error;
  WmiAnswers wmi;
  if (wmi.LoadText(text, "wmi.json", &error)) {
    ItemPtr asset(wmi.Query("\\\\.\\root\\QK_WMI", "QK_AssetInfo"));
    CheckTree(asset.get());
    ItemPtr system(wmi.Query("", "Win32_ComputerSystem"));
    CheckTree(system.get());
  } else if (error.empty() || error.find('\n') != std::string::npos) {
    abort();  // a refusal is one line
  }
  return 0;
}
