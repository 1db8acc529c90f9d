/*
 * Surveys files and reports what is known of each as indented text or as one JSON array. The
 * arguments are first expanded, a folder giving way to the files in it; each resulting path is
 * then inspected into a FileReport, which one of the two writers turns into output. The flag word
 * in that report decides which of its fields hold a value, so both writers ask it before they show
 * one. The text form is written file by file, the JSON form in one piece at the end.
 */
#include "host/info/file_command.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "fileinfo/file_header.h"
#include "fileinfo/version_info.h"
#include "host/info/commands.h"
#include "host/info/item_keys.h"
#include "host/info/json.h"
#include "host/info/platform.h"
#include "host/lib/text_convert.h"
#include "tav/platform.h"
#include "tav/win32_path.h"

namespace {

// Bytes given to each text buffer; the same number travels with the pointer, so the two cannot
// disagree.
constexpr int kTextCapacity = 1024;

// Pads with zeros to eight upper-case digits: 0x1A2B gives 00001A2B.
std::string Hex8(uint32_t v) {
  char b[16];
  snprintf(b, sizeof b, "%08X", v);
  return b;
}

std::string Dotted(int a, int b, int c, int d) {
  return std::to_string(a) + "." + std::to_string(b) + "." + std::to_string(c) + "." +
         std::to_string(d);
}

// Everything the services say about one file.
struct FileReport {
  std::string path;
  bool exists = false;
  int kind = -1;
  int flags = 0;
  FileInformation info{};
  std::vector<std::string> texts;  // the eleven texts, ANSI
  bool hasNumbers = false;
  int numbers[4] = {0, 0, 0, 0};

