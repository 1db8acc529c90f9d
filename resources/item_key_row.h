// One row of the generated table of item keys (resources/item_keys.txt).
#pragma once

struct ItemKeyRow {
  const char* key;      // lower snake case ASCII
  int label;            // the string-table id of the name, or 0 for an English name
  const char* english;  // the English name (ASCII): the item's own name when label is 0
};

extern const ItemKeyRow kItemKeyRows[];
extern const int kItemKeyRows_count;
