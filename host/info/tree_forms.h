// The forms an item tree is written in, shared by the commands that show trees.
#pragma once
#include <cstdio>
#include <string>

class CInfoItem;

// The stored form (the tree's Store) to the file; false when a write failed.
bool WriteStored(CInfoItem& root, FILE* out);
// The report lines of RenderLines at the width, each ended by a line feed (code page 932).
std::string ReportText(const CInfoItem& root, int width);
