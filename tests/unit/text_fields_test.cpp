// Replacing and field cutting on code page 932 texts.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "tav/platform.h"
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

namespace {

// The search as described: try every character boundary from the start, a match counting
// only when it also ends at a boundary.
size_t NaiveFind(const std::string& text, size_t from, const std::string& pattern) {
  std::vector<bool> boundary(text.size() + 1, false);
  for (size_t i = 0; i < text.size();) {
    boundary[i] = true;
    i += IsDBCSLeadByte(static_cast<BYTE>(text[i])) && i + 1 < text.size() ? 2 : 1;
  }
  boundary[text.size()] = true;
  for (size_t i = from; i + pattern.size() <= text.size(); ++i)
    if (boundary[i] && boundary[i + pattern.size()] && text.compare(i, pattern.size(), pattern) == 0)
      return i;
  return std::string::npos;
}

std::vector<std::string> NaiveFields(const std::string& text, const std::string& sep) {
  auto blank = [](char c) { return c != 0 && strchr(" \t\n\v\f\r", c) != nullptr; };
  auto trim = [&](std::string s) {
    while (!s.empty() && blank(s.front())) s.erase(0, 1);
    // From the back by whole characters: a blank after a lead byte is its trail byte.
    for (;;) {
      size_t last = 0;
      for (size_t i = 0; i < s.size();) {
        last = i;
        i += IsDBCSLeadByte(static_cast<BYTE>(s[i])) && i + 1 < s.size() ? 2 : 1;
      }
      if (s.empty() || last != s.size() - 1 || !blank(s.back())) return s;
      s.pop_back();
    }
  };
  std::vector<std::string> fields;
  size_t rest = 0;
  for (size_t at; (at = NaiveFind(text, rest, sep)) != std::string::npos; rest = at + sep.size())
    fields.push_back(trim(text.substr(rest, at - rest)));
  if (rest < text.size()) fields.push_back(trim(text.substr(rest)));
  return fields;
}

// The linear search gives the fields of the search tried at every boundary.
TEST(TextFields, TheSearchFindsWhatTryingEveryBoundaryFinds) {
  std::mt19937 random(5);
  const char* const pieces[] = {"a", "b", ",", "\x81\x2C", "\x82\xA0", "\x95\x5C", "\\", " ",
                                "\x81", "\xB1"};
  const char* const separators[] = {",", "\\", "a,", "\x81", "\x2C\x82", ",,", "\x5C\x95"};
  for (int round = 0; round < 3000; ++round) {
    std::string text;
    const size_t n = 1 + random() % 12;
    for (size_t i = 0; i < n; ++i) text += pieces[random() % std::size(pieces)];
    if (IsDBCSLeadByte(static_cast<BYTE>(text.back()))) text.pop_back();
    if (text.empty()) continue;
    const std::string sep = separators[random() % std::size(separators)];
    int count = 0;
    auto fields = AllFields(
        [&](int i, char* b, int size) { return GetField(text.c_str(), sep.c_str(), i, b, size); },
        &count);
    ASSERT_EQ(fields, NaiveFields(text, sep)) << Hex(text) << " / " << Hex(sep);
  }
}

}  // namespace
