/*
 * Creates items and hooks them into a parent's child list. The overloads differ in whether texts
 * come directly or by label number, and in whether an empty value gives way to a fallback; they
 * all end in Make. Texts travel as views, so a label's text has to stay alive until Make returns,
 * as a local or as a temporary of the call.
 */
#include <string>
#include <string_view>

#include "items/info_item.h"
#include "items/labels.h"

namespace {

// Applies only to the two setters that take a label number; the creating operations pass label
// texts on uncut.
constexpr size_t kLabelCut = 1023;

// Every creating operation: the texts are resolved by the caller, then the item is made,
// named, given its value and appended.
CInfoItem* Make(CInfoItem* parent, std::string_view name, std::string_view value) {
  // Held by the owner until the item is appended, so an exception on the way destroys it instead
  // of losing it.
  ItemPtr item(new CInfoItem());
  item->SetName(name);
  item->SetValue(value);
  // Without a parent the item is returned unattached and belongs to the caller.
  if (parent) parent->AppendChild(item.get());
  return item.release();
}

std::string_view Choose(std::string_view value, std::string_view fallback) {
  return value.empty() ? fallback : value;
}

}  // namespace

CInfoItem* CInfoItem::AddChild(std::string_view name, std::string_view value) {
  return Make(this, name, value);
}

CInfoItem* CInfoItem::AddChild(int nameId, int valueId) {
  const std::string name = LabelText(nameId);
  const std::string value = LabelText(valueId);
  return Make(this, name, value);
}

CInfoItem* CInfoItem::AddChild(int nameId, std::string_view value) {
  return Make(this, LabelText(nameId), value);
}

CInfoItem* CInfoItem::AddChildOrDefault(std::string_view name, std::string_view value,
                                        std::string_view fallback) {
  return Make(this, name, Choose(value, fallback));
}

CInfoItem* CInfoItem::AddChildOrDefault(int nameId, int valueId, std::string_view fallback) {
  const std::string name = LabelText(nameId);
  const std::string value = LabelText(valueId);
  // The fallback is chosen by the resolved text, so a label that exists but is empty also gives
  // way to it.
  return Make(this, name, Choose(value, fallback));
}

CInfoItem* CInfoItem::AddChildOrDefault(int nameId, std::string_view value,
                                        std::string_view fallback) {
  const std::string name = LabelText(nameId);
  return Make(this, name, Choose(value, fallback));
}

void CInfoItem::SetNameValue(std::string_view name, std::string_view value) {
  SetName(name);
  SetValue(value);
}

int CInfoItem::SetNameFromLabel(int id) {
  SetName(std::string_view(LabelText(id)).substr(0, kLabelCut));
  return 1;
}

int CInfoItem::SetValueFromLabel(int id) {
  SetValue(std::string_view(LabelText(id)).substr(0, kLabelCut));
  return 1;
}

CInfoItem* NewItem(CInfoItem* parent, std::string_view name, std::string_view value) {
  return Make(parent, name, value);
}

CInfoItem* NewItem(CInfoItem* parent, int nameId, int valueId) {
  const std::string name = LabelText(nameId);
  const std::string value = LabelText(valueId);
  return Make(parent, name, value);
}

CInfoItem* NewItem(CInfoItem* parent, int nameId, std::string_view value) {
  return Make(parent, LabelText(nameId), value);
}
