// The item as a host reads it in place: its words in memory, the counted texts behind
// them, the embedded pointer list and its nodes; and the slots a host calls.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "items/archive.h"
#include "items/info_item.h"
#include "tests/support/debug_capture.h"
#include "tests/support/slot_table.h"

namespace {

// The item's memory as words of pointer size, as a host's declaration sees it.
const uintptr_t* Words(const CInfoItem* item) { return reinterpret_cast<const uintptr_t*>(item); }
constexpr int kName = 1, kValue = 2, kAttributes = 3, kList = 4;
// In the list: table pointer, head, tail, count, free nodes, blocks, block size.
constexpr int kHead = 1, kTail = 2, kCount = 3, kFree = 4, kBlocks = 5, kBlockSize = 6;

const char* TextAt(const CInfoItem* item, int word) {
  return reinterpret_cast<const char*>(Words(item)[word]);
}
const CCountedTextHeader* HeaderOf(const char* chars) {
  return reinterpret_cast<const CCountedTextHeader*>(chars) - 1;
}
uintptr_t ListWord(const CInfoItem* item, int word) { return Words(item)[kList + word]; }

TEST(ItemLayout, ANewItemPointsAtTheSharedEmptyText) {
  ItemPtr a(new CInfoItem());
  ItemPtr b(new CInfoItem());
  for (const CInfoItem* item : {a.get(), b.get()}) {
    for (int word : {kName, kValue}) {
      const char* chars = TextAt(item, word);
      EXPECT_EQ(chars, CCountedText::EmptyData()) << "one shared record";
      EXPECT_EQ(chars[0], 0);
      EXPECT_EQ(HeaderOf(chars)->refs, -1);
      EXPECT_EQ(HeaderOf(chars)->length, 0);
      EXPECT_EQ(HeaderOf(chars)->allocated, 0);
    }
    EXPECT_EQ(Words(item)[kAttributes] & 0xFFFFFFFFu, 0u);
    EXPECT_NE(ListWord(item, 0), 0u) << "the list has a table of its own";
    EXPECT_EQ(ListWord(item, kHead), 0u);
    EXPECT_EQ(ListWord(item, kTail), 0u);
    EXPECT_EQ(ListWord(item, kCount), 0u);
    EXPECT_EQ(ListWord(item, kFree), 0u);
    EXPECT_EQ(ListWord(item, kBlocks), 0u);
    EXPECT_EQ(ListWord(item, kBlockSize), 10u);
  }
}

TEST(ItemLayout, TextsAreCountedRecordsOfTheirOwn) {
  ItemPtr item(new CInfoItem());
  item->SetNameValue("Name", std::string("v\x82\xa0z", 4));
  item->set_attributes(0x12345678);
  const char* name = TextAt(item.get(), kName);
  EXPECT_EQ(std::string(name), "Name") << "terminated";
  EXPECT_EQ(HeaderOf(name)->refs, 1);
  EXPECT_EQ(HeaderOf(name)->length, 4);
  EXPECT_GE(HeaderOf(name)->allocated, 4);
  EXPECT_EQ(HeaderOf(TextAt(item.get(), kValue))->length, 4);
  EXPECT_EQ(Words(item.get())[kAttributes] & 0xFFFFFFFFu, 0x12345678u);

  // A shorter text reuses the record; a longer one gets a new one; the empty text goes
  // back to the shared record.
  item->SetName("Nm");
  EXPECT_EQ(TextAt(item.get(), kName), name);
  EXPECT_EQ(item->name(), "Nm");
  EXPECT_EQ(name[2], 0);
  item->SetName(std::string(300, 'x'));
  EXPECT_EQ(item->name().size(), 300u);
  EXPECT_EQ(HeaderOf(TextAt(item.get(), kName))->length, 300);
  item->SetName("");
  EXPECT_EQ(TextAt(item.get(), kName), CCountedText::EmptyData());
  EXPECT_TRUE(item->name().empty());
}

TEST(ItemLayout, ATextTakenFromAnotherItemIsACopy) {
  ItemPtr host(new CInfoItem());
  host->SetNameValue("Manufacturer", "Veltran");
  ItemPtr ours(new CInfoItem());
  ours->SetNameValue(host->name(), host->value());
  EXPECT_NE(TextAt(ours.get(), kName), TextAt(host.get(), kName));
  EXPECT_NE(TextAt(ours.get(), kValue), TextAt(host.get(), kValue));
  EXPECT_EQ(HeaderOf(TextAt(ours.get(), kValue))->refs, 1);
  host.reset();
  EXPECT_EQ(ours->name(), "Manufacturer");
  EXPECT_EQ(ours->value(), "Veltran");

  // A part of its own text.
  ours->SetValue(ours->value().substr(2));
  EXPECT_EQ(ours->value(), "ltran");
  ours->SetValue(ours->value().substr(0, 3));
  EXPECT_EQ(ours->value(), "ltr");
}

TEST(ItemLayout, TextsAreReadAsFarAsTheirHeaderSays) {
  // A foreign record: the length in the header counts, not the NUL; a negative length,
  // which no well-formed record has, reads as the empty text.
  struct {
    CCountedTextHeader header;
    char chars[8];
  } record = {{2, 3, 7}, "abcdefg"};
  ItemPtr item(new CInfoItem());
  unsigned char* at = reinterpret_cast<unsigned char*>(item.get()) + kName * sizeof(void*);
  char* own = nullptr;
  char* foreign = record.chars;
  memcpy(&own, at, sizeof own);
  memcpy(at, &foreign, sizeof foreign);
  EXPECT_EQ(item->name(), "abc");
  record.header.length = -5;
  EXPECT_TRUE(item->name().empty());
  memcpy(at, &own, sizeof own);
}

TEST(ItemLayout, ChildrenStandInTheListNodesInOrder) {
  ItemPtr root(new CInfoItem());
  std::vector<CInfoItem*> made;
  for (int i = 0; i < 25; ++i) made.push_back(root->AddChild(std::to_string(i), ""));
  EXPECT_EQ(ListWord(root.get(), kCount), 25u);
  // The nodes, walked as a host walks them: {next, previous, data}.
  const CPointerListNode* node = reinterpret_cast<const CPointerListNode*>(ListWord(root.get(), kHead));
  const CPointerListNode* last = nullptr;
  size_t n = 0;
  for (; node; node = node->next, ++n) {
    ASSERT_LT(n, made.size());
    EXPECT_EQ(node->prev, last);
    EXPECT_EQ(node->data, made[n]);
    last = node;
  }
  EXPECT_EQ(n, 25u);
  EXPECT_EQ(reinterpret_cast<const CPointerListNode*>(ListWord(root.get(), kTail)), last);
  // 25 nodes in blocks that grow with the list up to the block size: 1, 1, 2, 4, 8, 10,
  // one node left over on the free list.
  size_t blocks = 0;
  for (void* b = reinterpret_cast<void*>(ListWord(root.get(), kBlocks)); b; b = *static_cast<void**>(b))
    ++blocks;
  EXPECT_EQ(blocks, 6u);
  size_t free = 0;
  for (auto* f = reinterpret_cast<const CPointerListNode*>(ListWord(root.get(), kFree)); f; f = f->next)
    ++free;
  EXPECT_EQ(free, 1u);
}

TEST(ItemLayout, RemovedNodesAreReusedAndTheListStaysLinked) {
  ItemPtr root(new CInfoItem());
  CInfoItem* a = root->AddChild("a", "");
  CInfoItem* b = root->AddChild("b", "");
  CInfoItem* c = root->AddChild("c", "");
  CInfoItem* e = root->AddChild("e", "");
  // Four nodes fill the blocks of 1, 1 and 2.
  const uintptr_t blocks = ListWord(root.get(), kBlocks);
  EXPECT_EQ(ListWord(root.get(), kFree), 0u);
  CInfoItem* removed = nullptr;
  auto next = root->RemoveChildAt(++root->children().begin(), &removed);
  EXPECT_EQ(removed, b);
  EXPECT_EQ(*next, c);
  EXPECT_NE(ListWord(root.get(), kFree), 0u) << "the node waits for reuse";
  next = root->RemoveChildAt(--root->children().end(), &removed);  // the last
  EXPECT_EQ(removed, e);
  EXPECT_EQ(next, root->children().end());
  EXPECT_EQ(root->children().back(), c);
  root->AppendChild(e);
  root->AppendChild(b);  // a c e b
  EXPECT_EQ(ListWord(root.get(), kBlocks), blocks) << "the free nodes are taken";
  EXPECT_EQ(ListWord(root.get(), kFree), 0u);
  CInfoItem* f = root->AddChild("f", "");
  EXPECT_NE(ListWord(root.get(), kBlocks), blocks) << "a new block";
  std::vector<CInfoItem*> order(root->children().begin(), root->children().end());
  EXPECT_EQ(order, (std::vector<CInfoItem*>{a, c, e, b, f}));
  std::vector<CInfoItem*> backwards(root->children().rbegin(), root->children().rend());
  EXPECT_EQ(backwards, (std::vector<CInfoItem*>{f, b, e, c, a}));
  EXPECT_EQ(root->children().front(), a);
  EXPECT_EQ(root->child_count(), 5u);
  EXPECT_EQ(root->RemoveFirstChild(), a);
  DestroyItem(a);
  EXPECT_EQ(root->first_child(), c);
  EXPECT_EQ(ListWord(root.get(), kCount), 4u);
}

TEST(ItemLayout, DetachedChildrenGoBackInAnyOrderWithoutTrace) {
  ItemPtr root(new CInfoItem());
  root->SetName("R");
  std::vector<CInfoItem*> made;
  for (const char* n : {"x", "y", "z"}) {
    made.push_back(root->AddChild(n, ""));
    made.back()->AddChild("leaf", "");
  }
  DebugCapture capture;
  std::vector<CInfoItem*> detached = root->DetachChildren();
  EXPECT_EQ(detached, made);
  EXPECT_EQ(root->child_count(), 0u);
  EXPECT_EQ(root->first_child(), nullptr);
  for (auto it = detached.rbegin(); it != detached.rend(); ++it) root->AppendChild(*it);
  std::vector<CInfoItem*> now(root->children().begin(), root->children().end());
  EXPECT_EQ(now, (std::vector<CInfoItem*>{made[2], made[1], made[0]}));
  EXPECT_EQ(made[0]->child_count(), 1u) << "the items keep their own children";
  EXPECT_EQ(capture.Text(), "");
}

// The slots as a host of the class library calls them: by their place in the table.
TEST(ItemSlots, SlotZeroAnswersTheRootObjectRecord) {
  ItemPtr item(new CInfoItem());
  item->AddChild("c", "");
  const void* list = Words(item.get()) + kList;
  ASSERT_TRUE(slot_table::InRootClassOrder(item.get(), list));
  const CRuntimeClass* rc = slot_table::ClassQuery(item.get());
  ASSERT_EQ(rc, &CObject::classCObject);
  EXPECT_STREQ(rc->className, "CObject");
  EXPECT_EQ(rc->objectSize, static_cast<int32_t>(sizeof(void*)));
  EXPECT_EQ(rc->schema, 0xFFFFu);
  EXPECT_EQ(rc->createObject, nullptr);
  EXPECT_EQ(rc->baseClass, nullptr);
  EXPECT_EQ(rc->nextClass, nullptr);
  // The embedded list answers the same.
  EXPECT_EQ(slot_table::ClassQuery(list), rc);
}

TEST(ItemSlots, SlotOneDestroysAndFreesOnlyWithBitZeroOfItsFlag) {
  ItemPtr probe(new CInfoItem());
  ASSERT_TRUE(slot_table::InRootClassOrder(probe.get(), Words(probe.get()) + kList));
  // Without bit 0, on an item in the caller's storage: the destructor runs (the clearing
  // trace shows it) and the memory stays the caller's (freeing it is an error that the
  // sanitizer build reports).
  for (unsigned flags : {0u, 2u}) {
    alignas(CInfoItem) unsigned char storage[sizeof(CInfoItem)];
    CInfoItem* item = new (storage) CInfoItem();
    item->SetName("P");
    item->AddChild("A", "")->AddChild("B", "");
    DebugCapture capture;
    EXPECT_EQ(slot_table::Destroy(item, flags), item);
    EXPECT_EQ(capture.Text(), "P  >A  >\x3C" "A\n\x3CP\n") << "flags " << flags;
  }
  // With bit 0, on an item from new: destroyed and freed (the sanitizer build would see a
  // leak otherwise).
  for (unsigned flags : {1u, 3u}) {
    CInfoItem* item = new CInfoItem();
    item->SetName("Q");
    item->AddChild("A", "");
    DebugCapture capture;
    EXPECT_EQ(slot_table::Destroy(item, flags), item);
    EXPECT_EQ(capture.Text(), "Q  >\x3CQ\n") << "flags " << flags;
  }
}

TEST(ItemSlots, SlotTwoStoresTheSubtree) {
  ItemPtr item(new CInfoItem());
  item->SetNameValue("P", "v");
  item->set_attributes(0x01020304);
  item->AddChild("A", "");
  CMemorySink sink;
  {
    CArchive ar(sink, CArchive::store);
    slot_table::Store(item.get(), ar);
  }
  const std::vector<uint8_t> stored = {1, 'P', 1, 'v', 4, 3, 2, 1, 1, 0, 0, 0,
                                       1, 'A', 0, 0, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(sink.bytes(), stored);
  // Nothing in loading mode; the list's slot 2, the root class's, writes nothing.
  CMemorySink none;
  {
    CArchive load(none, CArchive::load);
    slot_table::Store(item.get(), load);
    CArchive store(none, CArchive::store);
    slot_table::Store(Words(item.get()) + kList, store);
  }
  EXPECT_TRUE(none.bytes().empty());
}

}  // namespace
