#include "host/info/tree_forms.h"

#include <cstdio>
#include <string>
#include <vector>

#include "items/archive.h"
#include "items/info_item.h"

namespace {

// A sink that remembers whether a write failed: the tree's Store swallows the archive's
// file errors, so the program asks the sink afterwards.
class CheckedFileSink : public IByteSink {
 public:
  explicit CheckedFileSink(FILE* file) : file_(file) {}
  bool Write(const void* data, size_t size) override {
    if (size != 0 && fwrite(data, 1, size, file_) != size) failed_ = true;
    return !failed_;
  }
  bool failed() const { return failed_; }

 private:
  FILE* file_;
  bool failed_ = false;
};

}  // namespace

bool WriteStored(CInfoItem& root, FILE* out) {
  CheckedFileSink sink(out);
  try {
    CArchive archive(sink, CArchive::store);
    root.Store(archive);
    archive.Flush();
  } catch (const CFileException&) {
    return false;
  }
  return !sink.failed();
}

std::string ReportText(const CInfoItem& root, int width) {
  std::vector<std::string> lines;
  root.RenderLines(lines, width, 0);
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}
