// The host's answer files for WMI and the BIOS extension: the trees and answers they give,
// and what a bad file is told.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "host/lib/answer_files.h"
#include "items/info_item.h"
#include "tests/support/test_files.h"

namespace {

using Node = std::tuple<std::string, std::string, uint32_t>;

// Flattens the direct children into name, value and attributes, so that one comparison checks
// their order, texts and kinds together. Deeper levels are not visited.
std::vector<Node> Children(const CInfoItem& item) {
  std::vector<Node> out;
  for (const CInfoItem* c : item.children()) out.emplace_back(c->name(), c->value(), c->attributes());
  return out;
}

TEST(WmiAnswerFile, PropertiesListsAndNullsInFileOrder) {
  WmiAnswers wmi;
  std::string error;
  // The raw literal leaves the backslashes to JSON: its first namespace is \\.\root\QK_WMI once
  // parsed, the same text that the escaped C++ literal in the query below gives.
  ASSERT_TRUE(wmi.LoadText(R"({"namespaces": {
      "\\\\.\\root\\QK_WMI": {"QK_AssetInfo": [
          {"Zeta": "z", "UserName": "山田", "Position": null, "Count": 42, "Ratio": 0.5,
           "Flag": true, "Off": false, "Roles": ["a", "b c", 7, true], "None": [],
           "Big": 18446744073709551615, "Neg": -3}]},
      "root/cimv2": {"Win32_ComputerSystem": [{"Model": "X"}, {"Model": "Y"}]},
      "ROOT\\Empty": {"Nothing": []}}})",
                           "wmi.json", &error))
      << error;

  // The tree has three levels: the class on top, one child for each instance, and the properties
  // below the instance. The ItemPtr holds the top.
  ItemPtr asset(wmi.Query("\\\\.\\root\\QK_WMI", "QK_AssetInfo"));
  ASSERT_NE(asset, nullptr);
  ASSERT_EQ(asset->child_count(), 1u);
  const CInfoItem& instance = *asset->first_child();
  EXPECT_EQ(instance.attributes(), kKindInstance);
  // Zeta stays first because properties keep the file's order and are not sorted. Each list
  // element is put in quotes, numbers and booleans too, and joined by commas; an empty list gives
  // an empty text but keeps the list kind. Big is the largest unsigned 64-bit number, whose digits
  // would change on a way through a double.
  EXPECT_EQ(Children(instance),
            (std::vector<Node>{{"Zeta", "z", kKindProperty},
                               {"UserName", "\x8E\x52\x93\x63", kKindProperty},  // 山田
                               {"Position", "<null>", kKindProperty},
                               {"Count", "42", kKindProperty},
                               {"Ratio", "0.5", kKindProperty},
                               {"Flag", "True", kKindProperty},
                               {"Off", "False", kKindProperty},
                               {"Roles", "\"a\",\"b c\",\"7\",\"True\"", kKindListProperty},
                               {"None", "", kKindListProperty},
                               {"Big", "18446744073709551615", kKindProperty},
                               {"Neg", "-3", kKindProperty}}));

  // Namespaces and classes without regard to case, with or without "\\.\", '/' or '\'; the
  // empty namespace is root\cimv2.
  for (const char* ns : {"", "root\\cimv2", "ROOT\\CIMV2", "\\\\.\\root\\cimv2", "//./root/cimv2"}) {
    // The file spells this pair root/cimv2 and Win32_ComputerSystem, so the lower-case class name
    // tests the class lookup in each round as well.
    ItemPtr cs(wmi.Query(ns, "win32_computersystem"));
    ASSERT_NE(cs, nullptr) << ns;
    ASSERT_EQ(cs->child_count(), 2u);
    EXPECT_EQ(Children(*cs->first_child()), (std::vector<Node>{{"Model", "X", kKindProperty}}));
  }
  ItemPtr empty(wmi.Query("root\\empty", "Nothing"));
  ASSERT_NE(empty, nullptr) << "a class listed without instances answers an empty tree";
  EXPECT_EQ(empty->child_count(), 0u);
  // Null means that the class or its namespace is not listed, which a caller can tell from the
  // empty tree of a listed class without instances.
  EXPECT_EQ(wmi.Query("root\\empty", "Other"), nullptr);
  EXPECT_EQ(wmi.Query("root\\other", "QK_AssetInfo"), nullptr);
}

