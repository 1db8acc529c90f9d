/*
 * Each wrapper passes a function type, a module name, a function name and a lambda holding its
 * arguments to WithFunction, which does the loading, lookup and release. Nothing is cached, so
 * every call repeats all these steps. An answer of 0 can mean a missing module, a missing function
 * or a call that itself failed.
 */
#include "textutil/late_bound.h"

#include <cstring>

namespace {

// These types must match the system functions in parameters and calling convention, because the
// compiler cannot check an address found by name.
typedef BOOL(WINAPI* AlphaBlendFunction)(HDC, int, int, int, int, HDC, int, int, int, int,
                                         BLENDFUNCTION);
typedef BOOL(WINAPI* SetLayeredWindowAttributesFunction)(HWND, COLORREF, BYTE, DWORD);
typedef BOOL(WINAPI* UpdateLayeredWindowFunction)(HWND, HDC, POINT*, SIZE*, HDC, POINT*,
                                                  COLORREF, BLENDFUNCTION*, DWORD);

// Loads module, finds name as a function of type F and answers call(function), or 0 when
// either is missing; the module is released again.
template <typename F, typename Call>
BOOL WithFunction(const char* module, const char* name, Call call) {
  HMODULE handle = LoadLibraryA(module);
  if (!handle) return 0;
  FARPROC found = GetProcAddress(handle, name);
  BOOL result = 0;
  if (found) {
    F function;
    static_assert(sizeof function == sizeof found, "function pointers differ in size");
    // Copying the pointer's bytes avoids a cast between unrelated function types; the assertion
    // above guarantees that both have the same size.
    memcpy(&function, &found, sizeof function);
    result = call(function);
  }
  // The release waits until the call has returned, since the function's code must stay loaded
  // while it runs.
  FreeLibrary(handle);
  return result;
}

}  // namespace

int CallAlphaBlend(HDC destination, int xDestination, int yDestination, int widthDestination,
                   int heightDestination, HDC source, int xSource, int ySource,
                   int widthSource, int heightSource, BLENDFUNCTION blend) {
  const BOOL result =
      WithFunction<AlphaBlendFunction>("msimg32.dll", "AlphaBlend", [&](AlphaBlendFunction f) {
        return f(destination, xDestination, yDestination, widthDestination, heightDestination,
                 source, xSource, ySource, widthSource, heightSource, blend);
      });
  // Only the low byte is kept, so TRUE comes back as 1.
  return result & 0xFF;
}

BOOL CallSetLayeredWindowAttributes(HWND window, COLORREF key, BYTE alpha, DWORD flags) {
  return WithFunction<SetLayeredWindowAttributesFunction>(
      "user32.dll", "SetLayeredWindowAttributes",
      [&](SetLayeredWindowAttributesFunction f) { return f(window, key, alpha, flags); });
}

BOOL CallUpdateLayeredWindow(HWND window, HDC screen, POINT* position, SIZE* size, HDC source,
                             POINT* sourcePosition, COLORREF key, BLENDFUNCTION* blend,
                             DWORD flags) {
  return WithFunction<UpdateLayeredWindowFunction>(
      "user32.dll", "UpdateLayeredWindow", [&](UpdateLayeredWindowFunction f) {
        return f(window, screen, position, size, source, sourcePosition, key, blend, flags);
      });
}
