// An item of a host's own class that counts its destruction: the answer trees a host lends
// are made of such items, destroyed through their own slot 1 with the flag 1, so a test
// sees that a tree was destroyed, destroyed whole, and each item once.
#pragma once
#include "items/info_item.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"
struct CountedItem final : CInfoItem {
  // Each destruction with the flag 1 adds one to *destroyed.
  explicit CountedItem(int* destroyed) : destroyed_(destroyed) {}
  void* Destroy(unsigned flags) override {
    if (flags == 1) ++*destroyed_;
    this->~CountedItem();
    if (flags & 1) ::operator delete(this);
    return this;
  }
  int* destroyed_;
};
#pragma GCC diagnostic pop