// Messages are compared whole, so their wording is part of what is tested. Instances and list
// elements count from 0: the object behind {} is instance 1, and the null behind "a" is element 1.
// In the last case root and ROOT are different JSON names, and the clash shows when classes are
// compared without regard to case; the message takes the second spelling.
TEST(WmiAnswerFile, BadFilesSayWhereAndWhat) {
  struct Case {
    std::string text;
    std::string error;
  } cases[] = {
      {"{", "w.json: not valid JSON: parse error at line 1, column 2: syntax error while "
            "parsing object key - unexpected end of input; expected string literal"},
      {"[]", "w.json: the file must hold an object with \"namespaces\""},
      {"{}", "w.json: \"namespaces\" must be an object of namespaces"},
      {R"({"namespaces": {}, "extra": 1})", "w.json: unknown member \"extra\""},
      {R"({"namespaces": {"root": []}})",
       "w.json: namespace \"root\": must be an object of classes, not a list"},
      {R"({"namespaces": {"root": {"C": {}}}})",
       "w.json: namespace \"root\", class \"C\": must be a list of instances, not an object"},
      {R"({"namespaces": {"root": {"C": [1]}}})",
       "w.json: namespace \"root\", class \"C\", instance 0: must be an object of properties, "
       "not a number"},
      {R"({"namespaces": {"root": {"C": [{}, {"P": {"x": 1}}]}}})",
       "w.json: namespace \"root\", class \"C\", instance 1, property \"P\": is an object; a "
       "property is a text, a number, a boolean, null or a list"},
      {R"({"namespaces": {"root": {"C": [{"L": ["a", null]}]}}})",
       "w.json: namespace \"root\", class \"C\", instance 0, property \"L\": list element 1 is "
       "null; a list holds texts, numbers or booleans"},
      {R"({"namespaces": {"root": {"C": []}, "ROOT": {"c": []}}})",
       "w.json: namespace \"ROOT\", class \"c\": listed twice"},
  };
  for (const Case& c : cases) {
    WmiAnswers wmi;
    // A good file goes in first, so that the bad one has something to spoil. The error pointer may
    // be null here, where the load succeeds.
    ASSERT_TRUE(wmi.LoadText(R"({"namespaces": {"keep": {"K": []}}})", "first", nullptr));
    std::string error;
    EXPECT_FALSE(wmi.LoadText(c.text, "w.json", &error)) << c.text;
    EXPECT_EQ(error, c.error);
    ItemPtr kept(wmi.Query("keep", "K"));
    EXPECT_NE(kept, nullptr) << "a bad file changes nothing";
  }
  WmiAnswers wmi;
  std::string error;
  EXPECT_FALSE(wmi.LoadFile("/no/such/wmi.json", &error));
  EXPECT_EQ(error, "/no/such/wmi.json: no such file");
  // The byte FF occurs nowhere in valid UTF-8, so the parser must refuse the name.
  EXPECT_FALSE(wmi.LoadText("{\"namespaces\": {\"\xFF\": {}}}", "w.json", &error));
  // The first 28 characters end at "pars"; the rest of the parser's own message is left open.
  EXPECT_EQ(error.compare(0, 28, "w.json: not valid JSON: pars"), 0) << error;
}

TEST(BiosExtAnswerFile, RequestsAnswerAsListed) {
  BiosExtAnswers ext;
  std::string error;
  // Codes and indexes may be numbers or "0x" texts, and both forms meet in one lookup: 2147483650
  // is 0x80000002. A request without "ok" succeeds.
  ASSERT_TRUE(ext.LoadText(R"({"requests": [
      {"code": "0x80000000", "index": 0, "status": 29},
      {"code": 2147483650, "index": "0x4", "text": "日本語のBIOS"},
      {"code": "0x80000002", "index": 2, "ok": false, "status": "0xFFFFFFFF", "text": "junk"},
      {"code": "0x80000002", "index": 3}]})",
                           "b.json", &error))
      << error;
  // The Japanese text takes 8 bytes for four characters, then 4 for BIOS. A length of 5 leaves 4
  // bytes before the NUL, which are two whole characters. A length of 4 leaves 3, and the third
  // would be the first half of a character, so one character remains.
  struct Call {
    uint32_t code;
    uint32_t index;
    uint32_t length;
    int32_t result;
    uint32_t status;
    std::string text;
  } calls[] = {
      {0x80000000, 0, 128, 1, 29, "before"},
      {0x80000002, 4, 128, 1, 7, "\x93\xFA\x96\x7B\x8C\xEA\x82\xCC" "BIOS"},
      {0x80000002, 4, 5, 1, 7, "\x93\xFA\x96\x7B"},  // cut to the buffer less one byte
      {0x80000002, 4, 4, 1, 7, "\x93\xFA"},          // before a character cut in two
      {0x80000002, 2, 128, 0, 0xFFFFFFFF, "junk"},   // written although it fails
      {0x80000002, 3, 128, 1, 7, "before"},          // neither status nor text
      {0x80000001, 1, 128, 0, 7, "before"},          // not listed
  };
  for (const Call& c : calls) {
    // The 7 and the text "before" are marks: a row that expects them back shows that Request left
    // that output untouched.
    uint32_t status = 7;
    char text[128];
    strcpy(text, "before");
    EXPECT_EQ(ext.Request(c.code, c.index, &status, text, c.length), c.result) << c.index;
    EXPECT_EQ(status, c.status) << c.index;
    EXPECT_EQ(std::string(text), c.text) << c.index;
  }
  uint32_t status = 0;
  // A caller without a text buffer passes null and length 0, and the listed request still answers
  // 1.
  EXPECT_EQ(ext.Request(0x80000000, 0, &status, nullptr, 0), 1);
}