  // The value -1 has all its bits set, so without the first test each flag would look present in a
  // report that has none.
  bool Has(uint32_t flag) const { return flags != -1 && (static_cast<uint32_t>(flags) & flag); }
  // Month, day and time are padded to two digits: 5 March 2024, 7:08:09 gives 2024/03/05 07:08:09.
  // The fields mean something only when kInfoLastWrite is set.
  std::string LastWrite() const {
    char b[64];
    snprintf(b, sizeof b, "%d/%02d/%02d %02d:%02d:%02d", info.year, info.month, info.day,
             info.hour, info.minute, info.second);
    return b;
  }
};

// Lends the survey eleven local buffers for its texts, copies them into strings, and then takes
// over the survey's other results. The report owns what it returns.
FileReport Inspect(const std::string& path) {
  FileReport r;
  r.path = path;
  std::vector<std::vector<char>> buffers(11, std::vector<char>(kTextCapacity, 0));
  for (int i = 0; i < 11; ++i) r.info.texts[i] = TextDestination{buffers[i].data(), kTextCapacity};
  FileSurvey survey;
  SurveyFile(path.c_str(), &r.info, &survey);
  // Each copy ends at the first zero byte. The buffers start zeroed, so a text the survey leaves
  // alone comes out empty.
  for (int i = 0; i < 11; ++i) r.texts.emplace_back(buffers[i].data());
  // The buffers die when this function returns, while info leaves with the report; clearing the
  // destinations keeps it from carrying pointers to freed memory.
  for (int i = 0; i < 11; ++i) r.info.texts[i] = TextDestination{nullptr, 0};
  r.exists = survey.exists;
  r.kind = survey.kind;
  r.flags = survey.flags;
  r.hasNumbers = survey.hasNumbers;
  for (int i = 0; i < 4; ++i) r.numbers[i] = survey.numbers[i];
  return r;
}

// A field whose flag is missing gets no line at all, whereas the JSON form shows it as null. The
// path and the texts stay in the ANSI code page here.
std::string Text(const FileReport& r) {
  std::string out = r.path + "\n";
  auto line = [&out](const std::string& name, const std::string& value) {
    out += "    " + name + ": " + value + "\n";
  };
  line("exists", r.exists ? "yes" : "no");
  line("kind", std::to_string(r.kind));
  if (r.Has(kInfoSize)) line("size", std::to_string(r.info.size));
  if (r.Has(kInfoLastWrite)) line("last write", r.LastWrite());
  if (r.Has(kInfoLinkTimeStamp)) line("link time stamp", Hex8(r.info.linkTimeStamp));
  if (r.Has(kInfoChecksum)) line("checksum", Hex8(r.info.checksum));
  if (r.Has(kInfoFileVersion))
    line("file version", Dotted(r.info.fileMajor, r.info.fileMinor, r.info.fileBuild,
                                r.info.fileRevision));
  if (r.Has(kInfoProductVersion))
    line("product version", Dotted(r.info.productMajor, r.info.productMinor,
                                   r.info.productBuild, r.info.productRevision));
  if (r.Has(kInfoTranslation))
    line("translation", std::to_string(r.info.language) + ", code page " +
                            std::to_string(r.info.codePage));
  if (r.hasNumbers)
    line("FileVersion numbers", Dotted(r.numbers[0], r.numbers[1], r.numbers[2], r.numbers[3]));
  // The flags, the key names and the texts are parallel arrays: index i must mean the same text in
  // all three.
  for (int i = 0; i < 11; ++i)
    if (r.Has(kFileInformationKeyFlags[i])) line(kFileInformationKeys[i], r.texts[i]);
  char flags[16];
  snprintf(flags, sizeof flags, "0x%X", static_cast<unsigned>(r.flags));
  // The value -1 is shown as such, because in hexadecimal it would read 0xFFFFFFFF, like a word
  // with all flags set.
  line("flags", r.flags == -1 ? std::string("-1") : std::string(flags));
  return out;
}

// Writes the same keys for each file whatever was found, with null for an absent value, so a
// reader can tell a missing size from a size of 0.
void WriteJson(JsonWriter& json, const FileReport& r) {
  auto number = [&](const char* name, uint32_t flag, unsigned long long v) {
    json.Key(name);
    if (r.Has(flag)) {
      json.Unsigned(v);
    } else {
      json.Null();
    }
  };
  auto text = [&](const char* name, bool has, const std::string& utf8) {
    json.Key(name);
    if (has) {
      json.String(utf8);
    } else {
      json.Null();
    }
  };
  json.BeginObject();
  json.Member("path", ItemTextToUtf8(r.path));
  json.Member("exists", r.exists);
  json.Member("kind", static_cast<int64_t>(r.kind));
  number("size", kInfoSize, r.info.size);
  // The value is built before the lambda looks at the flag, so the formatting also runs on the
  // fields of an absent time; the result is then dropped in favour of null.
  text("last_write", r.Has(kInfoLastWrite),
       IsoLocalTime(r.info.year, r.info.month, r.info.day, r.info.hour, r.info.minute,
                    r.info.second));
  number("link_time_stamp", kInfoLinkTimeStamp, r.info.linkTimeStamp);
  number("checksum", kInfoChecksum, r.info.checksum);
  text("file_version", r.Has(kInfoFileVersion),
       Dotted(r.info.fileMajor, r.info.fileMinor, r.info.fileBuild, r.info.fileRevision));
  text("product_version", r.Has(kInfoProductVersion),
       Dotted(r.info.productMajor, r.info.productMinor, r.info.productBuild,
              r.info.productRevision));
  // One flag covers both the language and the code page, so the two are null together.
  number("language", kInfoTranslation, r.info.language);
  number("code_page", kInfoTranslation, r.info.codePage);
  text("file_version_numbers", r.hasNumbers,
       Dotted(r.numbers[0], r.numbers[1], r.numbers[2], r.numbers[3]));
  json.Key("texts").BeginObject();
  for (int i = 0; i < 11; ++i)
    text(kFileInformationKeys[i], r.Has(kFileInformationKeyFlags[i]),
         ItemTextToUtf8(r.texts[i]));
  json.EndObject();
  json.Member("flags", static_cast<int64_t>(r.flags));
  json.EndObject();
}

// A failed query answers INVALID_FILE_ATTRIBUTES, which has all bits set, the directory bit
// included; without the first test a path that does not exist would count as a folder.
bool IsFolder(const std::string& path) {
  DWORD a = GetFileAttributesA(path.c_str());
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace

// The arguments keep their order and sorting happens only inside each folder. Nothing is merged,
// so a file named twice is listed twice, and a path that does not exist stays in the list to be
// reported as such.
std::vector<std::string> ExpandFileArguments(const std::vector<std::string>& paths) {
  std::vector<std::string> files;
  for (const std::string& path : paths) {
    if (!IsFolder(path)) {
      files.push_back(path);
      continue;
    }
    // path is a code-page text ("C:\\x\\表" ends in the byte 5C but not in a separator). A
    // name joins the folder with the separator the user's path shows ('/' when it holds no
    // backslash), or the system's own.
    const bool backslash = win32path::FindChar(path, "\\") != win32path::npos;
    const bool slash = win32path::FindChar(path, "/") != win32path::npos;
    const char separator = backslash ? '\\' : slash ? '/' : PreferredPathSeparator();
    const std::string folder = win32path::EndsWithSeparator(path) ? path : path + separator;
    std::vector<std::string> names;
    WIN32_FIND_DATAA data;
    HANDLE search = FindFirstFileA((folder + "*").c_str(), &data);
    if (search != INVALID_HANDLE_VALUE) {
      do {
        // Skipping directories also drops the entries "." and "..".
        if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.emplace_back(data.cFileName);
      } while (FindNextFileA(search, &data));
      FindClose(search);
    }
    // The search promises no order of its own. The comparison goes by bytes, so B.sys comes before
    // a.sys.
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) files.push_back(folder + name);
  }
  return files;
}

int RunFileCommand(const FileOptions& options, CommandOutput& out,
                   void (*say)(const std::string& line)) {
  // Only a missing argument is refused. A folder without files passes and gives an empty JSON
  // array, or no text.
  if (options.paths.empty()) {
    say("file needs at least one PATH");
    return kExitUsage;
  }
  const std::vector<std::string> files = ExpandFileArguments(options.paths);
  bool ok = true;
  if (options.format == "json") {
    JsonWriter json(!options.compact);
    json.BeginArray();
    for (const std::string& file : files) WriteJson(json, Inspect(file));
    ok = out.Write(json.EndArray().Finish());
  } else {
    // The write stands left of the && so that it still runs after an earlier one has failed; the
    // other way round, the first failure would silence the remaining files.
    for (const std::string& file : files) ok = out.WriteReport(Text(Inspect(file))) && ok;
  }
  return ok ? kExitOk : kExitUnreadable;
}

void RegisterFileCommand(ToolCli& cli) {
  static FileOptions options;
  CLI::App* app = cli.Add(
      "file",
      kSharedFormat | kSharedOutput | kSharedDrive, {"text", "json"}, [](CommandContext& ctx) {
        FileOptions run = options;
        run.format = ctx.common.format;
        run.compact = ctx.common.compact;
        // The conversion works on the copy's paths, leaving the parsed options as they were given.
        for (std::string& path : run.paths) path = CommandLineTextToAnsi(path);
        return ctx.WithOutput([&] { return RunFileCommand(run, ctx.out, SayLine); });
      });
  cli.Needed(app->add_option("PATH", options.paths, "a file or a folder")->type_name("PATH"));
}
