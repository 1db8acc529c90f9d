// The POSIX layer writes debugger output to the file named by TAVILON_DEBUG_OUTPUT.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/support/debug_capture.h"
#include "tests/support/test_files.h"

struct DebugCapture::State {
  std::string path;
};

DebugCapture::DebugCapture() : state_(new State) {
  state_->path = TempPath("debug-output");
  remove(state_->path.c_str());
  setenv("TAVILON_DEBUG_OUTPUT", state_->path.c_str(), 1);
}

DebugCapture::~DebugCapture() {
  // The layer opens a new file whenever the variable names another one.
  unsetenv("TAVILON_DEBUG_OUTPUT");
  remove(state_->path.c_str());
}

std::string DebugCapture::Text() const { return ReadFileBytes(state_->path); }
