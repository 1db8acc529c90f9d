// A host as the plug-in's customers build one: compiled for the Microsoft C++ ABI (clang,
// --target=i686-pc-windows-msvc), without a C runtime, and declaring its item class from
// the class library's published layouts alone: it includes none of the plug-in's headers.
//
//   item_host.exe PLUGIN SMBIOS ANSWERS OUT
//
// It loads PLUGIN by its exports, serves entry 1 from the raw SMBIOS table in the file
// SMBIOS, entries 4 (WMI) and 6 (BIOS extension) from ANSWERS (written by
// check_item_abi.py), calls GetComputerInfo twice and walks each result tree in place,
// checking the table of virtual operations, the counted texts and the pointer lists of
// every item. It writes the tree's stored form (as the plug-in's Store writes it) to OUT,
// and checks that every answer tree it handed out was destroyed exactly once, through
// slot 1 with the flag 1, and every item of its own with it.
//
//   item_host.exe table MODULE
//
// Has MODULE (a module of the item library made for this test) build a code/name table,
// reads the table, its pointer array and every entry in place and calls their slots.
//
// Exit status 0 when all holds; otherwise 1, with one line per fault on standard error.

typedef unsigned int u32;
typedef unsigned char u8;
typedef decltype(sizeof(0)) size_t_;

// ---------------------------------------------------------------------------------------
// The system, declared here: no headers, no C runtime.
extern "C" {
__declspec(dllimport) void* __stdcall GetProcessHeap();
__declspec(dllimport) void* __stdcall HeapAlloc(void* heap, u32 flags, size_t_ bytes);
__declspec(dllimport) int __stdcall HeapFree(void* heap, u32 flags, void* p);
__declspec(dllimport) void* __stdcall LoadLibraryW(const wchar_t* name);
__declspec(dllimport) void* __stdcall GetProcAddress(void* module, const char* name);
__declspec(dllimport) int __stdcall FreeLibrary(void* module);
__declspec(dllimport) void __stdcall ExitProcess(u32 code);
__declspec(dllimport) wchar_t* __stdcall GetCommandLineW();
__declspec(dllimport) wchar_t** __stdcall CommandLineToArgvW(const wchar_t* line, int* count);
__declspec(dllimport) void* __stdcall CreateFileW(const wchar_t* name, u32 access, u32 share,
                                                  void* security, u32 disposition, u32 flags,
                                                  void* templ);
__declspec(dllimport) int __stdcall ReadFile(void* file, void* buffer, u32 size, u32* read,
                                             void* overlapped);
__declspec(dllimport) int __stdcall WriteFile(void* file, const void* buffer, u32 size,
                                              u32* written, void* overlapped);
__declspec(dllimport) u32 __stdcall GetFileSize(void* file, u32* high);
__declspec(dllimport) int __stdcall CloseHandle(void* handle);
__declspec(dllimport) void* __stdcall GetStdHandle(u32 which);
__declspec(dllimport) u32 __stdcall SetErrorMode(u32 mode);
__declspec(dllimport) void* __stdcall SetUnhandledExceptionFilter(void* filter);

// The compiler may call these for copies and zeroing; volatile keeps them from being
// turned back into calls of themselves.
void* memset(void* dst, int c, size_t_ n) {
  volatile u8* d = static_cast<u8*>(dst);
  while (n--) *d++ = static_cast<u8>(c);
  return dst;
}
void* memcpy(void* dst, const void* src, size_t_ n) {
  volatile u8* d = static_cast<u8*>(dst);
  const u8* s = static_cast<const u8*>(src);
  while (n--) *d++ = *s++;
  return dst;
}
}

const u32 kGenericRead = 0x80000000u, kGenericWrite = 0x40000000u;
const u32 kOpenExisting = 3, kCreateAlways = 2, kShareRead = 1;
void* const kInvalidHandle = reinterpret_cast<void*>(-1);

void* Alloc(size_t_ n) { return HeapAlloc(GetProcessHeap(), 0, n ? n : 1); }
void Free(void* p) {
  if (p) HeapFree(GetProcessHeap(), 0, p);
}
void* operator new(unsigned int n) { return Alloc(n); }
void operator delete(void* p) { Free(p); }
void operator delete(void* p, unsigned int) { Free(p); }

size_t_ Length(const char* s) {
  size_t_ n = 0;
  while (s[n]) ++n;
  return n;
}
bool Equal(const char* a, const char* b) {
  while (*a && *a == *b) ++a, ++b;
  return *a == *b;
}
bool EqualBytes(const u8* a, const u8* b, size_t_ n) {
  for (size_t_ i = 0; i < n; ++i)
    if (a[i] != b[i]) return false;
  return true;
}

