// Drawing surfaces and a layered window for the late-bound calls, where the system has
// them (Windows, Wine); elsewhere none of them can be made.
#pragma once
#include <cstdint>

#include "tav/platform.h"

// Two memory device contexts, each with a 4 x 4 top-down 32-bit bitmap of one colour.
class MemoryCanvases {
 public:
  MemoryCanvases(uint32_t destinationPixel, uint32_t sourcePixel);
  ~MemoryCanvases();
  MemoryCanvases(const MemoryCanvases&) = delete;
  MemoryCanvases& operator=(const MemoryCanvases&) = delete;

  bool ok() const { return ok_; }
  HDC destination() const { return dc_[0]; }
  HDC source() const { return dc_[1]; }
  // The destination's pixel at (x, y), 0xAARRGGBB.
  uint32_t DestinationPixel(int x, int y) const;

 private:
  bool ok_ = false;
  HDC dc_[2] = {nullptr, nullptr};
  void* bitmap_[2] = {nullptr, nullptr};
  void* old_[2] = {nullptr, nullptr};
  uint32_t* bits_[2] = {nullptr, nullptr};
};

// A hidden top-level window with the layered style.
class LayeredWindow {
 public:
  LayeredWindow();
  ~LayeredWindow();
  LayeredWindow(const LayeredWindow&) = delete;
  LayeredWindow& operator=(const LayeredWindow&) = delete;

  HWND window() const { return window_; }
  // The alpha that SetLayeredWindowAttributes gave the window, or -1.
  int Alpha() const;

 private:
  HWND window_ = nullptr;
};
