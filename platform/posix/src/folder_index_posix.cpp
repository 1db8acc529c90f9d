#include <dirent.h>
#include <sys/stat.h>
#include <time.h>

#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>

#include "folder_index.h"

namespace {

// A folder whose status changed less than this long ago is not indexed: the coarsest time
// stamps in use (FAT's) are two seconds apart, so a later change could leave them as they
// are.
constexpr int64_t kSettledNanoseconds = 2000000000;
// Folders indexed at once; the least recently used one makes room.
constexpr size_t kMaxFolders = 64;

struct FolderIndex {
  dev_t device = 0;
  ino_t inode = 0;
  struct timespec changed = {0, 0};        // st_mtim
  struct timespec statusChanged = {0, 0};  // st_ctim
  std::unordered_map<std::string, std::string> names;  // folded name -> first entry
  uint64_t lastUse = 0;
};

std::mutex g_lock;
std::unordered_map<std::string, FolderIndex> g_indexes;  // by host folder path
uint64_t g_uses = 0;

// ASCII letters to lower case, every other byte as it is.
std::string Fold(const char* name) {
  std::string folded(name);
  for (char& c : folded)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return folded;
}

int64_t Nanoseconds(const struct timespec& t) {
  return static_cast<int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

bool SameTime(const struct timespec& a, const struct timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

bool Describes(const FolderIndex& index, const struct stat& st) {
  return index.device == st.st_dev && index.inode == st.st_ino &&
         SameTime(index.changed, st.st_mtim) && SameTime(index.statusChanged, st.st_ctim);
}

// One pass over the folder: the match for name, "" if none.
std::string Scan(const std::string& dir, const std::string& folded) {
  DIR* d = opendir(dir.c_str());
  if (!d) return std::string();
  std::string found;
  while (dirent* e = readdir(d)) {
    if (Fold(e->d_name) == folded) {
      found = e->d_name;
      break;
    }
  }
  closedir(d);
  return found;
}

// Lists the folder into index; false when it cannot be read.
bool Build(const std::string& dir, FolderIndex* index) {
  DIR* d = opendir(dir.c_str());
  if (!d) return false;
  while (dirent* e = readdir(d)) index->names.emplace(Fold(e->d_name), e->d_name);
  closedir(d);
  return true;
}

void MakeRoom() {
  while (g_indexes.size() >= kMaxFolders) {
    auto oldest = g_indexes.begin();
    for (auto it = g_indexes.begin(); it != g_indexes.end(); ++it)
      if (it->second.lastUse < oldest->second.lastUse) oldest = it;
    g_indexes.erase(oldest);
  }
}

}  // namespace

std::string FindEntryNoCase(const std::string& dir, const std::string& name) {
  const std::string folded = Fold(name.c_str());
  struct stat before;
  if (stat(dir.c_str(), &before) != 0 || !S_ISDIR(before.st_mode)) return std::string();
  struct timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  if (Nanoseconds(now) - Nanoseconds(before.st_ctim) < kSettledNanoseconds)
    return Scan(dir, folded);

  std::lock_guard<std::mutex> hold(g_lock);
  auto it = g_indexes.find(dir);
  if (it == g_indexes.end() || !Describes(it->second, before)) {
    if (it != g_indexes.end()) g_indexes.erase(it);
    FolderIndex index;
    index.device = before.st_dev;
    index.inode = before.st_ino;
    index.changed = before.st_mtim;
    index.statusChanged = before.st_ctim;
    if (!Build(dir, &index)) return std::string();
    // A change while the folder was listed leaves the listing unsure: it answers this
    // lookup and is not kept.
    struct stat after;
    if (stat(dir.c_str(), &after) != 0 || !Describes(index, after)) {
      auto match = index.names.find(folded);
      return match == index.names.end() ? std::string() : match->second;
    }
    MakeRoom();
    it = g_indexes.emplace(dir, std::move(index)).first;
  }
  it->second.lastUse = ++g_uses;
  auto match = it->second.names.find(folded);
  return match == it->second.names.end() ? std::string() : match->second;
}
