/*
 * Builds small item trees in memory and checks the exact bytes that clearing and storing them
 * produce, then how children are looked up. Store writes go through an archive into a byte sink,
 * which a test reads once the archive is gone; clearing and destroying are observed through a
 * debug capture opened just before the call. One example tree serves both kinds of test, so its
 * shape is baked into several expected strings. Trees made with new are handed to DestroyItem by
 * the test that made them.
 */
#include <gtest/gtest.h>

#include <string>

#include "items/archive.h"
#include "items/info_item.h"
#include "tests/support/debug_capture.h"

namespace {

std::string Stored(CInfoItem& item, size_t bufferSize = 4096) {
  CMemorySink sink;
  {
    // The archive lives in its own scope so that it is finished with the sink before the bytes are
    // copied out.
    CArchive ar(sink, CArchive::store, bufferSize);
    item.Store(ar);
  }
  return std::string(sink.bytes().begin(), sink.bytes().end());
}

// Low byte first, whatever the byte order of the machine: 0x01020308 becomes 08 03 02 01.
std::string Le32(uint32_t v) {
  std::string s;
  for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
  return s;
}

// R (value empty) with a leaf A and a child B of value v holding one leaf.
CInfoItem* ExampleTree() {
  // The caller owns the root; the children go with it when it is destroyed.
  CInfoItem* r = new CInfoItem();
  r->SetName("R");
  r->AddChild("A", "");
  CInfoItem* b = r->AddChild("B", "v");
  b->AddChild("C", "");
  return r;
}

TEST(ItemClear, WritesTheTraceOfTheExample) {
  CInfoItem* r = ExampleTree();
  r->set_attributes(0x20);
  DebugCapture capture;
  r->Clear();
  // An item writes one opening and one closing piece for each child, not one pair for itself. R
  // has two children, so its pair appears twice: empty around the leaf A, then around B, whose own
  // pair stands for C.
  EXPECT_EQ(capture.Text(), "R  ><R\nR  >B  v><B\n<R\n");
  EXPECT_EQ(r->name(), "");
  EXPECT_EQ(r->value(), "");
  EXPECT_EQ(r->child_count(), 0u);
  // Clearing empties the texts and drops the children but keeps the attributes.
  EXPECT_EQ(r->attributes(), 0x20u);
  DestroyItem(r);
  EXPECT_EQ(capture.Text(), "R  ><R\nR  >B  v><B\n<R\n") << "a cleared root writes nothing more";
}

TEST(ItemClear, ItemWithoutChildrenWritesNothing) {
  CInfoItem item;
  item.SetNameValue("n", "v");
  item.set_attributes(0x08);
  DebugCapture capture;
  item.Clear();
  EXPECT_EQ(capture.Text(), "");
  EXPECT_EQ(item.name(), "");
  EXPECT_EQ(item.value(), "");
  EXPECT_EQ(item.attributes(), 0x08u);
}

TEST(ItemClear, DestroyingWritesTheChildrensTrace) {
  CInfoItem* r = ExampleTree();
  DebugCapture capture;
  DestroyItem(r);
  EXPECT_EQ(capture.Text(), "R  ><R\nR  >B  v><B\n<R\n");
}

struct LengthCase {
  size_t length;
  std::string prefix;
};

// The cases sit on both sides of each switch in prefix size. Up to 254 the length is one byte;
// from 255 to 65533 it is FF and two bytes; from 65534 it is three FF bytes and four more, low
// byte first. So 70000, which is 0x11170, ends in 70 11 01 00.
TEST(ItemStore, LengthPrefixes) {
  const LengthCase cases[] = {
      {0, std::string("\x00", 1)},
      {254, "\xFE"},
      {255, std::string("\xFF\xFF\x00", 3)},
      {65533, "\xFF\xFD\xFF"},
      {65534, std::string("\xFF\xFF\xFF\xFE\xFF\x00\x00", 7)},
      {70000, std::string("\xFF\xFF\xFF\x70\x11\x01\x00", 7)},
  };
  for (const LengthCase& c : cases) {
    CInfoItem item;
    item.SetName(std::string(c.length, 'n'));
    // After the name come the empty value's single zero length byte, the attributes and the child
    // count.
    std::string expected = c.prefix + std::string(c.length, 'n') + std::string("\x00", 1) +
                           Le32(0) + Le32(0);
    EXPECT_EQ(Stored(item), expected) << "length " << c.length;
  }
}

TEST(ItemStore, LeafAndTreeRecordsDepthFirst) {
  CInfoItem leaf;
  leaf.SetNameValue("ab", "xyz");
  leaf.set_attributes(0x01020308);
  // The literal is split after \x02 because a and b are hex digits and would be read as part of
  // the escape.
  EXPECT_EQ(Stored(leaf), std::string("\x02" "ab" "\x03" "xyz", 7) + Le32(0x01020308) + Le32(0));

  CInfoItem* r = ExampleTree();
  // The explicit lengths keep the embedded zero bytes, at which a plain C string would end.
  std::string expected = std::string("\x01R\x00", 3) + Le32(0) + Le32(2) +
                         std::string("\x01" "A" "\x00", 3) + Le32(0) + Le32(0) +
                         std::string("\x01" "B" "\x01" "v", 4) + Le32(0) + Le32(1) +
                         std::string("\x01" "C" "\x00", 3) + Le32(0) + Le32(0);
  EXPECT_EQ(Stored(*r), expected);
  DestroyItem(r);
}

TEST(ItemStore, LoadingModeWritesNothing) {
  CInfoItem* r = ExampleTree();
  CMemorySink sink;
  {
    CArchive ar(sink, CArchive::load);
    r->Store(ar);
  }
  EXPECT_TRUE(sink.bytes().empty());
  DestroyItem(r);
}

// Accepts a number of bytes, then refuses one write, then accepts again.
class RefusingSink : public IByteSink {
 public:
  explicit RefusingSink(size_t refuseAt) : refuseAt_(refuseAt) {}
  bool Write(const void* data, size_t size) override {
    // Refuses the first write that would pass the limit, whole, and only once. Later writes
    // succeed, so anything still sent for the failed item would show up in the bytes.
    if (!refused_ && bytes.size() + size > refuseAt_) {
      refused_ = true;
      return false;
    }
    const char* p = static_cast<const char*>(data);
    bytes.append(p, size);
    return true;
  }
  std::string bytes;

