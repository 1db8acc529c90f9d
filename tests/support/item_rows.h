// An item's children as (name, value, attributes) rows, or their names alone, which tests
// compare whole.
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

inline std::vector<std::string> ChildNames(const CInfoItem& node) {
  std::vector<std::string> out;
  for (const CInfoItem* c : node.children()) out.emplace_back(c->name());
  return out;
}
