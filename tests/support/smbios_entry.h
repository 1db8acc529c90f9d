// Serves test structures through the library's host entry 1 while it lives; restores the
// entry the table held before.
#pragma once
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "frame/host_entries.h"
#include "tests/support/smbios_builder.h"

class SmbiosEntryScope {
 public:
  SmbiosEntryScope() : saved_(HostEntries().entry1) {
    Current() = this;
    HostEntries().entry1 = &Serve;
  }
  ~SmbiosEntryScope() {
    HostEntries().entry1 = saved_;
    Current() = nullptr;
  }
  SmbiosEntryScope(const SmbiosEntryScope&) = delete;
  SmbiosEntryScope& operator=(const SmbiosEntryScope&) = delete;

  // The structure answered for (type, instance 0), replacing any before.
  void Set(const SmbiosStructure& s) { Set(s.Build()); }
  void Set(std::vector<uint8_t> bytes) {
    uint8_t type = bytes.empty() ? 0 : bytes[0];
    structures_[type] = std::move(bytes);
  }
  void Remove(uint8_t type) { structures_.erase(type); }

  // Every call, as (type, instance).
  const std::vector<std::pair<int, int>>& calls() const { return calls_; }

 private:
  static SmbiosEntryScope*& Current() {
    static SmbiosEntryScope* current = nullptr;
    return current;
  }
  static const uint8_t* TAV_CDECL Serve(uint8_t type, int32_t instance) {
    SmbiosEntryScope* self = Current();
    if (!self) return nullptr;
    self->calls_.emplace_back(type, instance);
    if (instance != 0) return nullptr;
    auto it = self->structures_.find(type);
    return it == self->structures_.end() ? nullptr : it->second.data();
  }

  HostEntry1 saved_;
  std::map<uint8_t, std::vector<uint8_t>> structures_;
  std::vector<std::pair<int, int>> calls_;
};