 private:
  size_t refuseAt_;
  bool refused_ = false;
};

TEST(ItemStore, FailedWriteEndsTheItemAndTheParentGoesOn) {
  CInfoItem* r = ExampleTree();
  // R's record is 11 bytes and A's 11; the refusal hits B's name length at byte 22.
  RefusingSink sink(22);
  {
    // With a buffer size of 0 the refusal can fall on a single field: 22 bytes are held, and one
    // more exceeds the limit.
    CArchive ar(sink, CArchive::store, 0);
    r->Store(ar);
  }
  std::string expected = std::string("\x01R\x00", 3) + Le32(0) + Le32(2) +
                         std::string("\x01" "A" "\x00", 3) + Le32(0) + Le32(0);
  EXPECT_EQ(sink.bytes, expected) << "B and its child C are skipped";
  DestroyItem(r);
}

TEST(ItemLookup, ContainsComparesNameValueAndChildCountOnly) {
  CInfoItem parent;
  CInfoItem* child = parent.AddChild("n", "v");
  child->set_attributes(0x20);
  child->AddChild("g", "1");

  CInfoItem probe;
  probe.SetNameValue("n", "v");
  probe.AddChild("other", "2");
  // The probe differs in attributes and in its grandchild's name and value, yet matches because
  // both items have one child.
  EXPECT_EQ(parent.Contains(probe), 1);

  ItemPtr copy(new CInfoItem());
  copy->SetNameValue("n", "v");
  copy->AddChild("x", "");
  EXPECT_EQ(parent.Contains(std::move(copy)), 1);

  CInfoItem noChildren;
  noChildren.SetNameValue("n", "v");
  EXPECT_EQ(parent.Contains(noChildren), 0);
  CInfoItem otherValue;
  otherValue.SetNameValue("n", "w");
  otherValue.AddChild("g", "1");
  EXPECT_EQ(parent.Contains(otherValue), 0);
}

TEST(ItemLookup, FindChildAnswersTheFirstMatch) {
  CInfoItem parent;
  CInfoItem* named = parent.AddChild("a", "1");
  CInfoItem* empty1 = parent.AddChild("", "2");
  parent.AddChild("", "3");
  parent.AddChild("a", "4");
  EXPECT_EQ(parent.FindChild("a"), named);
  // An empty name is searched for like any other, and the earlier of the two unnamed children
  // wins.
  EXPECT_EQ(parent.FindChild(""), empty1);
  EXPECT_EQ(parent.FindChild("b"), nullptr);
}

TEST(ItemTree, MillionLevelChainClearsStoresAndIsDestroyed) {
  const int depth = 1000000;
  CInfoItem* root = new CInfoItem();
  root->SetName("0");
  CInfoItem* p = root;
  // Each new child becomes the next parent, giving a chain so deep that one call frame per level
  // could exhaust the stack.
  for (int i = 1; i < depth; ++i) p = p->AddChild("x", "");

  CMemorySink sink;
  {
    CArchive ar(sink, CArchive::store, 1 << 16);
    root->Store(ar);
  }
  // Every record: 1+1, 1, 4, 4 bytes; the root's name is "0".
  EXPECT_EQ(sink.bytes().size(), static_cast<size_t>(depth) * 11);

  DebugCapture capture;
  root->Clear();
  std::string trace = capture.Text();
  // Each link writes "x  >" ... "<x\n", the root's link "0  >" ... "<0\n".
  EXPECT_EQ(trace.size(), static_cast<size_t>(depth - 1) * 7);
  // Openings run from the root inwards and closings come back outwards, so the root's pieces
  // enclose the rest. The last item has no child and writes nothing, hence depth - 1 links.
  EXPECT_EQ(trace.substr(0, 8), "0  >x  >");
  EXPECT_EQ(trace.substr(trace.size() - 6), "<x\n<0\n");
  EXPECT_EQ(root->child_count(), 0u);
  DestroyItem(root);

  // Destroying a deep tree without clearing it first works too.
  CInfoItem* other = new CInfoItem();
  p = other;
  for (int i = 1; i < depth; ++i) p = p->AddChild("y", "");
  DestroyItem(other);
}

}  // namespace
