/*
 * Turns system error codes into English text from a fixed table. FormatMessageA finds the text,
 * adds a line end and puts it either in the caller's buffer or in a new block that the caller
 * later gives to LocalFree. The source, language and arguments are ignored, so no inserts are
 * expanded.
 */
#include <cstdlib>
#include <cstring>

#include "tav/platform.h"

namespace {

struct Message {
  DWORD code;
  const char* text;
};

// Texts for the system error codes the library reports most; any other code has no text
// here (FormatMessageA answers ERROR_MR_MID_NOT_FOUND, as for a code the system does not know).
const Message kMessages[] = {
    {ERROR_SUCCESS, "The operation completed successfully."},
    {ERROR_FILE_NOT_FOUND, "The file cannot be found."},
    {ERROR_PATH_NOT_FOUND, "The path cannot be found."},
    {ERROR_ACCESS_DENIED, "Access is denied."},
    {ERROR_INVALID_HANDLE, "The handle is not valid."},
    {ERROR_NOT_ENOUGH_MEMORY, "There is not enough memory for this operation."},
    {ERROR_BAD_FORMAT, "The program has a format that cannot be run."},
    {ERROR_INVALID_DRIVE, "The drive cannot be found."},
    {ERROR_INVALID_PARAMETER, "A parameter is not valid."},
    {ERROR_INSUFFICIENT_BUFFER, "The data area passed to a system call is too small."},
    {ERROR_INVALID_NAME, "The file name, folder name or volume label syntax is not valid."},
    {ERROR_MOD_NOT_FOUND, "The module cannot be found."},
    {ERROR_PROC_NOT_FOUND, "The procedure cannot be found."},
    {ERROR_NEGATIVE_SEEK, "The file pointer cannot be moved before the start of the file."},
    {ERROR_ENVVAR_NOT_FOUND, "The environment variable is not set."},
    {ERROR_FILENAME_EXCED_RANGE, "The file name is too long."},
    {ERROR_MORE_DATA, "More data is available."},
    {ERROR_NO_MORE_ITEMS, "There are no more items."},
    {ERROR_MR_MID_NOT_FOUND, "There is no message text for the message number."},
    {ERROR_INVALID_FLAGS, "The flags are not valid."},
    {ERROR_BADDB, "The registry database is corrupt."},
    {ERROR_BADKEY, "The registry key is not valid."},
    {ERROR_CANTOPEN, "The registry key cannot be opened."},
    {ERROR_CANTREAD, "The registry key cannot be read."},
    {ERROR_KEY_DELETED, "The registry key has been marked for deletion."},
    {ERROR_INVALID_SID, "The security identifier is not valid."},
};

// Linear scan, so the table needs no order; with a duplicate code the first entry would win.
const char* Find(DWORD code) {
  for (const Message& m : kMessages) {
    if (m.code == code) return m.text;
  }
  return nullptr;
}

}  // namespace

DWORD FormatMessageA(DWORD flags, LPCVOID source, DWORD messageId, DWORD languageId, LPSTR buffer,
                     DWORD size, va_list* arguments) {
  (void)source;
  (void)languageId;
  (void)arguments;
  // FORMAT_MESSAGE_FROM_STRING is refused even together with FORMAT_MESSAGE_FROM_SYSTEM. Both
  // output modes write through buffer, so it may not be null.
  if (!(flags & FORMAT_MESSAGE_FROM_SYSTEM) || (flags & FORMAT_MESSAGE_FROM_STRING) || !buffer) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const char* text = Find(messageId);
  if (!text) {
    SetLastError(ERROR_MR_MID_NOT_FOUND);
    return 0;
  }
  // The length leaves out the NUL: "Access is denied." has 17 characters, so length is 19 and the
  // storage needed is 20 bytes.
  const size_t length = strlen(text) + 2;  // with "\r\n"
  if (flags & FORMAT_MESSAGE_ALLOCATE_BUFFER) {
    // In this mode buffer is really the address of a char pointer, and size is not looked at. When
    // malloc fails, the caller's pointer stays untouched.
    char* memory = static_cast<char*>(malloc(length + 1));
    if (!memory) {
      SetLastError(ERROR_NOT_ENOUGH_MEMORY);
      return 0;
    }
    memcpy(memory, text, length - 2);
    // Three bytes take in the literal's own NUL, which ends the string.
    memcpy(memory + length - 2, "\r\n", 3);
    *reinterpret_cast<char**>(buffer) = memory;
    return static_cast<DWORD>(length);
  }
  // size must have room for the NUL too; a short buffer gets nothing written, not a cut text.
  if (size < length + 1) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  memcpy(buffer, text, length - 2);
  memcpy(buffer + length - 2, "\r\n", 3);
  return static_cast<DWORD>(length);
}

// Pairs with the malloc in FormatMessageA, so the two must change together. Null is accepted, as
// free ignores it, and the null result means success.
HLOCAL LocalFree(HLOCAL memory) {
  free(memory);
  return nullptr;
}