// A growable byte buffer.
struct Bytes {
  u8* data = nullptr;
  size_t_ size = 0, room = 0;
  void Put(const void* p, size_t_ n) {
    if (size + n > room) {
      size_t_ r = room ? room * 2 : 256;
      while (r < size + n) r *= 2;
      u8* d = static_cast<u8*>(Alloc(r));
      memcpy(d, data, size);
      Free(data);
      data = d;
      room = r;
    }
    memcpy(data + size, p, n);
    size += n;
  }
  void Byte(u8 b) { Put(&b, 1); }
  void Word(u32 w) {
    u8 b[2] = {u8(w), u8(w >> 8)};
    Put(b, 2);
  }
  void Dword(u32 w) {
    u8 b[4] = {u8(w), u8(w >> 8), u8(w >> 16), u8(w >> 24)};
    Put(b, 4);
  }
  void Text(const char* s) { Put(s, Length(s)); }
  void Number(u32 v) {
    char t[12];
    int i = 11;
    t[i] = 0;
    do t[--i] = char('0' + v % 10), v /= 10;
    while (v);
    Text(t + i);
  }
  void Hex(u32 v) {
    const char* digits = "0123456789abcdef";
    Text("0x");
    for (int s = 28; s >= 0; s -= 4) Byte(u8(digits[(v >> s) & 15]));
  }
};

int g_faults = 0;
void WriteOut(u32 which, const Bytes& b) {
  u32 written = 0;
  WriteFile(GetStdHandle(which), b.data, u32(b.size), &written, nullptr);
}
// One line on standard error per fault.
void Fault(const char* what, const char* detail = nullptr) {
  ++g_faults;
  Bytes line;
  line.Text("item_host: ");
  line.Text(what);
  if (detail) {
    line.Text(": ");
    line.Text(detail);
  }
  line.Text("\n");
  WriteOut(static_cast<u32>(-12), line);
  Free(line.data);
}
void FaultNumber(const char* what, u32 value) {
  Bytes d;
  d.Hex(value);
  d.Byte(0);
  Fault(what, reinterpret_cast<const char*>(d.data));
  Free(d.data);
}

bool ReadWholeFile(const wchar_t* path, Bytes* out) {
  void* f = CreateFileW(path, kGenericRead, kShareRead, nullptr, kOpenExisting, 0, nullptr);
  if (f == kInvalidHandle) return false;
  u32 size = GetFileSize(f, nullptr);
  u8* data = static_cast<u8*>(Alloc(size));
  u32 got = 0;
  bool ok = ReadFile(f, data, size, &got, nullptr) && got == size;
  CloseHandle(f);
  out->data = data;
  out->size = out->room = size;
  return ok;
}

// ---------------------------------------------------------------------------------------
// The class library's layouts, 32-bit, as published.

class CArchiveOfHost;  // the class library's archive; the plug-in cannot take it
struct RuntimeClassRecord {
  const char* className;
  int objectSize;
  unsigned schema;
  void* createObject;
  RuntimeClassRecord* baseClass;
  RuntimeClassRecord* nextClass;
};
// The counted text's header, in front of the characters.
struct TextData {
  long refs;
  int length;
  int allocated;
  char* chars() { return reinterpret_cast<char*>(this + 1); }
};
struct ListNode {
  ListNode* next;
  ListNode* prev;
  void* data;
};

RuntimeClassRecord g_hostObjectClass = {"CObject", 4, 0xFFFF, nullptr, nullptr, nullptr};

// The root object class with a real virtual destructor: in this ABI one slot, the scalar
// deleting destructor, between the class query and Serialize.
class HostObject {
 public:
  virtual RuntimeClassRecord* GetRuntimeClass() const { return &g_hostObjectClass; }
  virtual ~HostObject() {}
  virtual void Serialize(CArchiveOfHost&) {}
};

// The same table with slot 1 spelt out, so that the flag the caller passes can be seen.
class FlagObject {
 public:
  virtual RuntimeClassRecord* GetRuntimeClass() const { return &g_hostObjectClass; }
  virtual void* DeletingDestructor(unsigned flags);
  virtual void Serialize(CArchiveOfHost&) {}
};

// The host's shared empty text.
struct {
  TextData header;
  char nul[4];
} g_emptyText = {{-1, 0, 0}, {0, 0, 0, 0}};