// Numbers must fit 32 bits without a sign: 4294967296 is one too many and -1 is below the range. A
// "0x" text must be hexadecimal to its end, and the number 1 does not pass for true. The last case
// shows that duplicates are found by value, since 1 and "0x1" are the same code, as 2 and "0x2"
// are the same index.
TEST(BiosExtAnswerFile, BadFilesSayWhereAndWhat) {
  struct Case {
    std::string text;
    std::string error;
  } cases[] = {
      {"{\"requests\": 1}", "b.json: \"requests\" must be a list of requests"},
      {"{\"request\": []}", "b.json: unknown member \"request\""},
      {R"({"requests": [{"code": 1, "index": 0}, 5]})", "b.json: request 1: must be an object, not a number"},
      {R"({"requests": [{"index": 0}]})", "b.json: request 0: needs \"code\" and \"index\""},
      {R"({"requests": [{"code": "0x1G", "index": 0}]})",
       "b.json: request 0: \"code\" must be a number from 0 to 4294967295 or a \"0x...\" text"},
      {R"({"requests": [{"code": 1, "index": -1}]})",
       "b.json: request 0: \"index\" must be a number from 0 to 4294967295 or a \"0x...\" text"},
      {R"({"requests": [{"code": 1, "index": 0, "status": 4294967296}]})",
       "b.json: request 0: \"status\" must be a number from 0 to 4294967295 or a \"0x...\" text"},
      {R"({"requests": [{"code": 1, "index": 0, "ok": 1}]})", "b.json: request 0: \"ok\" must be true or false"},
      {R"({"requests": [{"code": 1, "index": 0, "text": 5}]})", "b.json: request 0: \"text\" must be a text"},
      {R"({"requests": [{"code": 1, "index": 0, "stat": 5}]})", "b.json: request 0: unknown member \"stat\""},
      {R"({"requests": [{"code": 1, "index": 2}, {"code": "0x1", "index": "0x2"}]})",
       "b.json: request 1: code 0x00000001 index 2 is listed twice"},
  };
  for (const Case& c : cases) {
    BiosExtAnswers ext;
    std::string error;
    EXPECT_FALSE(ext.LoadText(c.text, "b.json", &error)) << c.text;
    EXPECT_EQ(error, c.error);
  }
  // From a file, as a host loads it.
  const std::string path = TempPath("bios-ext") + ".json";
  WriteFileBytes(path, R"({"requests": [{"code": "0x80000000", "index": 0, "status": 1}]})");
  BiosExtAnswers ext;
  std::string error;
  ASSERT_TRUE(ext.LoadFile(path, &error)) << error;
  // Starts at 0, so that the 1 expected below can come from the file alone.
  uint32_t status = 0;
  char text[8] = {0};
  EXPECT_EQ(ext.Request(0x80000000, 0, &status, text, sizeof text), 1);
  EXPECT_EQ(status, 1u);
  RemovePath(path);
}

