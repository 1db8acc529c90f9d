// One entry of a generated table of code page 932 texts.
#pragma once

struct Cp932Text {
  int key;
  int length;
  const char* text;
};
