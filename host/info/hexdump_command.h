// "tavilon-info hexdump FILE": a part of a file as the text utilities' hex dump.
#pragma once
#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <string_view>

struct HexDumpOptions {
  std::string file;
  std::string offset;  // as given: decimal, or hexadecimal after 0x; "" for 0
  std::string count;   // as given; "" for the rest of the file
  bool crlf = false;
  std::string prefix;
  bool noHeader = false;
};

// Hands the dump of the part of the file to write a block at a time (nothing when the
// file or the options are refused), or says on err (one line, without the tool's name)
// why not. Answers 0 done, 1 the file cannot be read or write answered false, 2 wrong
// usage.
int RunHexDump(const HexDumpOptions& options,
               const std::function<bool(std::string_view)>& write, std::ostream& err);

// A byte count or offset: decimal digits, or 0x and hexadecimal digits. false when it is
// neither or does not fit in 64 bits.
bool ParseByteNumber(const std::string& text, uint64_t* value);
