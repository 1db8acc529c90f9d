// The maker's BIOS extension (ZBE), reached through host entry 6.
#include <cstdio>
#include <cstring>
#include <string>

#include "collectors/collectors.h"
#include "frame/host_entries.h"
#include "frame/log_bridge.h"
#include "items/info_item.h"
#include "items/labels.h"

// The text ends at the first NUL, or takes all size bytes when the buffer holds none, so a
// completely filled buffer is not read past its end.
std::string HostText(const char* buffer, size_t size) {
  const void* nul = memchr(buffer, 0, size);
  return std::string(buffer, nul ? static_cast<const char*>(nul) - buffer : size);
}

// Four is the least number of digits: 0x12 gives "0x0012", while a value above 0xFFFF prints wider
// and still fits the 16 bytes.
std::string FormatZbeVersion(uint32_t value) {
  char text[16];
  snprintf(text, sizeof text, "0x%04X", static_cast<unsigned>(value));
  return text;
}

std::string FormatZbeMachineType(uint32_t value) {
  char text[16];
  snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(value));
  return text;
}

CInfoItem* GetZBEInformation() {
  LogDebug("        ZBE Information");
  CInfoItem* group = nullptr;
  uint32_t status = 0;
  char text[kZbeTextSize] = {0};
  // The && order matters: status is tested only after the query has succeeded and had its chance
  // to fill it. Otherwise the answer is null.
  if (CallEntry6(kZbeQuery, 0, &status, text, sizeof text) != 0 && (status & kZbePresent)) {
    group = new CInfoItem();
    group->SetNameValue(LoadLabelText(kLabelZbeInfo), LoadLabelText(kLabelNotObtained));
    group->set_attributes(kItemFlag20);
    // The three reads share status and text, so each result is copied into its child before the
    // next call. A failed read just leaves its child out.
    if (CallEntry6(kZbeRead, 4, &status, text, sizeof text) != 0)
      group->AddChild("BIOS Name", HostText(text, sizeof text));
    if (CallEntry6(kZbeRead, 2, &status, text, sizeof text) != 0)
      group->AddChild("BIOS Version", FormatZbeVersion(status));
    if (CallEntry6(kZbeRead, 3, &status, text, sizeof text) != 0)
      group->AddChild("Machine Type", FormatZbeMachineType(status));
  }
  LogDebug("        ZBE Information - FIN");
  return group;
}
