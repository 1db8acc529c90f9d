// A module of the item library for the test host (item_host.exe table): it builds a
// code/name table through the library and hands it out, so that a host compiled for the
// Microsoft C++ ABI reads the table and its entries in place and calls their slots.
#include <cstdint>
#include <string_view>

#include "items/code_name_table.h"
#include "tav/platform.h"

// A table of count entries, codes[i] with the NUL-terminated code page text texts[i], in
// order; the caller destroys it through its slot 1 with the flag 1.
extern "C" TAV_EXPORT CObject* TAV_CDECL MakeCodeNameTable(const int32_t* codes,
                                                          const char* const* texts,
                                                          int32_t count) {
  auto* table = new CCodeNameTable();
  for (int32_t i = 0; i < count; ++i) table->Add(codes[i], std::string_view(texts[i]));
  return table;
}
