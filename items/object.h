// The building blocks of the item node, laid out as the hosts' class library lays out its
// own: the root object class with its table of virtual operations, the counted text and
// the pointer list. A host built on that class library reads our trees in place and hands
// us trees of its own class, so every field below is part of the binary interface: its
// order and width may not change. Pointer-sized fields are 32 bits in the Windows DLL.
//
// Member functions use the platform's convention for them; on 32-bit Windows that is
// `thiscall` (this in ECX, arguments on the stack, the callee pops them), which is also
// what the hosts' compiler uses.
#pragma once
#include <cstddef>
#include <cstdint>
#include <new>
#include <string_view>

class CArchive;
class CObject;

// The class record that the run-time class query answers. The items answer the record of
// the root object class, named "CObject": they have no record of their own.
struct CRuntimeClass {
  const char* className;
  int32_t objectSize;
  uint32_t schema;                // 0xFFFF: not stored by schema
  CObject* (*createObject)();     // null: cannot be made from the record
  const CRuntimeClass* baseClass;  // null for the root
  const CRuntimeClass* nextClass;  // null: in no list of registered classes
};

// The root object class. Table of virtual operations, in this order:
//   slot 0  GetRuntimeClass: the class record
//   slot 1  Destroy(flags): the destructor in its deleting form; with bit 0 of flags set it
//           also frees the object's memory (then the object must have come from new)
//   slot 2  Store(archive): writes the object; the root class writes nothing
// There is no C++ virtual destructor: it would take two slots. An object is destroyed
// through slot 1, so that a host's object is destroyed and freed by the host's own code.
class CObject {
 public:
  virtual const CRuntimeClass* GetRuntimeClass() const;
  virtual void* Destroy(unsigned flags) = 0;
  virtual void Store(CArchive& ar);

  // The root object class's record.
  static const CRuntimeClass classCObject;

 protected:
  CObject() = default;
  ~CObject() = default;
  CObject(const CObject&) = default;
  CObject& operator=(const CObject&) = default;
};

// The body of a class's slot 1: the class's own destructor (not a derived one's), then,
// with bit 0 of flags set, the object's memory, which must have come from new.
template <class T>
void* DestroyObject(T* object, unsigned flags) {
  object->T::~T();
  if (flags & 1) ::operator delete(object);
  return object;
}

// The header in front of a counted text's characters.
struct CCountedTextHeader {
  intptr_t refs;       // reference count; -1 for the shared empty text
  intptr_t length;     // bytes of text, without the terminating NUL
  intptr_t allocated;  // bytes of room, without the terminating NUL
};

// A counted text: one pointer to NUL-terminated characters preceded by the header. The
// empty text points at a shared empty record (reference count -1) and owns nothing. Our
// texts are never shared: each non-empty text has a record of its own (count 1), and a
// text taken from anywhere (a host's item included) is copied into it.
class CCountedText {
 public:
  CCountedText() noexcept;
  ~CCountedText() { Release(); }
  CCountedText(const CCountedText&) = delete;
  CCountedText& operator=(const CCountedText&) = delete;

  // The bytes, as far as the header's length says (a negative length or a null pointer,
  // which no well-formed text has, reads as the empty text).
  std::string_view view() const noexcept {
    if (!data_) return std::string_view();
    const intptr_t length = header()->length;
    return length > 0 ? std::string_view(data_, static_cast<size_t>(length)) : std::string_view();
  }
  size_t size() const noexcept { return view().size(); }
  bool empty() const noexcept { return size() == 0; }
  // Replaces the text with a copy of the bytes; the old record is reused when it is ours
  // and has room. Raises std::bad_alloc when the memory cannot be had.
  void Assign(std::string_view bytes);
  // Back to the shared empty text.
  void Clear() noexcept { Release(); }

  // The shared empty record's characters (for tests of the layout).
  static const char* EmptyData() noexcept;

 private:
  CCountedTextHeader* header() const noexcept {
    return reinterpret_cast<CCountedTextHeader*>(data_) - 1;
  }
  void Release() noexcept;

  char* data_;
};

// A node of the pointer list.
struct CPointerListNode {
  CPointerListNode* next;
  CPointerListNode* prev;
  void* data;
};

// A doubly linked list of pointers, its nodes taken from blocks that the list allocates
// (growing with the list, 1, 1, 2, 4, ... nodes up to blockSize); removed nodes go to a
// free list for reuse, and the blocks are freed only when the list is destroyed. Removing therefore never frees memory, so a node may be taken
// out of a list that another module made. Adding allocates with our allocator, so only our
// own lists are added to.
class CPointerList final : public CObject {
 public:
  explicit CPointerList(intptr_t blockSize = 10) noexcept;
  ~CPointerList();
  CPointerList(const CPointerList&) = delete;
  CPointerList& operator=(const CPointerList&) = delete;

  void* Destroy(unsigned flags) override;

  CPointerListNode* head() const noexcept { return head_; }
  CPointerListNode* tail() const noexcept { return tail_; }
  intptr_t count() const noexcept { return count_; }
  bool empty() const noexcept { return count_ == 0; }

  CPointerListNode* AddTail(void* data);
  // Takes the node out and answers its data; the node goes to the free list.
  void* RemoveAt(CPointerListNode* node) noexcept;

 private:
  friend struct ObjectLayout;
  CPointerListNode* NewNode(CPointerListNode* prev, CPointerListNode* next);

  CPointerListNode* head_ = nullptr;
  CPointerListNode* tail_ = nullptr;
  intptr_t count_ = 0;
  CPointerListNode* free_ = nullptr;
  void* blocks_ = nullptr;  // each block: the next block's pointer, then blockSize nodes
  intptr_t blockSize_;
};

// A growable array of pointers: its own table pointer, then the block of pointers, the
// number in use, the room of the block and the step it grows by (0: the array chooses; it
// doubles the room, from 4). Destroying the array frees the block, not what the pointers
// point at.
class CPointerArray final : public CObject {
 public:
  CPointerArray() noexcept = default;
  ~CPointerArray();
  CPointerArray(const CPointerArray&) = delete;
  CPointerArray& operator=(const CPointerArray&) = delete;

  void* Destroy(unsigned flags) override;

  intptr_t size() const noexcept { return size_; }
  void* at(intptr_t index) const noexcept { return data_[index]; }
  // Room for count pointers; raises std::bad_alloc, leaving the array as it was.
  void Reserve(intptr_t count);
  // Appends the pointer, growing the block as Reserve does.
  void Add(void* pointer);
  // No pointer in use; the block stays.
  void Clear() noexcept { size_ = 0; }

 private:
  friend struct ArrayLayout;

  void** data_ = nullptr;
  intptr_t size_ = 0;
  intptr_t room_ = 0;
  intptr_t growBy_ = 0;
};
