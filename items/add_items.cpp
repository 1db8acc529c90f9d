#include <utility>

#include "items/info_item.h"
#include "items/labels.h"

namespace {

constexpr size_t kLabelCut = 1023;

// Every creating operation: the texts are resolved by the caller, then the item is made,
// named, given its value and appended.
CInfoItem* Make(CInfoItem* parent, std::string name, std::string value) {
  CInfoItem* item = new CInfoItem();
  item->SetName(std::move(name));
  item->SetValue(std::move(value));
  if (parent) parent->AppendChild(item);
  return item;
}

std::string Choose(std::string value, std::string fallback) {
  return value.empty() ? std::move(fallback) : std::move(value);
}

}  // namespace

CInfoItem* CInfoItem::AddChild(std::string name, std::string value) {
  return Make(this, std::move(name), std::move(value));
}

CInfoItem* CInfoItem::AddChild(int nameId, int valueId) {
  std::string name = LabelText(nameId);
  std::string value = LabelText(valueId);
  return Make(this, std::move(name), std::move(value));
}

CInfoItem* CInfoItem::AddChild(int nameId, std::string value) {
  return Make(this, LabelText(nameId), std::move(value));
}

CInfoItem* CInfoItem::AddChildOrDefault(std::string name, std::string value,
                                        std::string fallback) {
  return Make(this, std::move(name), Choose(std::move(value), std::move(fallback)));
}

CInfoItem* CInfoItem::AddChildOrDefault(int nameId, int valueId, std::string fallback) {
  std::string name = LabelText(nameId);
  std::string value = LabelText(valueId);
  return Make(this, std::move(name), Choose(std::move(value), std::move(fallback)));
}

CInfoItem* CInfoItem::AddChildOrDefault(int nameId, std::string value, std::string fallback) {
  std::string name = LabelText(nameId);
  return Make(this, std::move(name), Choose(std::move(value), std::move(fallback)));
}

void CInfoItem::SetNameValue(std::string name, std::string value) {
  SetName(std::move(name));
  SetValue(std::move(value));
}

int CInfoItem::SetNameFromLabel(int id) {
  SetName(LabelText(id).substr(0, kLabelCut));
  return 1;
}

int CInfoItem::SetValueFromLabel(int id) {
  SetValue(LabelText(id).substr(0, kLabelCut));
  return 1;
}

CInfoItem* NewItem(CInfoItem* parent, std::string name, std::string value) {
  return Make(parent, std::move(name), std::move(value));
}

CInfoItem* NewItem(CInfoItem* parent, int nameId, int valueId) {
  std::string name = LabelText(nameId);
  std::string value = LabelText(valueId);
  return Make(parent, std::move(name), std::move(value));
}

CInfoItem* NewItem(CInfoItem* parent, int nameId, std::string value) {
  return Make(parent, LabelText(nameId), std::move(value));
}
