// The file services over Wine's own i386 executables (754 real PE files, a third of them
// with version data): the survey the file command makes of each, and the version readers
// alone. bench/compare_exiftool.sh times the whole command against exiftool.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

#include "fileinfo/version_info.h"
#include "tav/platform.h"

namespace {

const char kFolder[] = "/usr/lib/i386-linux-gnu/wine/i386-windows";

// Returns the full path of each entry in the folder that is not a directory, or an empty list when
// the search cannot start. The list is sorted because the search promises no order, so runs over
// the same folder visit the files in the same sequence.
std::vector<std::string> Files() {
  std::vector<std::string> files;
  WIN32_FIND_DATAA data;
  HANDLE search = FindFirstFileA((std::string(kFolder) + "/*").c_str(), &data);
  if (search == INVALID_HANDLE_VALUE) return files;
  do {
    // Subfolders, and the "." and ".." entries the pattern also matches, carry the directory flag
    // and are left out.
    if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
      files.push_back(std::string(kFolder) + "/" + data.cFileName);
  } while (FindNextFileA(search, &data));
  FindClose(search);
  std::sort(files.begin(), files.end());
  return files;
}

void BM_SurveyWineFolder(benchmark::State& state) {
  const std::vector<std::string> files = Files();
  if (files.empty()) {
    state.SkipWithError("no Wine i386 folder");
    return;
  }
  // Allocated once, outside the timed loop. The survey gets bare pointers into these buffers, so
  // they must outlive each FileInformation, and each file's texts go into the same memory as the
  // last one's.
  std::vector<std::vector<char>> buffers(11, std::vector<char>(1024));
  for (auto _ : state) {
    for (const std::string& f : files) {
      FileInformation info;
      for (int i = 0; i < 11; ++i) info.texts[i] = TextDestination{buffers[i].data(), 1024};
      FileSurvey survey;
      SurveyFile(f.c_str(), &info, &survey);
      benchmark::DoNotOptimize(survey.flags);
    }
  }
  // Counts files, not rounds, so the reported rate is files per second.
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * files.size()));
}
BENCHMARK(BM_SurveyWineFolder)->Unit(benchmark::kMillisecond);

void BM_FixedVersionWineFolder(benchmark::State& state) {
  const std::vector<std::string> files = Files();
  if (files.empty()) {
    state.SkipWithError("no Wine i386 folder");
    return;
  }
  for (auto _ : state) {
    for (const std::string& f : files) {
      int a, b, c, d;
      // Only the answer is kept from being optimised away; the four numbers are not read, whatever
      // the answer is.
      benchmark::DoNotOptimize(GetFixedFileVersion(f.c_str(), &a, &b, &c, &d));
    }
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * files.size()));
}
BENCHMARK(BM_FixedVersionWineFolder)->Unit(benchmark::kMillisecond);

}  // namespace
