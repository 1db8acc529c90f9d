/*
 * Dumps a chosen part of a file as hexadecimal text, reading and writing one block at a time. The
 * offset and count arrive as text, are parsed and are checked against the file's size before
 * anything is written. One dump object lives across the whole loop and receives the blocks in file
 * order, which is what lets their texts join. The registered command supplies the writer and
 * collects the error text, so that a refusal becomes one line to the user.
 */
#include "host/info/hexdump_command.h"

#include <CLI/CLI.hpp>

#include <cstdio>
#include <sstream>
#include <string_view>
#include <vector>

#include "host/info/commands.h"
#include "host/lib/input_file.h"
#include "textutil/hex_dump_blocks.h"

// Gathers the digits from left to right: 0x1F gives 1, then 1 * 16 + 15 = 31. A bare "0x" is too
// short to count as hexadecimal and fails at the x. *value is written only on success.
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
    // Tests for overflow before it can happen. For 18446744073709551615 the last step compares
    // 1844674407370955161 with (UINT64_MAX - 5) / 10, which is equal, and passes; with a final 6
    // the limit drops by one and the number is refused.
    if (v > (UINT64_MAX - digit) / base) return false;
    v = v * base + digit;
  }
  *value = v;
  return true;
}

int RunHexDump(const HexDumpOptions& options,
               const std::function<bool(std::string_view)>& write, std::ostream& err) {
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
  InputFileBlocks file;
  std::string error;
  if (!file.Open(options.file, &error)) {
    err << error << "\n";
    return kExitUnreadable;
  }
  const uint64_t fileSize = file.size();
  // An offset equal to the size is accepted and leaves nothing to show. Past this test the
  // subtraction below cannot wrap around.
  if (offset > fileSize) {
    err << "--offset " << options.offset << " lies beyond the end of " << options.file << " ("
        << fileSize << " bytes)\n";
    return kExitUsage;
  }
  const uint64_t rest = fileSize - offset;
  // A count that reaches past the end is cut, not refused: in a file of 100 bytes, offset 90 with
  // count 50 shows 10.
  if (options.count.empty() || count > rest) count = rest;
  if (!file.Seek(offset)) {
    err << options.file << ": cannot read at offset " << offset << "\n";
    return kExitUnreadable;
  }
  // The file goes through one block at a time: what is held stays the same whatever its
  // size, and the blocks' dumps join as the dump of the whole part.
  HexDumpBlocks dump(options.crlf ? 1 : 0, options.prefix, options.noHeader ? 0 : 1);
  std::vector<uint8_t> block(HexDumpBlocks::kBlockSize);
  uint64_t done = 0;
  // The body runs once even when count is 0, so an empty part still passes through the dump and
  // the writer.
  do {
    // The comparison is made in 64 bits and the cast only follows when the rest is below a block;
    // casting first would cut off the high bits of a large remainder.
    const uint32_t n = count - done < HexDumpBlocks::kBlockSize
                           ? static_cast<uint32_t>(count - done)
                           : HexDumpBlocks::kBlockSize;
    if (n > 0 && !file.Read(block.data(), n)) {
      err << options.file << ": cannot read " << n << " bytes at offset " << offset + done
          << "\n";
      return kExitUnreadable;
    }
    std::string_view text;
    if (!dump.Next(block.data(), n, &text)) {
      err << "--prefix is too long: the dump of " << HexDumpBlocks::kBlockSize
          << " bytes would be 4 GB of text or more\n";
      return kExitUsage;
    }
    if (!write(text)) return kExitUnreadable;
    done += n;
  } while (done < count);
  return kExitOk;
}

void RegisterHexDumpCommand(ToolCli& cli) {
  // The callback reads this object directly, without a copy, so it has to outlast both the
  // registration and the parsing.
  static HexDumpOptions options;
  CLI::App* app = cli.Add(
      "hexdump",
      kSharedOutput, {}, [](CommandContext& ctx) {
        if (options.file.empty()) {
          ctx.Say("hexdump needs FILE, the file to show");
          return kExitUsage;
        }
        return ctx.WithOutput([&] {
          bool written = true;
          // Messages are gathered here instead of going straight to standard error, because Say
          // takes a line without its line end, which is cut off below.
          std::ostringstream why;
          const int rc = RunHexDump(
              options,
              [&](std::string_view text) {
                written = fwrite(text.data(), 1, text.size(), ctx.out.file()) == text.size();
                if (!written) ctx.out.MarkFailed();
                return written;
              },
              why);
          // A failed write is told when the output is ended, as for every command.
          if (!written) return kExitOk;
          std::string line = why.str();
          if (!line.empty() && line.back() == '\n') line.pop_back();
          if (!line.empty()) ctx.Say(line);
          return rc;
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