// A counted text: one pointer to the characters.
struct HostText {
  char* chars;
  TextData* data() const { return reinterpret_cast<TextData*>(chars) - 1; }
  void InitEmpty() { chars = g_emptyText.header.chars(); }
  // With slack behind the text, as the class library leaves after growing a text.
  void InitCopy(const u8* bytes, u32 n) {
    if (n == 0) return InitEmpty();
    TextData* d = static_cast<TextData*>(Alloc(sizeof(TextData) + n + 16 + 1));
    d->refs = 1;
    d->length = int(n);
    d->allocated = int(n + 16);
    memcpy(d->chars(), bytes, n);
    d->chars()[n] = 0;
    chars = d->chars();
  }
  // Shares the record, as the class library's text copy does.
  void InitShared(const HostText& from) {
    chars = from.chars;
    if (data()->refs > 0) ++data()->refs;
  }
  // The last reference scribbles over the bytes before freeing them, so that a reader that
  // kept a pointer to them sees the difference.
  void Release() {
    if (data()->refs < 0) return;
    if (--data()->refs == 0) {
      for (int i = 0; i < data()->allocated; ++i) chars[i] = '#';
      Free(data());
    }
    InitEmpty();
  }
};

// The pointer list: its own table pointer, then head, tail, count, free list, blocks, block
// size; nodes come from blocks of blockSize nodes, each block behind a next-block pointer.
struct HostList {
  void* vtable;
  ListNode* head;
  ListNode* tail;
  int count;
  ListNode* free;
  void* blocks;
  int blockSize;
};
class HostListObject : public HostObject {
 public:
  ListNode* head = nullptr;
  ListNode* tail = nullptr;
  int count = 0;
  ListNode* freeNodes = nullptr;
  void* blocks = nullptr;
  int blockSize = 3;  // small, so that answer trees span several blocks

  ~HostListObject() override {
    while (blocks) {
      void* next = *static_cast<void**>(blocks);
      Free(blocks);
      blocks = next;
    }
  }
  void AddTail(void* data) {
    if (!freeNodes) {
      void* block = Alloc(sizeof(void*) + sizeof(ListNode) * blockSize);
      *static_cast<void**>(block) = blocks;
      blocks = block;
      ListNode* nodes = reinterpret_cast<ListNode*>(static_cast<void**>(block) + 1);
      for (int i = blockSize - 1; i >= 0; --i) {
        nodes[i].next = freeNodes;
        freeNodes = &nodes[i];
      }
    }
    ListNode* n = freeNodes;
    freeNodes = n->next;
    n->next = nullptr;
    n->prev = tail;
    n->data = data;
    if (tail)
      tail->next = n;
    else
      head = n;
    tail = n;
    ++count;
  }
  void* RemoveHead() {
    ListNode* n = head;
    head = n->next;
    if (head)
      head->prev = nullptr;
    else
      tail = nullptr;
    n->next = freeNodes;
    freeNodes = n;
    --count;
    return n->data;
  }
};
static_assert(sizeof(HostListObject) == 28, "the class library's pointer list");

// What the plug-in sees of an item: the fields after the table pointer.
struct ItemFields {
  void* vtable;
  HostText name;
  HostText value;
  u32 attributes;
  HostList children;
};
static_assert(sizeof(ItemFields) == 44, "the class library's item");

// ---------------------------------------------------------------------------------------
// Bookkeeping of the host's own items.

struct Record {
  const void* item;
  int destroyed;    // calls of slot 1 (or of the destructor)
  int freed;        // memory given back
  bool badFlag;     // a flag other than 1 was passed
  u32 flags;        // the last such flag
  bool root;        // handed out as an answer tree
  bool viaFlagSlot;
};
Record* g_records = nullptr;
int g_recordCount = 0, g_recordRoom = 0;

Record* Find(const void* item) {
  for (int i = g_recordCount - 1; i >= 0; --i)
    if (g_records[i].item == item && !g_records[i].freed) return &g_records[i];
  return nullptr;
}
void Register(const void* item, bool viaFlagSlot) {
  if (g_recordCount == g_recordRoom) {
    int room = g_recordRoom ? g_recordRoom * 2 : 64;
    Record* r = static_cast<Record*>(Alloc(sizeof(Record) * room));
    memcpy(r, g_records, sizeof(Record) * g_recordCount);
    Free(g_records);
    g_records = r;
    g_recordRoom = room;
  }
  g_records[g_recordCount++] = Record{item, 0, 0, false, 0, false, viaFlagSlot};
}

// Both item classes: the fields of the item, children owned and destroyed with it.
template <class Base>
class ItemBody : public Base {
 public:
  HostText name;
  HostText value;
  u32 attributes = 0;
  HostListObject children;

  void Init(const u8* n, u32 nl, const u8* v, u32 vl, u32 attr) {
    name.InitCopy(n, nl);
    value.InitCopy(v, vl);
    attributes = attr;
  }
  void DestroyFields();
};

