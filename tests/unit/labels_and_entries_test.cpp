// Label texts by id, in code page 932, and the operations that add items.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "frame/host_entries.h"
#include "items/info_item.h"
#include "items/labels.h"
#include "tests/support/hex_text.h"

namespace {

// The code page 932 bytes of every label, converted once with iconv (CP932), a converter
// independent of the one the build uses.
struct LabelBytes {
  int id;
  // Two small hex digits for each byte with nothing between them, so "957396be" stands for four
  // bytes.
  const char* hex;
};
const LabelBytes kExpectedLabels[] = {
    {2030, "957396be"},
    {2034, "836f815b835783878393"},
    {2056, "90bb91a28ed2"},
    {2059, "835483438359"},
    {2106, "42494f538fee95f1"},
    {2111, "8b408eed8fee95f1"},
    {2116, "8b408eed96bc"},
    {2117, "8ee693be82c582ab82dc82b982f182c582b582bd"},
    {2118, "8c5e96bc"},
    {2119, "837d8358835e838a8372835783878393"},
    {2120, "90dd92e882cc95db91b682c98eb8947382b582dc82b582bd"},
    {2121, "8350815b8358"},
    {2122, "8356838a8341838b94d48d86"},
    {2123, "8341835a83628367835e834f"},
    {2142, "5a42458fee95f1"},
    {2143, "837d8355815b837b815b83688fee95f1"},
    {2246, "8352838183938367"},
    {2417, "8ca982c282a982e882dc82b982f1"},
    {2418, "8d58905693fa8e9e"},
    {2419, "837483408343838b836f815b835783878393"},
    {2420, "8cbe8cea"},
    {2421, "89ef8ed096bc"},
    {2422, "90bb956996bc"},
    {2423, "90e096be"},
    {2430, "93fa8e9e"},
    {2528, "93fa9574"},
    {2610, "8e6797708ed2"},
    {2611, "8386815b83558fee95f1"},
    {2612, "90dd92758fea8f8a"},
    {2613, "9364986294d48d86"},
    {2614, "96f0904596bc"},
    {2615, "95948f90"},
    {2616, "8e918e598fee95f1"},
    {2617, "8e918e5994d48d86"},
    {2618, "838a815b83588afa8cc0"},
    {2619, "90dd92e882b382ea82c482a282dc82b982f1"},
    {2678, "836883898343836f88ea979782aa82a082e882dc82b982f1"},
};

TEST(Labels, EveryIdGivesItsCodePage932Bytes) {
  for (const LabelBytes& l : kExpectedLabels) {
    // The longest labels in the table take 24 bytes, so nothing is cut here.
    char buffer[256];
    // Stops the test on failure, because the buffer has no starting value and must not be read
    // unless it was filled.
    ASSERT_EQ(LoadLabel(buffer, sizeof buffer, l.id), 1) << l.id;
    EXPECT_EQ(Hex(buffer), l.hex) << "label " << l.id;
    EXPECT_EQ(Hex(LabelText(l.id)), l.hex) << "label " << l.id;
  }
}

TEST(Labels, IdsWithoutTextGiveNothingAndLeaveTheBufferAlone) {
  // Six of these ids lie directly beside one that has a text, such as 2677 and 2679 around 2678,
  // so a lookup that slipped to a neighbour would show.
  for (int id : {0, 2031, 2245, 2416, 2424, 2677, 2679, 61440}) {
    char buffer[8];
    memset(buffer, 'Z', sizeof buffer);
    EXPECT_EQ(LoadLabel(buffer, sizeof buffer, id), 0) << id;
    // All eight bytes are compared, so not even a NUL may be written for an id without text.
    EXPECT_EQ(std::string(buffer, sizeof buffer), "ZZZZZZZZ") << id;
    EXPECT_EQ(LabelText(id), "") << id;
  }
}

TEST(Labels, LoadIsCutToTheBufferAndTerminated) {
  char buffer[5];
  memset(buffer, 'Z', sizeof buffer);
  ASSERT_EQ(LoadLabel(buffer, sizeof buffer, kLabelMachineInfo), 1);
  // Four of the 5 bytes hold text, which here is exactly two double-byte characters, and the fifth
  // holds the NUL.
  EXPECT_EQ(Hex(std::string(buffer, sizeof buffer)), "8b408eed00") << "two characters and a NUL";
  char one[1] = {'Z'};
  // One byte has room for the NUL alone. The answer is still 1: it says that the label has a text,
  // not that the text fitted.
  EXPECT_EQ(LoadLabel(one, 1, kLabelMachineInfo), 1);
  EXPECT_EQ(one[0], 0);
}

TEST(AddItems, MemberFormsNameAndValueTheirItems) {
  CInfoItem parent;
  const std::string notObtained = LabelText(kLabelNotObtained);

  CInfoItem* a = parent.AddChildOrDefault(kLabelModelName, std::string(), notObtained);
  EXPECT_EQ(a->name(), LabelText(kLabelModelName));
  EXPECT_EQ(a->value(), notObtained);
  // The default is taken as it is, so an empty one leaves the value empty, and the child is added
  // all the same.
  CInfoItem* b = parent.AddChildOrDefault("n", "", "");
  EXPECT_EQ(b->value(), "");
  CInfoItem* c = parent.AddChildOrDefault("n", "  ", "fallback");
  EXPECT_EQ(c->value(), "  ") << "blanks are not empty";
  // Id 2424 has no text. That gives an empty name rather than no child, and the item counts among
  // the six below.
  CInfoItem* d = parent.AddChild(2424, kLabelVersion);
  EXPECT_EQ(d->name(), "");
  EXPECT_EQ(d->value(), LabelText(kLabelVersion));
  CInfoItem* e = parent.AddChild(kLabelSize, std::string("64 KB"));
  EXPECT_EQ(e->name(), LabelText(kLabelSize));
  EXPECT_EQ(e->value(), "64 KB");
  // A value id without text counts as an empty value, so the default takes its place.
  CInfoItem* f = parent.AddChildOrDefault(kLabelCase, 2424, "x");
  EXPECT_EQ(f->value(), "x");

  // Ends the test on a wrong count, before the iterator below could run past the last child.
  ASSERT_EQ(parent.child_count(), 6u);
  auto it = parent.children().begin();
  for (CInfoItem* expected : {a, b, c, d, e, f}) {
    EXPECT_EQ(*it, expected) << "children stay in call order";
    EXPECT_EQ((*it)->attributes(), 0u);
    EXPECT_EQ((*it)->child_count(), 0u);
    ++it;
  }
}

TEST(AddItems, SetFromLabelAndFreeForms) {
  CInfoItem item;
  EXPECT_EQ(item.SetNameFromLabel(kLabelBoardInfo), 1);
  // LoadLabel answers 0 for this id, but here the answer is 1 and the value is simply empty.
  EXPECT_EQ(item.SetValueFromLabel(2424), 1);
  EXPECT_EQ(item.name(), LabelText(kLabelBoardInfo));
  EXPECT_EQ(item.value(), "");
  item.SetNameValue("a", "b");
  EXPECT_EQ(item.name(), "a");
  EXPECT_EQ(item.value(), "b");

  // With no parent to hold it, the item belongs to the caller, who has to destroy it.
  CInfoItem* detached = NewItem(nullptr, "A", "B");
  EXPECT_EQ(detached->name(), "A");
  EXPECT_EQ(detached->value(), "B");
  DestroyItem(detached);

  CInfoItem parent;
  // NewItem links the item to the parent it is given, at the end of the children, so byIds stays
  // the first child.
  CInfoItem* byIds = NewItem(&parent, kLabelDate, kLabelUnknown);
  CInfoItem* mixed = NewItem(&parent, kLabelDate, std::string("2005/12/31"));
  EXPECT_EQ(parent.child_count(), 2u);
  EXPECT_EQ(parent.first_child(), byIds);
  EXPECT_EQ(byIds->value(), LabelText(kLabelUnknown));
  EXPECT_EQ(mixed->name(), LabelText(kLabelDate));
}

// Host entries that say which one was called.
const uint8_t kStructure[] = {1, 4, 0, 0, 0, 0};
// Answers the address of a static array, so the test can check that the very same pointer comes
// back. Null for any other type or instance shows that both arguments arrived.
const uint8_t* TAV_CDECL Entry1(uint8_t type, int32_t instance) {
  return type == 1 && instance == 0 ? kStructure : nullptr;
}
int32_t TAV_CDECL Entry2(uint16_t v) { return 200 + v; }
// Writes through both pointers without a check, so the form of CallEntry3 that takes no arguments
// has to supply valid addresses.
int32_t TAV_CDECL Entry3(uint32_t* a, uint32_t* b) {
  *a = 31;
  *b = 32;
  return 3;
}
// The tree has no parent, so whoever calls this must destroy it. Joining both texts with '|' shows
// in the name that each arrived whole.
CInfoItem* TAV_CDECL Entry4(const char* ns, const char* cls, int32_t n) {
  return NewItem(nullptr, std::string(ns) + "|" + cls, std::to_string(n));
}
int32_t TAV_CDECL Entry5(uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint32_t e) {
  return static_cast<int32_t>(a + b + c + d + e);
}
// The status depends on both numbers: 0x80000000 ^ 1 is 0x80000001, which also shows that the top
// bit survives the call.
int32_t TAV_CDECL Entry6(uint32_t code, uint32_t index, uint32_t* status, char* text,
                         uint32_t length) {
  *status = code ^ index;
  snprintf(text, length, "six");
  return 6;
}

class EntryTable : public ::testing::Test {
 protected:
  // The table outlives a single test, so it is emptied here; entries left in it would answer in
  // whichever test runs next.
  void TearDown() override { HostEntries() = HostEntryTable(); }
};

TEST_F(EntryTable, AbsentEntriesAnswerNothing) {
  HostEntries() = HostEntryTable();
  // None of these starts at 0, so a call that cleared its outputs for an absent entry would be
  // noticed. Callers that get 0 still have their own starting values.
  uint32_t a = 5, b = 6, status = 7;
  char text[4] = "abc";
  EXPECT_EQ(CallEntry1(1, 0), nullptr);
  EXPECT_EQ(CallEntry2(1), 0);
  EXPECT_EQ(CallEntry3(&a, &b), 0);
  EXPECT_EQ(CallEntry3(), 0);
  EXPECT_EQ(CallEntry4("ns", "cls", 0), nullptr);
  EXPECT_EQ(CallEntry5(1, 2, 3, 4, 5), 0);
  EXPECT_EQ(CallEntry6(1, 2, &status, text, sizeof text), 0);
  EXPECT_EQ(a, 5u);
  EXPECT_EQ(b, 6u);
  EXPECT_EQ(status, 7u);
  EXPECT_STREQ(text, "abc");
}

TEST_F(EntryTable, PresentEntriesGetTheirArgumentsUnchanged) {
  // The functions are placed by position, so their order here decides which one each call reaches.
  // Their different answers would reveal a swap.
  HostEntries() = HostEntryTable{Entry1, Entry2, Entry3, Entry4, Entry5, Entry6};
  EXPECT_EQ(CallEntry1(1, 0), kStructure);
  // This null comes from Entry1 itself, because instance 1 reached it, and not from an empty slot.
  EXPECT_EQ(CallEntry1(1, 1), nullptr);
  EXPECT_EQ(CallEntry2(7), 207);
  uint32_t a = 0, b = 0;
  EXPECT_EQ(CallEntry3(&a, &b), 3);
  EXPECT_EQ(a, 31u);
  EXPECT_EQ(b, 32u);
  EXPECT_EQ(CallEntry3(), 3) << "the short form passes scratch words of its own";
  CInfoItem* tree = CallEntry4("\\\\.\\root\\QK_WMI", "QK_AssetInfo", 0);
  ASSERT_NE(tree, nullptr);
  EXPECT_EQ(tree->name(), "\\\\.\\root\\QK_WMI|QK_AssetInfo");
  EXPECT_EQ(tree->value(), "0");
  DestroyItem(tree);
  EXPECT_EQ(CallEntry5(1, 2, 3, 4, 5), 15);
  uint32_t status = 0;
  char text[128] = {0};
  EXPECT_EQ(CallEntry6(0x80000000u, 1, &status, text, sizeof text), 6);
  EXPECT_EQ(status, 0x80000001u);
  EXPECT_STREQ(text, "six");
}

TEST_F(EntryTable, SomeNullEntriesAnswerNothingAndTheOthersAreCalled) {
  // Each slot is tested by itself: the null in the first does not keep the second from answering
  // 200 + 1.
  HostEntries() = HostEntryTable{nullptr, Entry2, nullptr, Entry4, nullptr, Entry6};
  EXPECT_EQ(CallEntry1(1, 0), nullptr);
  EXPECT_EQ(CallEntry2(1), 201);
  EXPECT_EQ(CallEntry3(), 0);
  CInfoItem* tree = CallEntry4("", "Win32_ComputerSystem", 0);
  EXPECT_NE(tree, nullptr);
  DestroyItem(tree);
  EXPECT_EQ(CallEntry5(1, 1, 1, 1, 1), 0);
  uint32_t status = 0;
  char text[8];
  EXPECT_EQ(CallEntry6(2, 3, &status, text, sizeof text), 6);
}

TEST(SkipStringSet, AnswersTheByteAfterTheClosingPair) {
  // One zero ends a string and a second one ends the set: "ab" ends at index 2, "x" at 4, and the
  // zero at 5 closes the set, so the answer is index 6.
  const uint8_t set[] = {'a', 'b', 0, 'x', 0, 0, 0xEE};
  EXPECT_EQ(SkipStringSet(set), set + 6);
  // A set without strings still takes up its two zeros, so the answer is two bytes on, not one.
  const uint8_t empty[] = {0, 0};
  EXPECT_EQ(SkipStringSet(empty), empty + 2);
}

}  // namespace
