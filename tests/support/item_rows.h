// An item's children as (name, value, attributes) rows, which tests compare whole.
#pragma once
#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include "items/info_item.h"

using Item = std::tuple<std::string, std::string, uint32_t>;

inline std::vector<Item> Items(const CInfoItem& node) {
  std::vector<Item> out;
  for (const CInfoItem* c : node.children()) {
    out.emplace_back(c->name(), c->value(), c->attributes());
  }
  return out;
}