class DtorItem : public ItemBody<HostObject> {
 public:
  DtorItem() { Register(this, false); }
  ~DtorItem() override;
  static void operator delete(void* p) {
    if (Record* r = Find(p)) ++r->freed;
    for (u32 i = 0; i < sizeof(DtorItem); ++i) static_cast<u8*>(p)[i] = 0xDD;
    Free(p);
  }
};
static_assert(sizeof(DtorItem) == 44, "");

class FlagItem : public ItemBody<FlagObject> {
 public:
  FlagItem() { Register(this, true); }
  void* DeletingDestructor(unsigned flags) override;
};
static_assert(sizeof(FlagItem) == 44, "");

// Destroys a child of either class through its slot 1 with the flag 1, as the class
// library's delete does.
void DestroyChild(void* item) {
  Record* r = Find(item);
  if (r && r->viaFlagSlot)
    static_cast<FlagItem*>(item)->DeletingDestructor(1);
  else
    delete static_cast<DtorItem*>(item);
}

template <class Base>
void ItemBody<Base>::DestroyFields() {
  while (children.count) DestroyChild(children.RemoveHead());
  name.Release();
  value.Release();
}

DtorItem::~DtorItem() {
  if (Record* r = Find(this)) ++r->destroyed;
  DestroyFields();
}

void* FlagObject::DeletingDestructor(unsigned) { return this; }

void* FlagItem::DeletingDestructor(unsigned flags) {
  Record* r = Find(this);
  if (r) {
    ++r->destroyed;
    if (flags != 1) {
      r->badFlag = true;
      r->flags = flags;
    }
  }
  DestroyFields();
  children.~HostListObject();
  if (flags & 1) {
    if (r) ++r->freed;
    for (u32 i = 0; i < sizeof(FlagItem); ++i) reinterpret_cast<u8*>(this)[i] = 0xDD;
    Free(this);
  }
  return this;
}

// ---------------------------------------------------------------------------------------
// The answers: a bounded reader over the file check_item_abi.py writes.
//   "TAVH", u32 queries, each: text key, text root name, u32 instances, each: u32 props,
//   each: u32 kind, text name, text value; then u32 requests, each: u32 code, index, ok,
//   hasStatus, status, hasText, text. A text is a u32 length and its bytes.

struct Reader {
  const u8* p;
  const u8* end;
  bool ok = true;
  u32 Dword() {
    if (end - p < 4) {
      ok = false;
      return 0;
    }
    u32 v = u32(p[0]) | u32(p[1]) << 8 | u32(p[2]) << 16 | u32(p[3]) << 24;
    p += 4;
    return v;
  }
  const u8* Text(u32* n) {
    *n = Dword();
    if (!ok || u32(end - p) < *n) {
      ok = false;
      *n = 0;
      return p;
    }
    const u8* t = p;
    p += *n;
    return t;
  }
  // Passes over a query's answer: its instances, each with its properties (kind, name,
  // value).
  void SkipInstances() {
    u32 skip = 0;
    u32 instances = Dword();
    for (u32 i = 0; ok && i < instances; ++i) {
      u32 props = Dword();
      for (u32 q = 0; ok && q < props; ++q) {
        Dword();
        Text(&skip);
        Text(&skip);
      }
    }
  }
};

Bytes g_answers;
Bytes g_smbios;
u32 g_queriesOffset = 0;  // where the queries start in g_answers
u32 g_requestsOffset = 0;

// The answer trees handed out, for the check at the end.
int g_calls4 = 0;

// Lower case and the namespace's spelling, as the answers file keys them.
void QueryKey(const char* ns, const char* cls, Bytes* key) {
  Bytes n;
  for (const char* c = ns; *c; ++c) n.Byte(u8(*c == '/' ? '\\' : *c));
  const char* prefix = "\\\\.\\";
  size_t_ skip = n.size >= 4 && EqualBytes(n.data, reinterpret_cast<const u8*>(prefix), 4) ? 4 : 0;
  if (n.size == skip) {
    key->Text("root\\cimv2");
  } else {
    key->Put(n.data + skip, n.size - skip);
  }
  key->Byte('\n');
  key->Text(cls);
  for (size_t_ i = 0; i < key->size; ++i)
    if (key->data[i] >= 'A' && key->data[i] <= 'Z') key->data[i] = u8(key->data[i] + 32);
  Free(n.data);
}

// Builds one item of the class; answers it as the plug-in sees it.
template <class Item>
Item* NewNode(const u8* n, u32 nl, const u8* v, u32 vl, u32 attr) {
  Item* item = new Item();
  item->Init(n, nl, v, vl, attr);
  return item;
}

