#include "collectors/wmi_answer.h"

#include <algorithm>

#include "frame/log_bridge.h"
#include "items/info_item.h"
#include "items/text_cut.h"
#include "textutil/ansi_text.h"

namespace {

constexpr size_t kTextCut = 1023;

bool IsKind(const CInfoItem* item, uint32_t kind) {
  return (item->attributes() & kKindMask) == kind;
}

// Leading and trailing white space removed; double-byte characters stay whole.
std::string Trim(const std::string& text) {
  return std::string(textutil::Trimmed(text, textutil::AnsiLeadBytes()));
}

}  // namespace

CInfoItem* GetNthChildOfKind(const CInfoItem* node, int n, uint32_t kind) {
  if (!node || n < 0) return nullptr;
  int count = 0;
  for (CInfoItem* child : node->children()) {
    if (!IsKind(child, kind)) continue;
    if (count == n) return child;
    ++count;
  }
  return nullptr;
}

CInfoItem* GetNthInstance(const CInfoItem* node, int n) {
  return GetNthChildOfKind(node, n, kKindInstance);
}

CInfoItem* GetNthProperty(const CInfoItem* node, int n) {
  return GetNthChildOfKind(node, n, kKindProperty);
}

CInfoItem* GetNthListProperty(const CInfoItem* node, int n) {
  return GetNthChildOfKind(node, n, kKindListProperty);
}

CInfoItem* FindChildOfKind(const CInfoItem* node, const std::string& name, uint32_t kind) {
  if (!node) return nullptr;
  for (CInfoItem* child : node->children()) {
    if (IsKind(child, kind) && child->name() == name) return child;
  }
  return nullptr;
}

CInfoItem* FindInstance(const CInfoItem* node, const std::string& name) {
  return FindChildOfKind(node, name, kKindInstance);
}

CInfoItem* FindProperty(const CInfoItem* node, const std::string& name) {
  return FindChildOfKind(node, name, kKindProperty);
}

CInfoItem* FindListProperty(const CInfoItem* node, const std::string& name) {
  return FindChildOfKind(node, name, kKindListProperty);
}

std::string GetChildText(const CInfoItem* node, const std::string& name, uint32_t kind) {
  const CInfoItem* child = FindChildOfKind(node, name, kind);
  if (!child) return std::string();
  std::string text(child->value());
  if (!text.empty() && text.front() == '"' && text.back() == '"') {
    // One quote alone is both the opening and the closing one: nothing is left.
    text = text.size() < 2 ? std::string() : text.substr(1, text.size() - 2);
  }
  return Trim(text);
}

std::string GetPropertyText(const CInfoItem* node, const std::string& name) {
  return GetChildText(node, name, kKindProperty);
}

std::string GetInstanceText(const CInfoItem* node, const std::string& name) {
  return GetChildText(node, name, kKindInstance);
}

std::string GetListPropertyFirst(const CInfoItem* node, const std::string& name) {
  // The value is scanned as it stands, white space aside: taking away its enclosing
  // quotes first, as GetChildText does, would make "a","b" answer ",".
  const CInfoItem* child = FindChildOfKind(node, name, kKindListProperty);
  if (!child) return std::string();
  const std::string text = Trim(std::string(child->value()));
  size_t open = std::string::npos;
  for (size_t i = 0; i < text.size(); ++i) {
    if (textutil::AnsiLeadBytes().CharLength(text, i) == 2) {
      ++i;  // the trail byte is part of the character, never a quote
      continue;
    }
    if (text[i] != '"') continue;
    if (open == std::string::npos) {
      open = i;
    } else {
      return CutBeforeCharacter(text.substr(open + 1, i - open - 1), kTextCut);
    }
  }
  return std::string();
}

int32_t GetWMIQueryValueDWORD(const CInfoItem* node, const std::string& name) {
  LogDebug("Get WMI Query Value DWORD");
  std::string text = GetPropertyText(node, name);
  text = text.substr(0, std::min(text.find(' '), kTextCut));
  // Decimal with an optional sign, up to the first byte that is not a digit. The
  // magnitude is kept just above the 32-bit range, so any number of digits saturates.
  size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  const int64_t limit = negative ? -static_cast<int64_t>(INT32_MIN) : INT32_MAX;
  int64_t magnitude = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    magnitude = magnitude * 10 + (text[i] - '0');
    if (magnitude > limit) {
      magnitude = limit;
      break;
    }
  }
  const int32_t number =
      static_cast<int32_t>(negative ? -magnitude : magnitude);
  LogDebug("Return");
  return number;
}

CInfoItem* GetChildAt(const CInfoItem* node, int i) {
  if (!node || i < 0) return nullptr;
  for (CInfoItem* child : node->children()) {
    if (i-- == 0) return child;
  }
  return nullptr;
}

int PruneToInstances(CInfoItem* node) {
  if (!node) return 0;
  int count = 0;
  for (auto it = node->children().begin(); it != node->children().end();) {
    if (IsKind(*it, kKindInstance)) {
      ++count;
      ++it;
      continue;
    }
    CInfoItem* removed = nullptr;
    it = node->RemoveChildAt(it, &removed);
    // Through its own slot 1: the destructor empties it and its descendants first.
    DestroyItem(removed);
  }
  return count;
}
