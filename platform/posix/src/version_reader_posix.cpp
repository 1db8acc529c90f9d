#include "version_reader.h"

#include <cstring>
#include <vector>

namespace tav {

namespace {

uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

// ---------------------------------------------------------------------------------------
// The block: nodes of a Unicode block (length, value length, type, UTF-16 key) or of an
// ANSI block (length, value length, 8-bit key), each value and child list aligned to four
// bytes from the node's start.

bool IsAnsiBlock(const uint8_t* block) { return block[4] >= ' '; }

struct Node {
  const uint8_t* start;
  size_t length;       // bytes of the node, cut to its parent
  size_t keyChars;     // key length in characters, without the NUL
  size_t value;        // offset of the value from start
  size_t valueLength;  // as stored: characters of a text, bytes otherwise
  bool text;
};

size_t Align4(size_t n) { return (n + 3) & ~static_cast<size_t>(3); }

// Reads a node of at most `room` bytes; false when it is shorter than its header or its
// key is not terminated inside it.
bool ReadNode(const uint8_t* p, size_t room, bool ansi, Node* node) {
  const size_t header = ansi ? 4 : 6;
  if (room < header) return false;
  size_t length = U16(p);
  if (length < header) return false;
  if (length > room) return false;
  node->start = p;
  node->length = length;
  node->valueLength = U16(p + 2);
  size_t keyEnd = 0;
  if (ansi) {
    node->text = false;
    const uint8_t* nul = static_cast<const uint8_t*>(memchr(p + 4, 0, length - 4));
    if (!nul) return false;
    node->keyChars = static_cast<size_t>(nul - (p + 4));
    keyEnd = 4 + node->keyChars + 1;
  } else {
    node->text = U16(p + 4) != 0;
    size_t i = 6;
    while (i + 2 <= length && U16(p + i) != 0) i += 2;
    if (i + 2 > length) return false;
    node->keyChars = (i - 6) / 2;
    keyEnd = i + 2;
  }
  node->value = Align4(keyEnd);
  return true;
}

// The bytes the value takes before the children start.
size_t ValueBytes(const Node& n, bool ansi) {
  return ansi ? n.valueLength : n.valueLength * (n.text ? 2 : 1);
}

int FoldAscii(unsigned c) { return (c >= 'A' && c <= 'Z') ? static_cast<int>(c + 32) : static_cast<int>(c); }

bool KeyMatches(const Node& n, bool ansi, const WCHAR* key, size_t keyChars) {
  if (n.keyChars != keyChars) return false;
  for (size_t i = 0; i < keyChars; ++i) {
    unsigned c = ansi ? n.start[4 + i] : U16(n.start + 6 + 2 * i);
    if (FoldAscii(c) != FoldAscii(key[i])) return false;
  }
  return true;
}

bool FindChild(const Node& parent, bool ansi, const WCHAR* key, size_t keyChars, Node* out) {
  size_t at = Align4(parent.value + ValueBytes(parent, ansi));
  while (at < parent.length) {
    Node child;
    if (!ReadNode(parent.start + at, parent.length - at, ansi, &child)) return false;
    if (KeyMatches(child, ansi, key, keyChars)) {
      *out = child;
      return true;
    }
    at += Align4(child.length);
  }
  return false;
}

}  // namespace

void PrepareBlock(uint8_t* block, size_t copied, size_t capacity, bool markUnicode) {
  if (copied < 6) {
    // Too short for any node: a root of length 0 finds nothing.
    if (capacity >= 2) block[0] = block[1] = 0;
    return;
  }
  size_t length = U16(block);
  size_t limit = copied;
  if (!IsAnsiBlock(block)) {
    // A Unicode block needs room for the ANSI copies after the root and its mark.
    size_t room = capacity >= 4 ? (capacity - 4) / 2 : 0;
    if (room < limit) limit = room;
  }
  if (length > limit) {
    length = limit;
    block[0] = static_cast<uint8_t>(length);
    block[1] = static_cast<uint8_t>(length >> 8);
  }
  // A root too short for its own header finds nothing; the mark must not land in it.
  if (length < 6) return;
  if (markUnicode && capacity >= length + 4) memcpy(block + length, "FE2X", 4);
}

BOOL QueryVersionValue(LPCVOID blockPointer, LPCSTR subBlock, LPVOID* buffer, PUINT length) {
  if (!blockPointer) return FALSE;
  const uint8_t* block = static_cast<const uint8_t*>(blockPointer);
  if (!subBlock || !*subBlock) subBlock = "\\";
  const bool ansi = IsAnsiBlock(block);
  Node node;
  if (!ReadNode(block, U16(block), ansi, &node)) {
    if (length) *length = 0;
    SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
    return FALSE;
  }
  const size_t rootLength = node.length;

  // The path as the block's keys are compared with it: its own bytes for an ANSI block,
  // converted to UTF-16 for a Unicode one.
  std::vector<WCHAR> path;
  if (ansi) {
    for (const char* c = subBlock; *c; ++c) path.push_back(static_cast<unsigned char>(*c));
    path.push_back(0);
  } else {
    int wide = MultiByteToWideChar(CP_ACP, 0, subBlock, -1, nullptr, 0);
    if (wide <= 0) return FALSE;
    path.resize(static_cast<size_t>(wide));
    MultiByteToWideChar(CP_ACP, 0, subBlock, -1, path.data(), wide);
  }

  const WCHAR* p = path.data();
  while (*p) {
    const WCHAR* end = p;
    while (*end && *end != '\\') ++end;
    if (end == p) {
      ++p;
      continue;
    }
    Node child;
    if (!FindChild(node, ansi, p, static_cast<size_t>(end - p), &child)) {
      if (length) *length = 0;
      SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
      return FALSE;
    }
    node = child;
    p = end;
  }

  // The value, cut to the bytes its node holds.
  size_t available = node.length > node.value ? node.length - node.value : 0;
  size_t valueLength = node.valueLength;
  if (ansi || !node.text) {
    if (valueLength > available) valueLength = available;
  } else if (valueLength > available / 2) {
    valueLength = available / 2;
  }
  const uint8_t* value = node.start + node.value;
  if (node.value > node.length) value = node.start + node.length;
  if (ansi || !node.text) {
    *buffer = const_cast<uint8_t*>(value);
    if (length) *length = static_cast<UINT>(valueLength);
    return TRUE;
  }

  // A text of a Unicode block: converted into the ANSI area, at the text's own offset
  // after the root node and its mark.
  const size_t pos = static_cast<size_t>(value - block);
  uint8_t* ansiArea = const_cast<uint8_t*>(block) + rootLength + 4;
  std::vector<WCHAR> units(valueLength);
  for (size_t i = 0; i < valueLength; ++i) units[i] = U16(value + 2 * i);
  int written = 0;
  if (valueLength > 0)
    written = WideCharToMultiByte(CP_ACP, 0, units.data(), static_cast<int>(valueLength),
                                  reinterpret_cast<LPSTR>(ansiArea + pos),
                                  static_cast<int>(rootLength - pos), nullptr, nullptr);
  *buffer = ansiArea + pos;
  if (length) *length = static_cast<UINT>(written > 0 ? written : 0);
  return TRUE;
}

}  // namespace tav