template <class Item>
void* BuildAnswer(Reader& r) {
  u32 rootLength = 0;
  const u8* rootName = r.Text(&rootLength);
  Item* root = NewNode<Item>(rootName, rootLength, nullptr, 0, 0);
  u32 instances = r.Dword();
  Item* first = nullptr;
  for (u32 i = 0; r.ok && i < instances; ++i) {
    Item* instance = NewNode<Item>(nullptr, 0, nullptr, 0, 0x0400);
    // The instance's name is the root's text, shared as the class library shares texts.
    instance->name.InitShared(root->name);
    if (!first) first = instance;
    u32 props = r.Dword();
    for (u32 k = 0; r.ok && k < props; ++k) {
      u32 kind = r.Dword();
      u32 nl = 0, vl = 0;
      const u8* n = r.Text(&nl);
      const u8* v = r.Text(&vl);
      instance->children.AddTail(NewNode<Item>(n, nl, v, vl, kind));
    }
    root->children.AddTail(instance);
  }
  // Nodes that are neither instance nor property, which the lookups pass over.
  const u8 path[] = "__PATH";
  root->children.AddTail(NewNode<Item>(path, 6, path, 6, 0x20));
  if (first) first->children.AddTail(NewNode<Item>(path, 6, path, 6, 0x0400));
  Find(root)->root = true;
  return root;
}

void* __cdecl Entry4(const char* ns, const char* cls, int) {
  Bytes key;
  QueryKey(ns ? ns : "", cls ? cls : "", &key);
  Reader r{g_answers.data + g_queriesOffset, g_answers.data + g_answers.size};
  u32 queries = r.Dword();
  void* answer = nullptr;
  for (u32 q = 0; r.ok && q < queries && !answer; ++q) {
    u32 kl = 0;
    const u8* k = r.Text(&kl);
    bool match = kl == key.size && EqualBytes(k, key.data, kl);
    if (match) {
      // Calls 1, 2, 5, 6, ... are answered with items that have a real virtual destructor,
      // the others with items whose slot 1 sees the flag: over two rounds each query gets
      // both.
      const int call = g_calls4++;
      answer = (call + call / 2) % 2 ? BuildAnswer<DtorItem>(r) : BuildAnswer<FlagItem>(r);
      break;
    }
    u32 skip = 0;
    r.Text(&skip);
    r.SkipInstances();
  }
  if (!r.ok) Fault("the answers file is cut short");
  Free(key.data);
  return answer;
}

int __cdecl Entry6(u32 code, u32 index, u32* status, char* text, u32 length) {
  Reader r{g_answers.data + g_requestsOffset, g_answers.data + g_answers.size};
  u32 requests = r.Dword();
  for (u32 i = 0; r.ok && i < requests; ++i) {
    u32 c = r.Dword(), x = r.Dword(), ok = r.Dword(), hasStatus = r.Dword(), st = r.Dword(),
        hasText = r.Dword(), n = 0;
    const u8* t = r.Text(&n);
    if (c != code || x != index) continue;
    if (hasStatus && status) *status = st;
    if (hasText && text && length > 0) {
      u32 m = n < length - 1 ? n : length - 1;
      memcpy(text, t, m);
      text[m] = 0;
    }
    return ok ? 1 : 0;
  }
  return 0;
}

// Entry 1: the instance-th structure of the type, from a bounded walk that stops at the
// end-of-table structure or at the first structure that does not fit.
const u8* __cdecl Entry1(u8 type, int instance) {
  if (instance < 0) return nullptr;
  const u8* base = g_smbios.data;
  size_t_ size = g_smbios.size, offset = 0;
  int seen = 0;
  while (offset < size) {
    size_t_ left = size - offset;
    if (left < 4) return nullptr;
    const u8* s = base + offset;
    size_t_ length = s[1];
    if (length < 4 || length > left) return nullptr;
    size_t_ total = 0;
    for (size_t_ p = length; left - p >= 2; ++p)
      if (s[p] == 0 && s[p + 1] == 0) {
        total = p + 2;
        break;
      }
    if (total == 0) return nullptr;
    if (s[0] == type && seen++ == instance) return s;
    if (s[0] == 127) return nullptr;
    offset += total;
  }
  return nullptr;
}
int __cdecl Entry2(unsigned short) { return 0; }
int __cdecl Entry3(u32*, u32*) { return 0; }
int __cdecl Entry5(u32, u32, u32, u32, u32) { return 0; }

// ---------------------------------------------------------------------------------------
// Walking the plug-in's result in place.

const RuntimeClassRecord* g_pluginClass = nullptr;

// Slot 0 is the class query that every class inherits: the same function in the tables of
// two objects of different classes, and not their slot 1. Asked before a slot is called,
// so that a table in another order is reported instead of called.
bool InRootClassOrder(const void* a, const void* b, const char* what) {
  void* const* ta = *static_cast<void* const* const*>(a);
  void* const* tb = *static_cast<void* const* const*>(b);
  if (ta[0] == tb[0] && ta[0] != ta[1] && tb[0] != tb[1]) return true;
  Fault(what, "slot 0 is not the class query that every class inherits");
  return false;
}

