// No device contexts and no windows here.
#include "tests/support/drawing.h"

MemoryCanvases::MemoryCanvases(uint32_t, uint32_t) {}
MemoryCanvases::~MemoryCanvases() {}
uint32_t MemoryCanvases::DestinationPixel(int, int) const { return 0; }

LayeredWindow::LayeredWindow() {}
LayeredWindow::~LayeredWindow() {}
int LayeredWindow::Alpha() const { return -1; }
