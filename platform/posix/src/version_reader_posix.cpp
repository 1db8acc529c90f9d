#include "version_reader.h"

#include <cstring>
#include <mutex>
#include <utility>
#include <vector>

namespace tav {

namespace {

uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

// ---------------------------------------------------------------------------------------
// The block: nodes of a Unicode block (length, value length, type, UTF-16 key) or of an
// ANSI block (length, value length, 8-bit key), each value and child list aligned to four
// bytes from the node's start.
//
// The system's version library walks a block by positions: a node's key and value are
// read wherever its header puts them, whatever its length says, and a parent's length
// only tells where its list of children ends (a child found before that is taken whole;
// a child of length 0 ends the list). The walk here does the same, and every read stays
// inside the block's extent: the buffer GetFileVersionInfoA filled, or else the root.

bool IsAnsiBlock(const uint8_t* block) { return block[4] >= ' '; }

struct Node {
  size_t at;           // offset of the node in the block
  size_t length;       // as stored
  size_t keyChars;     // key length in characters, without the NUL
  size_t value;        // offset of the value in the block
  size_t valueLength;  // as stored: characters of a text, bytes otherwise
  bool text;
};

size_t Align4(size_t n) { return (n + 3) & ~static_cast<size_t>(3); }

// Reads the header and key of the node at `at`; false when they do not lie inside the
// extent (a key must end inside it).
bool ReadNode(const uint8_t* block, size_t extent, size_t at, bool ansi, Node* node) {
  const size_t header = ansi ? 4 : 6;
  if (at > extent || extent - at < header) return false;
  const uint8_t* p = block + at;
  node->at = at;
  node->length = U16(p);
  node->valueLength = U16(p + 2);
  size_t keyEnd = 0;
  if (ansi) {
    node->text = false;
    const uint8_t* nul = static_cast<const uint8_t*>(memchr(p + 4, 0, extent - at - 4));
    if (!nul) return false;
    node->keyChars = static_cast<size_t>(nul - (p + 4));
    keyEnd = 4 + node->keyChars + 1;
  } else {
    node->text = U16(p + 4) != 0;
    size_t i = 6;
    while (i + 2 <= extent - at && U16(p + i) != 0) i += 2;
    if (i + 2 > extent - at) return false;
    node->keyChars = (i - 6) / 2;
    keyEnd = i + 2;
  }
  node->value = at + Align4(keyEnd);
  return true;
}

// The bytes the value takes before the children start.
size_t ValueBytes(const Node& n, bool ansi) {
  return ansi ? n.valueLength : n.valueLength * (n.text ? 2 : 1);
}

int FoldAscii(unsigned c) { return (c >= 'A' && c <= 'Z') ? static_cast<int>(c + 32) : static_cast<int>(c); }

bool KeyMatches(const uint8_t* block, const Node& n, bool ansi, const WCHAR* key,
                size_t keyChars) {
  if (n.keyChars != keyChars) return false;
  const uint8_t* p = block + n.at;
  for (size_t i = 0; i < keyChars; ++i) {
    unsigned c = ansi ? p[4 + i] : U16(p + 6 + 2 * i);
    if (FoldAscii(c) != FoldAscii(key[i])) return false;
  }
  return true;
}

bool FindChild(const uint8_t* block, size_t extent, const Node& parent, bool ansi,
               const WCHAR* key, size_t keyChars, Node* out) {
  const size_t end = parent.at + parent.length;
  size_t at = parent.value + Align4(ValueBytes(parent, ansi));
  while (at < end) {
    Node child;
    if (!ReadNode(block, extent, at, ansi, &child)) return false;
    if (KeyMatches(block, child, ansi, key, keyChars)) {
      *out = child;
      return true;
    }
    if (child.length == 0) return false;
    at += Align4(child.length);
  }
  return false;
}

// The extents of the blocks PrepareBlock made, most recent last: VerQueryValueA learns
// from them how far it may read in a block it is handed.
constexpr size_t kKnownBlocks = 64;
std::mutex g_blocksLock;
std::vector<std::pair<const void*, size_t>> g_blocks;

void RememberExtent(const void* block, size_t extent) {
  std::lock_guard<std::mutex> hold(g_blocksLock);
  for (auto it = g_blocks.begin(); it != g_blocks.end(); ++it) {
    if (it->first == block) {
      g_blocks.erase(it);
      break;
    }
  }
  if (g_blocks.size() == kKnownBlocks) g_blocks.erase(g_blocks.begin());
  g_blocks.emplace_back(block, extent);
}

// The extent of a block PrepareBlock made; for another, the length of its root.
size_t ExtentOf(const uint8_t* block) {
  {
    std::lock_guard<std::mutex> hold(g_blocksLock);
    for (const auto& known : g_blocks)
      if (known.first == block) return known.second;
  }
  return U16(block);
}

}  // namespace

void PrepareBlock(uint8_t* block, size_t copied, size_t capacity, bool markUnicode) {
  RememberExtent(block, capacity);
  if (copied < 6) {
    // Too short for any node: a root of length 0 with an empty key, which finds nothing.
    memset(block, 0, capacity < 8 ? capacity : 8);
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
  // The mark goes where the root's length puts it, as the system puts it, even inside the
  // root's own header.
  if (markUnicode && capacity >= length + 4) memcpy(block + length, "FE2X", 4);
}

BOOL QueryVersionValue(LPCVOID blockPointer, LPCSTR subBlock, LPVOID* buffer, PUINT length) {
  if (!blockPointer) return FALSE;
  const uint8_t* block = static_cast<const uint8_t*>(blockPointer);
  if (!subBlock || !*subBlock) subBlock = "\\";
  const size_t extent = ExtentOf(block);
  Node node;
  const bool ansi = extent >= 5 && IsAnsiBlock(block);
  if (!ReadNode(block, extent, 0, ansi, &node)) {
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
    if (!FindChild(block, extent, node, ansi, p, static_cast<size_t>(end - p), &child)) {
      if (length) *length = 0;
      SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
      return FALSE;
    }
    node = child;
    p = end;
  }

  // The value as its header gives it, cut to the extent.
  const size_t value = node.value < extent ? node.value : extent;
  const size_t available = extent - value;
  size_t valueLength = node.valueLength;
  if (ansi || !node.text) {
    if (valueLength > available) valueLength = available;
    *buffer = const_cast<uint8_t*>(block + value);
    if (length) *length = static_cast<UINT>(valueLength);
    return TRUE;
  }
  if (valueLength > available / 2) valueLength = available / 2;

  // A text of a Unicode block: converted into the ANSI area, at the text's own offset
  // after the root node and its mark, into the room the root's length leaves there.
  const size_t pos = value;
  const size_t area = rootLength + 4 + pos;
  size_t room = rootLength > pos ? rootLength - pos : 0;
  if (area >= extent) room = 0;
  else if (room > extent - area) room = extent - area;
  uint8_t* ansiArea = const_cast<uint8_t*>(block) + rootLength + 4;
  std::vector<WCHAR> units(valueLength);
  for (size_t i = 0; i < valueLength; ++i) units[i] = U16(block + value + 2 * i);
  int written = 0;
  if (valueLength > 0 && room > 0)
    written = WideCharToMultiByte(CP_ACP, 0, units.data(), static_cast<int>(valueLength),
                                  reinterpret_cast<LPSTR>(ansiArea + pos),
                                  static_cast<int>(room), nullptr, nullptr);
  *buffer = room > 0 ? ansiArea + pos : const_cast<uint8_t*>(block + value);
  if (length) *length = static_cast<UINT>(written > 0 ? written : 0);
  return TRUE;
}

}  // namespace tav