void CheckClassQuery(const void* object, const char* what) {
  // Slot 0 through this host's own declaration of the table.
  RuntimeClassRecord* rc = static_cast<const HostObject*>(object)->GetRuntimeClass();
  if (!rc || !rc->className || !Equal(rc->className, "CObject")) {
    Fault(what, "the class query does not answer the record named \"CObject\"");
    return;
  }
  if (rc == &g_hostObjectClass) Fault(what, "the class query answers the host's own record");
  if (rc->objectSize != 4 || rc->schema != 0xFFFF || rc->baseClass || rc->createObject)
    Fault(what, "the class record is not the root object class's");
  if (!g_pluginClass) g_pluginClass = rc;
  if (rc != g_pluginClass) Fault(what, "two different class records");
}

// A text of the plug-in: its own record (count 1) or the shared empty one (count -1).
bool CheckText(const HostText& t, const char* what) {
  if (!t.chars) {
    Fault(what, "null text pointer");
    return false;
  }
  TextData* d = t.data();
  if (d->length == 0) {
    if (d->refs != -1 || t.chars[0] != 0) Fault(what, "an empty text that is not the shared empty record");
    return true;
  }
  if (d->refs != 1) FaultNumber("a text that is not the plug-in's own (reference count)", u32(d->refs));
  if (d->length < 0 || d->allocated < d->length) {
    Fault(what, "text header out of order");
    return false;
  }
  if (t.chars[d->length] != 0) Fault(what, "text not terminated");
  for (int i = 0; i < d->length; ++i)
    if (t.chars[i] == 0) Fault(what, "a NUL inside a text");
  return true;
}

void StoreCount(Bytes& out, u32 n) {
  if (n < 0xFF) {
    out.Byte(u8(n));
  } else if (n < 0xFFFE) {
    out.Byte(0xFF);
    out.Word(n);
  } else {
    out.Byte(0xFF);
    out.Word(0xFFFF);
    out.Dword(n);
  }
}

void StoreRecord(Bytes& out, const ItemFields* item) {
  const HostText* texts[2] = {&item->name, &item->value};
  for (const HostText* t : texts) {
    u32 n = CheckText(*t, "text") ? u32(t->data()->length) : 0;
    StoreCount(out, n);
    out.Put(t->chars, n);
  }
  out.Dword(item->attributes);
  out.Dword(u32(item->children.count));
}

// Checks the list and answers its number of nodes.
int CheckList(const HostList& list) {
  CheckClassQuery(&list, "the child list");
  int n = 0;
  const ListNode* last = nullptr;
  for (const ListNode* node = list.head; node; node = node->next) {
    if (node->prev != last) Fault("a child node whose previous link is wrong");
    if (!node->data) Fault("a child node without an item");
    last = node;
    if (++n > 1000000) {
      Fault("a child list without end");
      break;
    }
  }
  if (list.tail != last) Fault("the list's tail is not its last node");
  if (n != list.count) FaultNumber("the list's count differs from its nodes", u32(list.count));
  if (list.blockSize <= 0) Fault("a list without a block size");
  return n;
}

// Depth first, each item before its children, with a stack of bounded depth.
void WalkTree(const ItemFields* root, Bytes& out, int* items) {
  const int kMaxDepth = 64;
  const ListNode* next[kMaxDepth];
  int depth = 0;
  if (!InRootClassOrder(root, &root->children, "the result tree's item and list")) return;
  CheckClassQuery(root, "an item");
  CheckList(root->children);
  StoreRecord(out, root);
  ++*items;
  next[0] = root->children.head;
  while (depth >= 0) {
    const ListNode* node = next[depth];
    if (!node) {
      --depth;
      continue;
    }
    next[depth] = node->next;
    const ItemFields* item = static_cast<const ItemFields*>(node->data);
    CheckClassQuery(item, "an item");
    CheckList(item->children);
    StoreRecord(out, item);
    ++*items;
    if (depth + 1 >= kMaxDepth) {
      Fault("a tree deeper than this host walks");
      return;
    }
    next[++depth] = item->children.head;
  }
}

// ---------------------------------------------------------------------------------------

typedef int(__cdecl* StartFn)();
typedef void(__cdecl* StopFn)();
typedef int(__cdecl* SetEntriesFn)(void*, void*, void*, void*, void*, void*);
typedef void*(__cdecl* GetInfoFn)();

// ---------------------------------------------------------------------------------------
// A code/name table that the item library made, read in place.

