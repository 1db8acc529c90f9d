#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#include "tav/platform.h"

namespace {

// The sink is reopened whenever the variable names another file, so a test can point
// it somewhere new between two calls.
struct DebugSink {
  std::mutex lock;
  std::string path;
  FILE* file = nullptr;
  bool own = false;

  void Close() {
    if (file && own) fclose(file);
    file = nullptr;
    own = false;
    path.clear();
  }
  ~DebugSink() { Close(); }
};

DebugSink& Sink() {
  static DebugSink sink;
  return sink;
}

}  // namespace

void OutputDebugStringA(LPCSTR text) {
  const char* target = getenv("TAVILON_DEBUG_OUTPUT");
  if (!text || !target || !*target) return;
  DebugSink& sink = Sink();
  std::lock_guard<std::mutex> guard(sink.lock);
  if (!sink.file || sink.path != target) {
    sink.Close();
    if (strcmp(target, "-") == 0) {
      sink.file = stderr;
    } else {
      sink.file = fopen(target, "ab");
      sink.own = true;
      // A reader sees every finished line; a line in progress waits for its line feed.
      if (sink.file) setvbuf(sink.file, nullptr, _IOLBF, 1 << 16);
    }
    if (!sink.file) return;
    sink.path = target;
  }
  fputs(text, sink.file);
}
