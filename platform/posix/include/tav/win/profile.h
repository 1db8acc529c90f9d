// INI files: GetPrivateProfileStringA with the rules of the real call.
//
// A file name without a folder ('\', '/' or a drive) is looked up in the Windows folder.
// Section and key names are found without regard to ASCII case, in the first section of
// the name only; double-byte characters compare whole and exactly (ヂ 83 61 is not ア
// 83 41), and the text is walked by characters of code page 932. Lines and names are trimmed of white space; ';' has no meaning of its own
// (a line ";x=1" is the key ";x", as the real call reads it); a value between a matching
// pair of quotes (' or ") loses them. A missing
// file, section or key gives the default (null: empty) less its trailing blanks. A null
// key lists the section's keys, a null section the file's sections, each text with its NUL
// and one more NUL at the end. The text is cut to size - 1 characters; the answer is the
// length copied without the NUL (size 0 copies nothing and answers 0).
#pragma once
#include "tav/win/types.h"

DWORD GetPrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR defaultText, LPSTR buffer,
                               DWORD size, LPCSTR file);
