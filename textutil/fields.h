// Replacing text and cutting a line into fields, on NUL-terminated texts of the ANSI code
// page. Searches find whole characters at character boundaries only.
//
// The field operations answer -1 for an empty text, -2 when the field asked for exists but
// could not be copied (a null buffer or a size below 1), otherwise the number of fields.
// A negative index only counts; an index from 0 to count - 1 copies that field into the
// buffer, cut to size - 1 bytes and a NUL; a larger index leaves the buffer alone.
#pragma once

// The text with every occurrence of search replaced, copied into the buffer (cut to
// size - 1 bytes). 1 when copied, 0 for a null buffer or a size below 1. An empty search
// text replaces nothing.
int ReplaceAllToBuffer(const char* text, const char* search, const char* replacement,
                       char* buffer, int size);

// Fields between separators, each trimmed of white space. Two separators in a row give an
// empty field, a separator at the end no last field. An empty separator gives no fields.
int GetField(const char* text, const char* separator, int index, char* buffer, int size);

// As GetField, with a quote pair protecting the separators between its quotes; a text
// that ends with a separator ends with an empty field. An empty separator or quote gives
// no fields.
int GetQuotedField(const char* text, const char* separator, const char* quote, int index,
                   char* buffer, int size);

// The texts between pairs of double quotes, as they are; a quote left open forms no field.
// An index at or beyond the count answers -1 too.
int GetQuotedText(const char* text, int index, char* buffer, int size);

// The position of the last backslash that is no part of a double-byte character, or -1.
int FindLastBackslash(const char* text);