// The growable array of pointers: its own table pointer, the block, the number in use, the
// room, the growth step.
struct HostPointerArray {
  void* vtable;
  void** data;
  int size;
  int room;
  int growBy;
};
struct TableFields {
  void* vtable;
  HostPointerArray entries;
};
struct EntryFields {
  void* vtable;
  int code;
  HostText text;
};
static_assert(sizeof(TableFields) == 24, "the class library's code/name table");
static_assert(sizeof(EntryFields) == 12, "the class library's code/name entry");

typedef void*(__cdecl* MakeTableFn)(const int* codes, const char* const* texts, int count);

bool WideEqual(const wchar_t* a, const wchar_t* b) {
  while (*a && *a == *b) ++a, ++b;
  return *a == *b;
}

int RunTable(const wchar_t* path) {
  // Duplicate codes, an empty text, a code page 932 text, the extreme codes; then enough
  // entries for the array to have grown several times.
  const int kCount = 40;
  int codes[kCount] = {1, 1, 0, -7, -2147483647 - 1, 2147483647};
  const char* texts[kCount] = {"A", "B", "", "\x95\x73\x96\xBE", "min", "max"};
  char made[kCount][8];
  for (int i = 6; i < kCount; ++i) {
    codes[i] = i * 3;
    int n = 0;
    made[i][n++] = 'e';
    for (int v = i; v; v /= 10) made[i][n++] = char('0' + v % 10);
    made[i][n] = 0;
    texts[i] = made[i];
  }

  void* module = LoadLibraryW(path);
  MakeTableFn make = module ? reinterpret_cast<MakeTableFn>(GetProcAddress(module, "MakeCodeNameTable"))
                            : nullptr;
  if (!make) {
    Fault("cannot load the table module or its MakeCodeNameTable");
    return 1;
  }
  TableFields* table = static_cast<TableFields*>(make(codes, texts, kCount));
  if (!table) {
    Fault("MakeCodeNameTable answers no table");
    return 1;
  }
  const HostPointerArray& a = table->entries;
  if (!InRootClassOrder(table, &a, "the code/name table and its array") ||
      (a.size > 0 && a.data && !InRootClassOrder(table, a.data[0], "the code/name table and an entry")))
    return 1;
  CheckClassQuery(table, "the code/name table");
  CheckClassQuery(&a, "the table's pointer array");
  if (a.size != kCount) FaultNumber("the table's entry count", u32(a.size));
  if (a.room < a.size || !a.data) Fault("the table's array has less room than entries");
  for (int i = 0; i < kCount && i < a.size && a.data; ++i) {
    const EntryFields* e = static_cast<const EntryFields*>(a.data[i]);
    CheckClassQuery(e, "a code/name entry");
    if (e->code != codes[i]) FaultNumber("an entry's code", u32(e->code));
    const u32 n = u32(Length(texts[i]));
    if (CheckText(e->text, "an entry's text") &&
        (u32(e->text.data()->length) != n ||
         !EqualBytes(reinterpret_cast<const u8*>(e->text.chars), reinterpret_cast<const u8*>(texts[i]), n)))
      Fault("an entry's text differs from the one given", texts[i]);
  }

  // Slot 2, the root class's Store, writes nothing; the archive is the host's own, which
  // the library must not touch.
  u8 archive[64];
  memset(archive, 0xA5, sizeof archive);
  CArchiveOfHost& ar = *reinterpret_cast<CArchiveOfHost*>(archive);
  static_cast<HostObject*>(static_cast<void*>(table))->Serialize(ar);
  if (a.size > 0) static_cast<HostObject*>(a.data[0])->Serialize(ar);
  for (u8 b : archive)
    if (b != 0xA5) {
      Fault("slot 2 wrote into the host's archive");
      break;
    }
  // Slot 1 with the flag 1: the table destroys its entries and frees itself, answering
  // its own address.
  void* answer = static_cast<FlagObject*>(static_cast<void*>(table))->DeletingDestructor(1);
  if (answer != table) FaultNumber("slot 1 of the table answers", u32(reinterpret_cast<size_t_>(answer)));
  FreeLibrary(module);

  if (!g_faults) {
    Bytes summary;
    summary.Text("item_host: a code/name table of ");
    summary.Number(u32(kCount));
    summary.Text(" entries read in place, its slots called\n");
    WriteOut(static_cast<u32>(-11), summary);
  }
  return g_faults ? 1 : 0;
}

// A fault inside a slot that the host called ends the run with one line, not in the
// system's crash debugger (which, under Wine, waits and holds the test).
struct ExceptionPointers {
  const u32* record;  // the exception code first
  void* context;
};
long __stdcall OnFault(ExceptionPointers* pointers) {
  FaultNumber("the process faulted, exception code", pointers->record[0]);
  ExitProcess(3);
  return 1;
}

