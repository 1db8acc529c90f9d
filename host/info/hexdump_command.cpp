#include "host/info/hexdump_command.h"

#include <CLI/CLI.hpp>

#include <sstream>
#include <vector>

#include "host/info/commands.h"
#include "host/lib/host_files.h"
#include "textutil/hex_dump.h"

bool ParseByteNumber(const std::string& text, uint64_t* value) {
  const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
  const unsigned base = hex ? 16 : 10;
  const size_t first = hex ? 2 : 0;
  if (text.size() <= first) return false;
  uint64_t v = 0;
  for (size_t i = first; i < text.size(); ++i) {
    const char c = text[i];
    unsigned digit;
    if (c >= '0' && c <= '9') {
      digit = static_cast<unsigned>(c - '0');
    } else if (hex && c >= 'a' && c <= 'f') {
      digit = static_cast<unsigned>(c - 'a' + 10);
    } else if (hex && c >= 'A' && c <= 'F') {
      digit = static_cast<unsigned>(c - 'A' + 10);
    } else {
      return false;
    }
    if (v > (UINT64_MAX - digit) / base) return false;
    v = v * base + digit;
  }
  *value = v;
  return true;
}

int RunHexDump(const HexDumpOptions& options, std::ostream& out, std::ostream& err) {
  uint64_t offset = 0;
  if (!options.offset.empty() && !ParseByteNumber(options.offset, &offset)) {
    err << "--offset must be a byte offset (decimal, or hexadecimal after 0x), not \""
        << options.offset << "\"\n";
    return kExitUsage;
  }
  uint64_t count = 0;
  if (!options.count.empty() && !ParseByteNumber(options.count, &count)) {
    err << "--count must be a number of bytes (decimal, or hexadecimal after 0x), not \""
        << options.count << "\"\n";
    return kExitUsage;
  }
  if (KindOfFile(options.file, true) == FileKind::kFolder) {
    err << options.file << ": is a folder, not a file\n";
    return kExitUnreadable;
  }
  uint64_t fileSize = 0;
  std::string why;
  if (!SizeOfFile(options.file, &fileSize, &why)) {
    err << options.file << ": cannot read the file (" << why << ")\n";
    return kExitUnreadable;
  }
  if (offset > fileSize) {
    err << "--offset " << options.offset << " lies beyond the end of " << options.file << " ("
        << fileSize << " bytes)\n";
    return kExitUsage;
  }
  const uint64_t rest = fileSize - offset;
  if (options.count.empty() || count > rest) count = rest;
  const int crlf = options.crlf ? 1 : 0;
  const int header = options.noHeader ? 0 : 1;
  // The dump is made by one call, whose sizes are 32-bit.
  const uint32_t need =
      count > UINT32_MAX ? UINT32_MAX
                         : FormatHexDumpEx(nullptr, 0, nullptr, 0, static_cast<uint32_t>(count),
                                           crlf, options.prefix.c_str(), header);
  if (need == UINT32_MAX) {
    err << "the dump of " << count << " bytes would be 4 GB of text or more: give a smaller "
        << "--count\n";
    return kExitUsage;
  }

  std::vector<uint8_t> bytes(static_cast<size_t>(count));
  ReadableFile in;
  size_t got = 0;
  if (!in.Open(options.file) || !in.Seek(offset) ||
      (count > 0 && !in.Read(bytes.data(), bytes.size(), &got)) || got != count) {
    err << options.file << ": cannot read " << count << " bytes at offset " << offset << "\n";
    return kExitUnreadable;
  }
  std::vector<char> text(need);
  if (FormatHexDumpEx(text.data(), need, bytes.data(), 0, static_cast<uint32_t>(count), crlf,
                      options.prefix.c_str(), header) != 0) {
    err << "the dump did not fit the size it asked for\n";
    return kExitUnreadable;
  }
  out.write(text.data(), static_cast<std::streamsize>(need - 1));
  return out ? kExitOk : kExitUnreadable;
}

void RegisterHexDumpCommand(ToolCli& cli) {
  static HexDumpOptions options;
  CLI::App* app = cli.Add(
      "hexdump",
      kSharedOutput, {}, [](CommandContext& ctx) {
        if (options.file.empty()) {
          ctx.Say("hexdump needs FILE, the file to show");
          return kExitUsage;
        }
        std::ostringstream text;
        std::ostringstream why;
        const int rc = RunHexDump(options, text, why);
        if (rc != kExitOk) {
          std::string line = why.str();
          if (!line.empty() && line.back() == '\n') line.pop_back();
          ctx.Say(line);
          return rc;
        }
        return ctx.WithOutput([&] {
          ctx.out.Write(text.str());
          return kExitOk;
        });
      });
  cli.Needed(app->add_option("FILE", options.file, "the file to show")->type_name("FILE"));
  app->add_option("--offset", options.offset, "the first byte to show (default 0)")
      ->type_name("N")
      ->multi_option_policy(CLI::MultiOptionPolicy::Throw);
  app->add_option("--count", options.count, "how many bytes to show (default: to the end)")
      ->type_name("N")
      ->multi_option_policy(CLI::MultiOptionPolicy::Throw);
  app->add_flag("--crlf", options.crlf, "end lines with a carriage return and a line feed");
  app->add_option("--prefix", options.prefix, "a text put at the start of every line")
      ->type_name("TEXT")
      ->multi_option_policy(CLI::MultiOptionPolicy::Throw);
  app->add_flag("--no-header", options.noHeader, "leave out the column header and its rule");
}
