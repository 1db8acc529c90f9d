// The native language names recorded from the system, by language id (generated table).
#pragma once
#include <cstddef>
#include <cstdint>

#include "tav/platform.h"

namespace tav {

struct LocaleName {
  uint16_t id;
  uint16_t ansiCodePage;  // 0 for a language without one
  uint32_t offset;        // into kLocaleNameUnits
  uint32_t length;        // units, without the NUL that follows them
};

extern const WCHAR kLocaleNameUnits[];
extern const LocaleName kLocaleNames[];
extern const size_t kLocaleNameCount;

}  // namespace tav
