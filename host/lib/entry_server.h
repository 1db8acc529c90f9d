// The six entry points a host hands to SetCTEntryPoint, served by one EntryServer.
//
// Each entry records its call (the arguments as text, in call order) and answers through
// the handler set for it. A program serves real data by setting handlers from its
// sources (SMBIOS table, WMI answers, BIOS-extension answers); a test scripts them.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "frame/host_entries.h"

class CInfoItem;

struct EntryCall {
  int entry;                      // 1 to 6
  std::vector<std::string> args;  // each argument as text: numbers in decimal, texts as is
};

class EntryServer {
 public:
  std::function<const uint8_t*(uint8_t type, int32_t instance)> onEntry1;
  std::function<int32_t(uint16_t value)> onEntry2;
  std::function<int32_t(uint32_t* first, uint32_t* second)> onEntry3;
  // Answers a new tree that the caller (the plug-in) destroys, or null.
  std::function<CInfoItem*(const std::string& nameSpace, const std::string& className,
                           int32_t number)>
      onEntry4;
  std::function<int32_t(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)> onEntry5;
  std::function<int32_t(uint32_t code, uint32_t index, uint32_t* status, char* text,
                        uint32_t length)>
      onEntry6;

  std::vector<EntryCall> calls;

  EntryServer();
  ~EntryServer();
  EntryServer(const EntryServer&) = delete;
  EntryServer& operator=(const EntryServer&) = delete;

  // The entry points of this server; an entry without a handler answers 0 or null.
  // Only one server is live at a time: the last one constructed.
  static HostEntry1 Entry1();
  static HostEntry2 Entry2();
  static HostEntry3 Entry3();
  static HostEntry4 Entry4();
  static HostEntry5 Entry5();
  static HostEntry6 Entry6();

  // The calls made to one entry, in order.
  std::vector<EntryCall> CallsTo(int entry) const;
};
