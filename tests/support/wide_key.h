// A registry key whose name the ANSI calls cannot spell: its name holds a character that
// code page 932 lacks, so the ANSI calls see it with a default character in its place and
// can neither open nor delete it. Only a system with wide registry calls has such keys.
#pragma once
#include "tav/platform.h"

class KeyOutsideCodePage {
 public:
  // Makes the key below parent (an open key); made() tells whether the system could.
  explicit KeyOutsideCodePage(HKEY parent);
  ~KeyOutsideCodePage();  // removes it again
  KeyOutsideCodePage(const KeyOutsideCodePage&) = delete;
  KeyOutsideCodePage& operator=(const KeyOutsideCodePage&) = delete;

  bool made() const { return made_; }
  // Whether the key is still there.
  bool Exists() const;

 private:
  HKEY parent_;
  bool made_ = false;
};
