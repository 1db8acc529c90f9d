// The late-bound drawing and window calls: for real where the system has msimg32 and
// user32 (Wine), answering 0 where it has neither (the POSIX layer).
#include <gtest/gtest.h>

#include "tav/platform.h"
#include "tests/support/drawing.h"
#include "textutil/late_bound.h"

namespace {

// The load is undone at once, so the module's count stays as it was. The handle is afterwards only
// compared with null, not used.
bool SystemHas(const char* module) {
  HMODULE m = LoadLibraryA(module);
  if (m) FreeLibrary(m);
  return m != nullptr;
}

int Channel(uint32_t pixel, int shift) { return static_cast<int>((pixel >> shift) & 0xFF); }

TEST(LateBound, SystemModulesHandOutTheirOwnFunctions) {
  // Module names ignore letter case, and LoadLibraryA adds ".dll" to a name without an extension,
  // so all three mean one module.
  for (const char* name : {"KERNEL32.DLL", "kernel32.dll", "Kernel32"}) {
    HMODULE kernel = LoadLibraryA(name);
    ASSERT_NE(kernel, nullptr) << name;
    // Must repeat the function's real parameters and WINAPI, because the cast from FARPROC checks
    // neither.
    typedef BOOL(WINAPI * Extended)(LPCSTR, PULARGE_INTEGER, PULARGE_INTEGER, PULARGE_INTEGER);
    FARPROC found = GetProcAddress(kernel, "GetDiskFreeSpaceExA");
    ASSERT_NE(found, nullptr) << name;
    Extended extended = reinterpret_cast<Extended>(reinterpret_cast<void*>(found));
    ULARGE_INTEGER available, total;
    EXPECT_TRUE(extended("C:\\", &available, &total, nullptr)) << name;
    EXPECT_GT(total.QuadPart, 0u) << name;
    SetLastError(0);
    EXPECT_EQ(GetProcAddress(kernel, "NoSuchFunction"), nullptr) << name;
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PROC_NOT_FOUND)) << name;
    // Pairs with the load at the top of the loop. The process keeps kernel32 loaded anyway, so
    // GetModuleHandleA still finds it afterwards.
    EXPECT_TRUE(FreeLibrary(kernel)) << name;
  }
  EXPECT_NE(GetModuleHandleA("kernel32.dll"), nullptr);
}

TEST(LateBound, AlphaBlendBetweenMemoryCanvases) {
  MemoryCanvases canvases(0x00102030, 0x00F0C090);
  const BLENDFUNCTION half = {AC_SRC_OVER, 0, 128, 0};
  // Called before the module check, so the same call covers both outcomes: 0 without msimg32 and 1
  // with it.
  const int answer = CallAlphaBlend(canvases.destination(), 0, 0, 4, 4, canvases.source(), 0, 0,
                                    4, 4, half);
  if (!SystemHas("msimg32.dll")) {
    EXPECT_EQ(answer, 0) << "without msimg32 nothing is called";
    return;
  }
  ASSERT_TRUE(canvases.ok());
  EXPECT_EQ(answer, 1);
  // Each channel halfway between destination and source.
  const uint32_t pixel = canvases.DestinationPixel(3, 3);
  // The blend gives 16 + (240 - 16) * 128 / 255, about 128.4, where 128 is expected. The margin of
  // 2 takes up such rounding.
  EXPECT_NEAR(Channel(pixel, 16), (0x10 + 0xF0) / 2, 2);
  EXPECT_NEAR(Channel(pixel, 8), (0x20 + 0xC0) / 2, 2);
  EXPECT_NEAR(Channel(pixel, 0), (0x30 + 0x90) / 2, 2);
  // A source rectangle outside the source bitmap: the call's own failure, 0.
  EXPECT_EQ(CallAlphaBlend(canvases.destination(), 0, 0, 4, 4, canvases.source(), 2, 2, 4, 4,
                           half),
            0);
}

TEST(LateBound, LayeredWindowCalls) {
  // Two windows are needed: once SetLayeredWindowAttributes has been used on a window,
  // UpdateLayeredWindow fails on it until its layered style is cleared and set again.
  LayeredWindow attributes;
  LayeredWindow updated;
  // AC_SRC_ALPHA expects colours already multiplied by their alpha, so no colour may exceed it; 80
  // in all four bytes keeps to that.
  MemoryCanvases canvases(0, 0x80808080);
  POINT origin = {0, 0};
  SIZE size = {4, 4};
  BLENDFUNCTION opaque = {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  if (!SystemHas("user32.dll")) {
    EXPECT_EQ(CallSetLayeredWindowAttributes(attributes.window(), 0, 77, LWA_ALPHA), 0);
    EXPECT_EQ(CallUpdateLayeredWindow(updated.window(), nullptr, &origin, &size,
                                      canvases.source(), &origin, 0, &opaque, ULW_ALPHA),
              0);
    return;
  }
  if (!attributes.window() || !updated.window())
    GTEST_SKIP() << "the system makes no windows here (no display driver)";
  EXPECT_NE(CallSetLayeredWindowAttributes(attributes.window(), 0, 77, LWA_ALPHA), 0);
  EXPECT_EQ(attributes.Alpha(), 77);
  EXPECT_EQ(CallSetLayeredWindowAttributes(nullptr, 0, 77, LWA_ALPHA), 0);
  ASSERT_TRUE(canvases.ok());
  EXPECT_NE(CallUpdateLayeredWindow(updated.window(), nullptr, &origin, &size, canvases.source(),
                                    &origin, 0, &opaque, ULW_ALPHA),
            0);
  EXPECT_EQ(CallUpdateLayeredWindow(nullptr, nullptr, &origin, &size, canvases.source(), &origin,
                                    0, &opaque, ULW_ALPHA),
            0);
}

}  // namespace
