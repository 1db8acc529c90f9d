// Collects what OutputDebugStringA writes while the capture lives, in this process and in
// every module it loaded.
#pragma once
#include <memory>
#include <string>

class DebugCapture {
 public:
  DebugCapture();
  ~DebugCapture();
  DebugCapture(const DebugCapture&) = delete;
  DebugCapture& operator=(const DebugCapture&) = delete;

  // Everything written so far, concatenated.
  std::string Text() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};
