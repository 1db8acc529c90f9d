// Replacing and field cutting on code page 932 texts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/hex_text.h"
#include "textutil/fields.h"

namespace {

// Every field of the text through the operation, with the count it answers.
template <class Op>
std::vector<std::string> AllFields(Op op, int* count) {
  char buffer[256];
  *count = op(-1, buffer, sizeof buffer);
  std::vector<std::string> fields;
  for (int i = 0; i < *count; ++i) {
    memset(buffer, 'Z', sizeof buffer);
    EXPECT_EQ(op(i, buffer, sizeof buffer), *count);
    fields.push_back(buffer);
  }
  return fields;
}

struct FieldCase {
  const char* text;
  const char* separator;
  int count;
  std::vector<std::string> fields;
};

TEST(TextFields, GetFieldCases) {
  const FieldCase cases[] = {
      {"x, y,,z", ",", 4, {"x", "y", "", "z"}},
      {"x,y,", ",", 2, {"x", "y"}},
      {",x", ",", 2, {"", "x"}},
      {"  x  ", ",", 1, {"x"}},
      {" ", ",", 1, {""}},
      {"a::b:::c", "::", 3, {"a", "b", ":c"}},
      // The separator 5C is the trail byte of 955C; only the free one cuts.
      {"\x95\x5C\\b", "\\", 2, {"\x95\x5C", "b"}},
      // A blank after a lead byte is its trail byte, never trimmed.
      {"x\x81 ,y", ",", 2, {"x\x81 ", "y"}},
      {"abc", "", 0, {}},  // an empty separator gives no fields
  };
  for (const FieldCase& c : cases) {
    int count = 0;
    auto fields = AllFields(
        [&](int i, char* b, int n) { return GetField(c.text, c.separator, i, b, n); }, &count);
    EXPECT_EQ(count, c.count) << Hex(c.text);
    EXPECT_EQ(fields, c.fields) << Hex(c.text);
  }
}

TEST(TextFields, FieldAnswersAndBuffers) {
  char buffer[8];
  memset(buffer, 'Q', sizeof buffer);
  EXPECT_EQ(GetField("x,y,", ",", 5, buffer, sizeof buffer), 2);
  EXPECT_EQ(std::string(buffer, 8), "QQQQQQQQ");  // untouched
  EXPECT_EQ(GetField("", ",", 0, buffer, sizeof buffer), -1);
  EXPECT_EQ(GetQuotedField("", ",", "\"", 0, buffer, sizeof buffer), -1);
  EXPECT_EQ(GetQuotedText("", 0, buffer, sizeof buffer), -1);
  // A field that exists but cannot be copied.
  EXPECT_EQ(GetField("x,y", ",", 1, nullptr, 8), -2);
  EXPECT_EQ(GetField("x,y", ",", 1, buffer, 0), -2);
  EXPECT_EQ(std::string(buffer, 8), "QQQQQQQQ");
  EXPECT_EQ(GetQuotedText("\"ab\"", 0, nullptr, 8), -2);
  // Cut to the buffer less one byte.
  EXPECT_EQ(GetField("abcdefghij,k", ",", 0, buffer, 4), 2);
  EXPECT_STREQ(buffer, "abc");
  EXPECT_EQ(GetField("abcdefghij,k", ",", 0, buffer, 1), 2);
  EXPECT_STREQ(buffer, "");
}

TEST(TextFields, GetQuotedFieldCases) {
  const FieldCase cases[] = {
      {"x,\"a,b\"", ",", 3, {"x", "a,b", ""}},
      {"x,\"a,b\" c,y", ",", 3, {"x", "a,b c", "y"}},
      {"p\"q,r\"s,t", ",", 2, {"pq,rs", "t"}},
      {"x,y,", ",", 3, {"x", "y", ""}},
      {"  x , y  ", ",", 2, {"x", "y"}},
      {"a,\"b, c", ",", 2, {"a", "b, c"}},  // a quote without its partner
      {"\"q\"", ",", 1, {"\"q\""}},         // no separator: the quotes stay
      {"abc", "", 0, {}},
  };
  for (const FieldCase& c : cases) {
    int count = 0;
    auto fields = AllFields(
        [&](int i, char* b, int n) { return GetQuotedField(c.text, c.separator, "\"", i, b, n); },
        &count);
    EXPECT_EQ(count, c.count) << c.text;
    EXPECT_EQ(fields, c.fields) << c.text;
  }
  char buffer[8];
  EXPECT_EQ(GetQuotedField("a,b", ",", "", -1, buffer, sizeof buffer), 0);
}

TEST(TextFields, GetQuotedTextCases) {
  const FieldCase cases[] = {
      {"say \"one\" and \"two\" and \"three", "", 2, {"one", "two"}},
      {"\"\"", "", 1, {""}},
      {"none", "", 0, {}},
      // After the lead byte 81 the byte 22 is its trail byte, no quote.
      {"\"\x81\"\"x\"", "", 1, {"\x81\""}},
  };
  for (const FieldCase& c : cases) {
    int count = 0;
    auto fields =
        AllFields([&](int i, char* b, int n) { return GetQuotedText(c.text, i, b, n); }, &count);
    EXPECT_EQ(count, c.count) << c.text;
    EXPECT_EQ(fields, c.fields) << c.text;
  }
  char buffer[8];
  EXPECT_EQ(GetQuotedText("\"a\" \"b\" \"", 2, buffer, sizeof buffer), -1);
  EXPECT_EQ(GetQuotedText("\"a\" \"b\" \"", -1, buffer, sizeof buffer), 2);
}

TEST(TextFields, ReplaceAllToBuffer) {
  const struct {
    const char* text;
    const char* search;
    const char* replacement;
    int size;
    const char* result;
  } cases[] = {
      {"a-b-c", "-", "+=", 64, "a+=b+=c"},
      {"aaa", "aa", "b", 64, "ba"},
      {"abc", "", "x", 64, "abc"},      // an empty search replaces nothing
      {"abc", "b", "", 64, "ac"},
      {"\x95\x5C\\", "\\", "/", 64, "\x95\x5C/"},  // never inside a double-byte character
      {"a-b-c", "-", "+=", 5, "a+=b"},             // cut to size - 1
      {"", "x", "y", 4, ""},
  };
  for (const auto& c : cases) {
    char buffer[65];
    memset(buffer, 'Q', sizeof buffer);
    EXPECT_EQ(ReplaceAllToBuffer(c.text, c.search, c.replacement, buffer, c.size), 1);
    EXPECT_EQ(Hex(buffer), Hex(c.result)) << c.text;
    EXPECT_EQ(buffer[c.size], 'Q');
  }
  char buffer[4] = {'Q', 'Q', 'Q', 'Q'};
  EXPECT_EQ(ReplaceAllToBuffer("a", "a", "b", buffer, 0), 0);
  EXPECT_EQ(buffer[0], 'Q');
  EXPECT_EQ(ReplaceAllToBuffer("a", "a", "b", nullptr, 4), 0);
}

TEST(TextFields, FindLastBackslash) {
  EXPECT_EQ(FindLastBackslash("c:\\dir\\file"), 6);
  EXPECT_EQ(FindLastBackslash("file"), -1);
  EXPECT_EQ(FindLastBackslash(""), -1);
  EXPECT_EQ(FindLastBackslash("a\\\x95\x5C"), 1);  // 955C holds no backslash
  EXPECT_EQ(FindLastBackslash("\x95\x5C"), -1);
}

// Long runs that a search restarting from every position would take quadratic time on;
// the answers show nothing is lost on the way.
TEST(TextFields, LongTextsAreCutWhole) {
  std::string text;
  for (int i = 0; i < 20000; ++i) text += "a,";
  text += "\"";
  char buffer[8];
  EXPECT_EQ(GetQuotedField(text.c_str(), ",", "\"", 19999, buffer, sizeof buffer), 20001);
  EXPECT_STREQ(buffer, "a");
  EXPECT_EQ(GetField(text.c_str(), ",", -1, buffer, sizeof buffer), 20001);
  std::string many(30000, 'a');
  EXPECT_EQ(GetField(many.c_str(), "aab", -1, buffer, sizeof buffer), 1);
}

}  // namespace
