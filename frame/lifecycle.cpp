#include "frame/lifecycle.h"

#include <cstdio>

#include "frame/log_bridge.h"
#include "frame/version.h"
#include "items/info_item.h"

namespace {

CInfoItem* g_root = nullptr;
char g_version[256];

void DestroyRoot() {
  if (!g_root) return;
  g_root->Clear();
  DestroyItem(g_root);
  g_root = nullptr;
}

}  // namespace

CInfoItem* ReplaceRootItem() {
  DestroyRoot();
  g_root = new CInfoItem();
  return g_root;
}

int32_t StartLibrary() {
  // A second start without a stop: the old tree is cleared and destroyed, not leaked.
  ReplaceRootItem();
  return LogDebug("TAVILON.DLL Start DLL");
}

void StopLibrary() {
  LogDebug("TAVILON.DLL Stop DLL");
  if (!g_root) return;
  LogDebug("GELMOSK.DLL Clear All Memory");
  DestroyRoot();
}

const char* VersionText() {
  char text[64];
  snprintf(text, sizeof text, "%d.%d.%d.%d", TAVILON_VERSION_MAJOR, TAVILON_VERSION_MINOR,
           TAVILON_VERSION_PATCH, TAVILON_VERSION_BUILD);
  snprintf(g_version, 255, "%s", text);  // cut to 254 bytes and the NUL
  return g_version;
}
