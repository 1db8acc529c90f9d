// OutputDebugStringA raises DBG_PRINTEXCEPTION_C before it looks for a debugger; a
// vectored handler sees it first, keeps the text and lets the program go on.
#include <string>

#include "tav/platform.h"
#include "tests/support/debug_capture.h"

namespace {
std::string* g_text = nullptr;

LONG CALLBACK OnException(EXCEPTION_POINTERS* info) {
  const EXCEPTION_RECORD* r = info->ExceptionRecord;
  if (r->ExceptionCode != DBG_PRINTEXCEPTION_C || !g_text || r->NumberParameters < 2)
    return EXCEPTION_CONTINUE_SEARCH;
  const char* text = reinterpret_cast<const char*>(r->ExceptionInformation[1]);
  size_t length = static_cast<size_t>(r->ExceptionInformation[0]);
  if (text && length > 0) g_text->append(text, length - 1);  // the length counts the NUL
  return EXCEPTION_CONTINUE_EXECUTION;
}
}  // namespace

struct DebugCapture::State {
  std::string text;
  void* handler = nullptr;
};

DebugCapture::DebugCapture() : state_(new State) {
  g_text = &state_->text;
  state_->handler = AddVectoredExceptionHandler(1, OnException);
}

DebugCapture::~DebugCapture() {
  RemoveVectoredExceptionHandler(state_->handler);
  g_text = nullptr;
}

std::string DebugCapture::Text() const { return state_->text; }
