// An SMBIOS structure table as a host serves it through entry 1.
//
// Sources: a raw table (the form of /sys/firmware/dmi/tables/DMI), a file in the form
// `dmidecode --dump-bin` writes (entry point "_SM_"/"_DMI_" or "_SM3_" at offset 0, the
// table where the entry point says), or the live machine. The table is walked bounded:
// every structure handed out has its formatted area and its terminated string set inside
// the table; the walk stops at the end-of-table structure (type 127) or at the first
// structure that does not fit, and records a warning naming that offset.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class EntryServer;

class SmbiosTable {
 public:
  struct Structure {
    size_t offset;  // from the start of the table
    size_t size;    // formatted area and string set, both NULs included
    uint8_t type;
  };

  // Raw table or dump file, told apart by the entry-point anchor at offset 0.
  // false, with error naming the file and what is wrong, when it cannot be used at all.
  bool LoadFile(const std::string& path, std::string* error);
  // A raw table already in memory (false for an empty one).
  bool LoadRaw(std::vector<uint8_t> table, std::string* error);
  // A file's bytes in memory, raw table or dump; name is used in the messages.
  bool LoadBytes(std::vector<uint8_t> bytes, const std::string& name, std::string* error);
  // The running machine's table (Linux: /sys/firmware/dmi/tables/DMI; Windows:
  // GetSystemFirmwareTable with the 'RSMB' provider).
  bool LoadLive(std::string* error);

  // The instance-th structure (from 0) of the type, or null.
  const uint8_t* Find(uint8_t type, int instance) const;

  const std::vector<Structure>& structures() const { return structures_; }
  // Whether the table holds any structure besides the end-of-table one: a table without
  // one is no table (any file that starts with bytes 7F 04 00 00 would pass otherwise).
  bool HoldsStructures() const;
  // Problems met while walking (a structure that does not fit, garbage after the end...).
  const std::vector<std::string>& warnings() const { return warnings_; }
  // The table bytes as loaded (raw form, without any entry point).
  const std::vector<uint8_t>& raw() const { return table_; }
  // The SMBIOS version from the entry point, "" when the source had none.
  const std::string& version() const { return version_; }

 private:
  void Walk();
  void Reset();

  std::vector<uint8_t> table_;
  std::vector<Structure> structures_;
  std::vector<std::string> warnings_;
  std::string version_;
};

// Makes the server's entry 1 answer from the table: the instance-th structure of the type,
// or null. The table must live as long as the server serves it.
void ServeSmbiosTable(EntryServer& server, const SmbiosTable& table);

// The version an entry point ("_SM_" or "_SM3_" at its first byte) declares, or "".
std::string SmbiosEntryPointVersion(const std::vector<uint8_t>& entryPoint);

// Reads the running machine's raw table (platform file); false with error when there is none.
bool ReadLiveSmbiosTable(std::vector<uint8_t>* table, std::string* version, std::string* error);
