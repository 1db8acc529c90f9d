/*
 * Fills two off-screen GDI bitmaps directly through their pixel memory and reads the destination
 * back the same way, and makes a layered window whose alpha can be queried. The destructors
 * release whatever handles the constructors stored, even after a partial failure.
 */
#include "tests/support/drawing.h"

MemoryCanvases::MemoryCanvases(uint32_t destinationPixel, uint32_t sourcePixel) {
  const uint32_t fill[2] = {destinationPixel, sourcePixel};
  ok_ = true;
  for (int i = 0; i < 2; ++i) {
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = 4;
    // A negative height puts row 0 first in memory, so pixel (x, y) is at y * 4 + x.
    info.bmiHeader.biHeight = -4;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    dc_[i] = CreateCompatibleDC(nullptr);
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(dc_[i], &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!dc_[i] || !bitmap || !bits) {
      ok_ = false;
      // This bitmap was never stored, so the destructor would miss it.
      if (bitmap) DeleteObject(bitmap);
      continue;
    }
    bitmap_[i] = bitmap;
    bits_[i] = static_cast<uint32_t*>(bits);
    for (int p = 0; p < 16; ++p) bits_[i][p] = fill[i];
    old_[i] = SelectObject(dc_[i], bitmap);
  }
}

MemoryCanvases::~MemoryCanvases() {
  for (int i = 0; i < 2; ++i) {
    // A bitmap still selected into a context cannot be deleted, so the old one goes back first.
    if (dc_[i] && old_[i]) SelectObject(dc_[i], static_cast<HGDIOBJ>(old_[i]));
    if (bitmap_[i]) DeleteObject(static_cast<HGDIOBJ>(bitmap_[i]));
    if (dc_[i]) DeleteDC(dc_[i]);
  }
}

uint32_t MemoryCanvases::DestinationPixel(int x, int y) const {
  // GDI may batch drawing calls; flushing completes them before the memory is read.
  GdiFlush();
  return bits_[0] ? bits_[0][y * 4 + x] : 0;
}

LayeredWindow::LayeredWindow() {
  window_ = CreateWindowExA(WS_EX_LAYERED | WS_EX_TOOLWINDOW, "STATIC", "layered", WS_POPUP, 0,
                            0, 4, 4, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
}

LayeredWindow::~LayeredWindow() {
  if (window_) DestroyWindow(window_);
}

int LayeredWindow::Alpha() const {
  BYTE alpha = 0;
  DWORD flags = 0;
  COLORREF key = 0;
  if (!window_ || !GetLayeredWindowAttributes(window_, &key, &alpha, &flags)) return -1;
  return (flags & LWA_ALPHA) ? alpha : -1;
}
