// How the process is run and where the system lives: remote client and session, the NT
// 4.0 terminal server, the Windows folder, system message texts, string-table texts.
#pragma once
#include <cstdint>
#include <string>

// 1 when CLIENTNAME is set and differs from COMPUTERNAME (trailing blanks and case aside).
// A value that does not fit the 256-character buffer counts as not set.
int IsRemoteClient();
// The system's remote-session metric (0x1000): non-zero in a remote session.
int IsRemoteSession();
// 1 on an NT 4.0 server whose ProductSuite's first text is "Terminal Server".
int IsTerminalServer();
// The Windows folder into buffer (size characters): answers its length without the NUL, or
// the size needed when the buffer is too small (then nothing is written; size 0 writes
// nothing). On a terminal server the expansion of %windir% takes its place when it gives
// a path that fits.
uint32_t GetWindowsDir(char* buffer, uint32_t size);
// The system's expansion of the %NAME% references of source (code page 932 both); false
// when the call fails. Systems count the call's answer in characters or in bytes, so the
// text is expanded into room for either and taken up to its NUL.
bool ExpandEnvironmentText(const char* source, std::string* text);
// The system's message text of the thread's last error, cut to size - 1 and terminated
// (the empty text when there is none; size 0 writes nothing). Answers buffer.
char* FormatLastError(char* buffer, uint32_t size);
// The message text in a buffer the system allocated, which the caller releases with
// LocalFree; null when the code has no text.
char* AllocLastErrorText();
char* AllocErrorText(uint32_t code);
// The string-table text of the id in a library-wide 1024-byte buffer (cut to 1023 bytes,
// the empty text when the id has none), overwritten by the next call.
const char* LoadResourceText(int id);
