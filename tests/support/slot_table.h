// An object's slots called as a host of the class library calls them: the table of virtual
// operations read from the object's first word, slot N taken by its index and called in
// the platform's convention for member functions (thiscall on 32-bit Windows: the object
// in ECX, the arguments on the stack, popped by the callee). No C++ dispatch is involved,
// so the order of the slots in the table is what is tested.
#pragma once
#include "items/archive.h"
#include "items/object.h"
#include "tav/platform.h"

namespace slot_table {

using Slot = void (*)();

// The object's table of virtual operations.
inline const Slot* TableOf(const void* object) { return *static_cast<const Slot* const*>(object); }

// thiscall is a convention of member functions; here it types plain function pointers.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wattributes"
typedef const CRuntimeClass*(TAV_THISCALL* ClassQuerySlot)(const void* self);
typedef void*(TAV_THISCALL* DestroySlot)(void* self, unsigned flags);
typedef void(TAV_THISCALL* StoreSlot)(void* self, CArchive* archive);
#pragma GCC diagnostic pop

// Whether two objects of different classes have tables in the root class's order: slot 0
// the class query that every class inherits (the same function in both), slot 1 a
// destructor of each class's own. Asked before a slot is called, so that a table in
// another order fails a test instead of calling the wrong function.
inline bool InRootClassOrder(const void* a, const void* b) {
  return TableOf(a)[0] == TableOf(b)[0] && TableOf(a)[1] != TableOf(b)[1] &&
         TableOf(a)[0] != TableOf(a)[1];
}

// Slot 0: the run-time class query.
inline const CRuntimeClass* ClassQuery(const void* object) {
  return reinterpret_cast<ClassQuerySlot>(TableOf(object)[0])(object);
}
// Slot 1: the deleting destructor with its flag.
inline void* Destroy(void* object, unsigned flags) {
  return reinterpret_cast<DestroySlot>(TableOf(object)[1])(object, flags);
}
// Slot 2: Store.
inline void Store(const void* object, CArchive& archive) {
  reinterpret_cast<StoreSlot>(TableOf(object)[2])(const_cast<void*>(object), &archive);
}

}  // namespace slot_table
