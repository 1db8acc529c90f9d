/*
 * Implements the storage under the item tree: the root class's defaults, a text that owns its own
 * heap record or points at one static empty record, a linked list and a growable array. List nodes
 * come from blocks and cycle through a free list, so they return to the heap only with the list
 * itself. The list and the array hold bare pointers and destroy nothing they point at. Where an
 * allocation can fail, it comes before the first change, so an exception leaves the object as it
 * was.
 */
#include "items/object.h"

#include <cstring>
#include <new>

const CRuntimeClass CObject::classCObject = {
    "CObject", static_cast<int32_t>(sizeof(void*)), 0xFFFF, nullptr, nullptr, nullptr};

const CRuntimeClass* CObject::GetRuntimeClass() const { return &classCObject; }

void CObject::Store(CArchive&) {}

// ---------------------------------------------------------------------------------------
// Counted text

namespace {

// The shared empty text: the header, then the terminating NUL that data points at.
struct EmptyRecord {
  CCountedTextHeader header;
  char nul[sizeof(intptr_t)];
};
EmptyRecord g_empty = {{-1, 0, 0}, {0}};

char* EmptyChars() { return g_empty.nul; }

}  // namespace

// CCountedText::header() finds the header by stepping back one header from data_. Padding before
// nul would make that step land wrong for the empty text.
static_assert(offsetof(EmptyRecord, nul) == sizeof(CCountedTextHeader),
              "the characters follow the header directly");

CCountedText::CCountedText() noexcept : data_(EmptyChars()) {}

const char* CCountedText::EmptyData() noexcept { return EmptyChars(); }

void CCountedText::Release() noexcept {
  // A record is allocated from its header, so the header's address is what gets freed; the static
  // empty record never is.
  if (data_ && data_ != EmptyChars()) ::operator delete(header());
  data_ = EmptyChars();
}

void CCountedText::Assign(std::string_view bytes) {
  if (bytes.empty()) {
    Release();
    return;
  }
  const size_t n = bytes.size();
  // Keeps header + n + 1 within intptr_t, so the allocation size cannot wrap.
  if (n > static_cast<size_t>(INTPTR_MAX) - sizeof(CCountedTextHeader) - 1)
    throw std::bad_alloc();
  if (data_ != EmptyChars() && header()->allocated >= static_cast<intptr_t>(n)) {
    // Our own record with room; the bytes may be a part of it.
    memmove(data_, bytes.data(), n);
  } else {
    void* block = ::operator new(sizeof(CCountedTextHeader) + n + 1);
    auto* h = static_cast<CCountedTextHeader*>(block);
    h->refs = 1;
    h->allocated = static_cast<intptr_t>(n);
    char* chars = reinterpret_cast<char*>(h + 1);
    memcpy(chars, bytes.data(), n);
    // The old record goes only once the new one is filled; a failed allocation leaves the text
    // intact.
    Release();
    data_ = chars;
  }
  header()->length = static_cast<intptr_t>(n);
  data_[n] = 0;
}

// ---------------------------------------------------------------------------------------
// Pointer list

CPointerList::CPointerList(intptr_t blockSize) noexcept
    : blockSize_(blockSize > 0 ? blockSize : 10) {}

CPointerList::~CPointerList() {
  void* block = blocks_;
  while (block) {
    void* next = *static_cast<void**>(block);
    ::operator delete(block);
    block = next;
  }
}

void* CPointerList::Destroy(unsigned flags) { return DestroyObject(this, flags); }

CPointerListNode* CPointerList::NewNode(CPointerListNode* prev, CPointerListNode* next) {
  if (!free_) {
    // A block of nodes, chained onto the free list in address order. With the free list
    // empty every node made so far is in use, so count_ is what the blocks hold: the new
    // block is as large as that, from 1 up to blockSize_ (an item with one child holds
    // one node, not ten).
    const intptr_t grow = count_ < 1 ? 1 : count_;
    // With blockSize 10 the blocks hold 1, 1, 2, 4, 8, then 10 nodes: at count_ 16 the limit
    // applies.
    const size_t size = static_cast<size_t>(grow < blockSize_ ? grow : blockSize_);
    // The extra node-sized slot in front holds the link to the previous block.
    void* block = ::operator new(sizeof(CPointerListNode) * (size + 1));
    *static_cast<void**>(block) = blocks_;
    blocks_ = block;
    CPointerListNode* nodes = static_cast<CPointerListNode*>(block) + 1;
    for (size_t i = size; i-- > 0;) {
      nodes[i].next = free_;
      free_ = &nodes[i];
    }
  }
  CPointerListNode* node = free_;
  free_ = free_->next;
  node->prev = prev;
  node->next = next;
  node->data = nullptr;
  ++count_;
  return node;
}

CPointerListNode* CPointerList::AddTail(void* data) {
  CPointerListNode* node = NewNode(tail_, nullptr);
  node->data = data;
  if (tail_)
    tail_->next = node;
  else
    head_ = node;
  tail_ = node;
  return node;
}

// The node must be in this list; that is not checked. Its next is overwritten by the free-list
// link, so a caller walking the list reads next first.
void* CPointerList::RemoveAt(CPointerListNode* node) noexcept {
  if (node == head_)
    head_ = node->next;
  else
    node->prev->next = node->next;
  if (node == tail_)
    tail_ = node->prev;
  else
    node->next->prev = node->prev;
  void* data = node->data;
  node->next = free_;
  free_ = node;
  --count_;
  return data;
}

// ---------------------------------------------------------------------------------------
// Pointer array

// The layout a host reads in place.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
struct ArrayLayout {
  static constexpr size_t P = sizeof(void*);
  static_assert(offsetof(CPointerArray, data_) == P, "after the table pointer");
  static_assert(offsetof(CPointerArray, size_) == 2 * P, "");
  static_assert(offsetof(CPointerArray, room_) == 3 * P, "");
  static_assert(offsetof(CPointerArray, growBy_) == 4 * P, "");
  static_assert(sizeof(CPointerArray) == 5 * P, "");
};
#pragma GCC diagnostic pop

CPointerArray::~CPointerArray() { ::operator delete(data_); }

void* CPointerArray::Destroy(unsigned flags) { return DestroyObject(this, flags); }

void CPointerArray::Reserve(intptr_t count) {
  if (count <= room_) return;
  // Half the pointers that fit in INTPTR_MAX bytes, so neither doubling room_ nor the byte size
  // below overflows.
  constexpr intptr_t kMaxRoom = INTPTR_MAX / static_cast<intptr_t>(2 * sizeof(void*));
  if (count > kMaxRoom) throw std::bad_alloc();
  // Rooms run 0, 4, 8, 16; a larger request wins, as Reserve(20) from room 4 gives 20, not 8.
  intptr_t room = growBy_ > 0 ? room_ + growBy_ : (room_ < 4 ? 4 : room_ * 2);
  if (room < count) room = count;
  if (room > kMaxRoom) room = kMaxRoom;
  void** data = static_cast<void**>(::operator new(sizeof(void*) * static_cast<size_t>(room)));
  if (size_ > 0) memcpy(data, data_, sizeof(void*) * static_cast<size_t>(size_));
  ::operator delete(data_);
  data_ = data;
  room_ = room;
}

void CPointerArray::Add(void* pointer) {
  Reserve(size_ + 1);
  data_[size_++] = pointer;
}
