// Thread message queues, with the Win32 meaning: a thread gets its queue at its first
// message call (PeekMessageA), and messages posted to a thread without one are refused
// with ERROR_INVALID_THREAD_ID. Messages come out in the order they were posted; a quit
// that PostQuitMessage asked for comes out only once no posted message is waiting, with
// the exit code in wParam. There are no windows: a window handle other than null finds
// nothing, and DispatchMessageA of a thread message calls nothing (answers 0).
#pragma once
#include "tav/win/gdi.h"
#include "tav/win/types.h"

struct HWND__;
typedef HWND__* HWND;
typedef UINT_PTR WPARAM;
typedef LONG_PTR LPARAM;
typedef LONG_PTR LRESULT;

struct MSG {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  DWORD time;
  POINT pt;
};
typedef MSG* LPMSG;

#define WM_NULL 0x0000
#define WM_QUIT 0x0012
#define WM_TIMER 0x0113
#define WM_USER 0x0400
#define PM_NOREMOVE 0x0000
#define PM_REMOVE 0x0001
#define PM_NOYIELD 0x0002
#define LWA_COLORKEY 0x00000001
#define LWA_ALPHA 0x00000002
#define ULW_COLORKEY 0x00000001
#define ULW_ALPHA 0x00000002

DWORD GetCurrentThreadId();
BOOL PeekMessageA(LPMSG msg, HWND window, UINT filterMin, UINT filterMax, UINT remove);
BOOL PostThreadMessageA(DWORD thread, UINT message, WPARAM wParam, LPARAM lParam);
void PostQuitMessage(int exitCode);
BOOL TranslateMessage(const MSG* msg);
LRESULT DispatchMessageA(const MSG* msg);
