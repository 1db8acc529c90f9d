// The library-wide root item and the work behind the exports.
#pragma once
#include <cstdint>

class CInfoItem;

int32_t StartLibrary();
void StopLibrary();
const char* VersionText();
// Clears and destroys the held root (when there is one) and holds a new empty root.
CInfoItem* ReplaceRootItem();