// Inputs that a careless or hostile file holds: each is refused with one line naming the
// file, never an abort, and a name that hides behind a NUL or is written twice is refused
// rather than taken.
TEST(AnswerFiles, OverflowNulAndDuplicatesAreRefused) {
  // The flag wmi picks the class that loads the text. The NULs are written as JSON escapes, so the
  // C++ strings hold none and the character appears on parsing. 1e400 is beyond the range of a
  // double. Echoed names and tokens are cut to 60 characters: the unclosed key shows its quote and
  // 59 letters. Its column is 1018 because 17 characters come before the 1000 letters and the
  // input ends after them.
  struct Case {
    bool wmi;
    std::string text;
    std::string error;
  } cases[] = {
      {true, R"({"namespaces": 1e400})",
       "a.json: not valid JSON: number overflow parsing '1e400'"},
      {false, R"({"requests": [{"code": 1e400, "index": 0}]})",
       "a.json: not valid JSON: number overflow parsing '1e400'"},
      {true, R"({"namespaces": {"root": {"C": [{"P": "Real\u0000Name"}]}}})",
       "a.json: the text \"Real\\x00Name\" holds a NUL character"},
      {true, R"({"namespaces": {"root": {"C\u0000X": []}}})",
       "a.json: the name \"C\\x00X\" holds a NUL character"},
      {false, R"({"requests": [{"code": 1, "index": 0, "text": "\u0000BIOS"}]})",
       "a.json: the text \"\\x00BIOS\" holds a NUL character"},
      {true, R"({"namespaces": {"root": {"C": [{"P": "a", "P": "b"}]}}})",
       "a.json: the name \"P\" is written twice in one object"},
      {true, R"({"namespaces": {"root": {"C": []}, "root": {"D": []}}})",
       "a.json: the name \"root\" is written twice in one object"},
      {true, R"({"namespaces": {}, "namespaces": {}})",
       "a.json: the name \"namespaces\" is written twice in one object"},
      {false, R"({"requests": [{"code": 1, "index": 0, "index": 1}]})",
       "a.json: the name \"index\" is written twice in one object"},
      // Names copied into a message: control characters escaped, long ones cut.
      {true, "{\"namespaces\": {\"r\\u001b[2J\": 5}}",
       "a.json: namespace \"r\\x1B[2J\": must be an object of classes, not a number"},
      {true, "{\"namespaces\": {\"" + std::string(100, 'n') + "\": 5}}",
       "a.json: namespace \"" + std::string(60, 'n') +
           "...\": must be an object of classes, not a number"},
      // The token a syntax error echoes is cut as names are.
      {true, "{\"namespaces\": {\"" + std::string(1000, 'k'),
       "a.json: not valid JSON: parse error at line 1, column 1018: syntax error while parsing "
       "object key - invalid string: missing closing quote; last read: '\"" +
           std::string(59, 'k') + "...'; expected string literal"},
      {false, "{\"requests\": 1" + std::string(1000, '2') + "e999}",
       "a.json: not valid JSON: number overflow parsing '1" + std::string(59, '2') + "...'"},
  };
  for (const Case& c : cases) {
    std::string error;
    if (c.wmi) {
      WmiAnswers wmi;
      EXPECT_FALSE(wmi.LoadText(c.text, "a.json", &error)) << c.text;
    } else {
      BiosExtAnswers ext;
      EXPECT_FALSE(ext.LoadText(c.text, "a.json", &error)) << c.text;
    }
    // The whole message is compared, so a control character or an uncut name that slipped into it
    // would show.
    EXPECT_EQ(error, c.error) << c.text;
  }
  // A duplicate in an object of many members, which is looked up by a set, not a walk.
  std::string many = R"({"requests": [{"code": 1, "index": 0)";
  // Leaves the object open with 42 members, code, index and m0 to m39, so that the loop below can
  // add one more and close it.
  for (int i = 0; i < 40; ++i) many += ", \"m" + std::to_string(i) + "\": 1";
  // Repeats an early member, the last one and one that the format knows. The m names are unknown
  // to the format, yet the message is about the duplicate, so that check must come before the one
  // for unknown members.
  for (const char* again : {"m0", "m39", "code"}) {
    BiosExtAnswers ext;
    std::string error;
    EXPECT_FALSE(ext.LoadText(many + ", \"" + again + "\": 2}]}", "a.json", &error));
    EXPECT_EQ(error, "a.json: the name \"" + std::string(again) + "\" is written twice in one object");
  }
  // The same key in two different objects is no duplicate.
  WmiAnswers wmi;
  std::string error;
  // Names seen must be forgotten between objects, since instances of one class usually share their
  // property names.
  EXPECT_TRUE(wmi.LoadText(R"({"namespaces": {"root": {"C": [{"P": "a"}, {"P": "b"}]}}})",
                           "a.json", &error))
      << error;
}

}  // namespace
