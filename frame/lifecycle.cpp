#include "frame/lifecycle.h"

#include "frame/log_bridge.h"
#include "frame/version.h"
#include "items/info_item.h"

namespace {

CInfoItem* g_root = nullptr;
// The version text is fixed when the module is built: the buffer handed out never holds
// anything else, however many threads ask at once.
constexpr char kVersionText[] = TAVILON_VERSION_TEXT;
static_assert(sizeof kVersionText <= 255, "the version text fits its 255-byte buffer");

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

const char* VersionText() { return kVersionText; }