int Run() {
  SetErrorMode(0x0001 | 0x0002);  // no error boxes, no crash debugger
  SetUnhandledExceptionFilter(reinterpret_cast<void*>(OnFault));
  int argc = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  if (argv && argc == 3 && WideEqual(argv[1], L"table")) return RunTable(argv[2]);
  if (!argv || argc != 5) {
    Fault("usage", "item_host.exe PLUGIN SMBIOS ANSWERS OUT");
    return 2;
  }
  if (!ReadWholeFile(argv[2], &g_smbios)) Fault("cannot read the SMBIOS table");
  if (!ReadWholeFile(argv[3], &g_answers)) Fault("cannot read the answers");
  if (g_faults) return 1;

  // Where the queries and the requests start.
  Reader r{g_answers.data, g_answers.data + g_answers.size};
  if (r.Dword() != 0x48564154u) Fault("the answers file does not start with TAVH");
  g_queriesOffset = u32(r.p - g_answers.data);
  u32 queries = r.Dword(), skip = 0;
  for (u32 q = 0; r.ok && q < queries; ++q) {
    r.Text(&skip);
    r.Text(&skip);
    r.SkipInstances();
  }
  g_requestsOffset = u32(r.p - g_answers.data);
  if (!r.ok) Fault("the answers file is cut short");
  if (g_faults) return 1;

  void* module = LoadLibraryW(argv[1]);
  if (!module) {
    Fault("cannot load the plug-in");
    return 1;
  }
  StartFn start = reinterpret_cast<StartFn>(GetProcAddress(module, "StartDLL"));
  StopFn stop = reinterpret_cast<StopFn>(GetProcAddress(module, "StopDLL"));
  SetEntriesFn set = reinterpret_cast<SetEntriesFn>(GetProcAddress(module, "SetCTEntryPoint"));
  GetInfoFn get = reinterpret_cast<GetInfoFn>(GetProcAddress(module, "GetComputerInfo"));
  if (!start || !stop || !set || !get) {
    Fault("the plug-in lacks an export");
    return 1;
  }
  start();
  set(reinterpret_cast<void*>(Entry1), reinterpret_cast<void*>(Entry2),
      reinterpret_cast<void*>(Entry3), reinterpret_cast<void*>(Entry4),
      reinterpret_cast<void*>(Entry5), reinterpret_cast<void*>(Entry6));

  Bytes stored[2];
  int items[2] = {0, 0};
  for (int round = 0; round < 2; ++round) {
    const ItemFields* root = static_cast<const ItemFields*>(get());
    if (!root) {
      Fault("GetComputerInfo answers no tree");
      break;
    }
    WalkTree(root, stored[round], &items[round]);
  }
  if (stored[0].size != stored[1].size || !EqualBytes(stored[0].data, stored[1].data, stored[0].size))
    Fault("the second GetComputerInfo answers another tree");
  stop();
  FreeLibrary(module);

  // Every answer tree destroyed once, with the flag 1, and every item of it with it.
  int roots = 0;
  for (int i = 0; i < g_recordCount; ++i) {
    const Record& rec = g_records[i];
    if (rec.root) ++roots;
    if (rec.destroyed != 1)
      FaultNumber(rec.root ? "an answer tree destroyed this many times"
                           : "an answer item destroyed this many times",
                  u32(rec.destroyed));
    if (rec.freed != 1) Fault("an answer item whose memory was not freed once");
    if (rec.badFlag) FaultNumber("slot 1 called with the flag", rec.flags);
  }
  if (roots != g_calls4) Fault("answer trees and calls of entry 4 differ");
  if (g_calls4 < 4) FaultNumber("fewer WMI queries than two rounds make", u32(g_calls4));

  void* out = CreateFileW(argv[4], kGenericWrite, 0, nullptr, kCreateAlways, 0, nullptr);
  u32 written = 0;
  if (out == kInvalidHandle || !WriteFile(out, stored[1].data, u32(stored[1].size), &written, nullptr) ||
      written != stored[1].size)
    Fault("cannot write the stored tree");
  if (out != kInvalidHandle) CloseHandle(out);

  Bytes summary;
  summary.Text("item_host: ");
  summary.Number(u32(items[1]));
  summary.Text(" items walked in place, ");
  summary.Number(u32(g_calls4));
  summary.Text(" answer trees (");
  summary.Number(u32(g_recordCount));
  summary.Text(" host items) destroyed once each with the flag 1\n");
  if (!g_faults) WriteOut(static_cast<u32>(-11), summary);
  return g_faults ? 1 : 0;
}

extern "C" void mainCRTStartup() { ExitProcess(u32(Run())); }
