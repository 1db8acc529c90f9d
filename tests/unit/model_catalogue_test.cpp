// The machine model lookup: the line reader, the catalogue lines, the built-in table, and
// the whole lookup over the two files on drive C: (the real one under Wine, a mapped
// folder elsewhere).
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "storage/model_catalogue.h"
#include "tests/support/drive_c.h"

namespace {

// Bytes handed out in pieces of a given size; a read after failAfter bytes fails.
class TextSource : public ByteSource {
 public:
  explicit TextSource(std::string text, size_t piece = 4096, size_t failAfter = SIZE_MAX)
      : text_(std::move(text)), piece_(piece), failAfter_(failAfter) {}
  bool Read(char* buffer, size_t capacity, size_t* got) override {
    if (at_ >= failAfter_) return false;
    size_t n = std::min({capacity, piece_, text_.size() - at_});
    text_.copy(buffer, n, at_);
    at_ += n;
    *got = n;
    return true;
  }

 private:
  std::string text_;
  size_t piece_;
  size_t failAfter_;
  size_t at_ = 0;
};

std::vector<std::string> Lines(const std::string& text, size_t piece,
                               LineReader::Result* last = nullptr) {
  TextSource source(text, piece);
  LineReader reader(source);
  std::vector<std::string> lines;
  std::string line;
  LineReader::Result r;
  while ((r = reader.Next(&line)) == LineReader::kLine) lines.push_back(line);
  if (last) *last = r;
  return lines;
}

const std::string kKanji = "\x8A\xBF";  // one double-byte character

TEST(ModelLines, EndsCutsAndDoubleByteCharacters) {
  struct Case {
    const char* what;
    std::string text;
    std::vector<std::string> lines;
  };
  const std::string a1023(1023, 'a');
  const std::string a1022(1022, 'a');
  const Case cases[] = {
      {"line feeds", "one\ntwo\n", {"one", "two"}},
      {"a last line without its end", "one\ntwo", {"one", "two"}},
      {"empty lines count", "\n\nx", {"", "", "x"}},
      {"nothing at all", "", {}},
      {"CR LF", "one\r\ntwo\r\n", {"one", "two"}},
      {"a lone CR keeps the next line's first byte", "one\rtwo\rthree", {"one", "two", "three"}},
      {"CR CR", "a\r\rb", {"a", "", "b"}},
      {"CR at the end", "a\r", {"a"}},
      {"longer than 1023 bytes", a1023 + "bc\n", {a1023, "bc"}},
      {"exactly 1023 bytes", a1023 + "\nz", {a1023, "z"}},
      {"a character across the cut begins the next line", a1022 + kKanji + "x",
       {a1022, kKanji + "x"}},
      {"a character ending at the cut stays", std::string(1021, 'a') + kKanji + "x",
       {std::string(1021, 'a') + kKanji, "x"}},
      {"a trail byte like a backslash or a letter", "\x95\x5C\x82\x60\n",
       {"\x95\x5C\x82\x60"}},
      {"a lead byte before a line feed stands alone", "a\x8A\nb", {"a\x8A", "b"}},
      {"a lead byte at the end", "a\x8A", {"a\x8A"}},
  };
  for (const Case& c : cases) {
    for (size_t piece : {size_t{1}, size_t{2}, size_t{7}, size_t{4096}}) {
      LineReader::Result last;
      EXPECT_EQ(Lines(c.text, piece, &last), c.lines) << c.what << ", pieces of " << piece;
      EXPECT_EQ(last, LineReader::kEnd) << c.what;
    }
  }
  TextSource failing("one\ntwo\nthree", 4, 4);
  LineReader reader(failing);
  std::string line;
  EXPECT_EQ(reader.Next(&line), LineReader::kLine);
  EXPECT_EQ(line, "one");
  EXPECT_EQ(reader.Next(&line), LineReader::kFailed);
}

TEST(ModelLines, CatalogueFieldsSplitBeforeTheyAreTrimmed) {
  struct Case {
    const char* what;
    std::string line;
    bool match;
    ModelRecord record;
  };
  const Case cases[] = {
      {"three fields", "K1\tName\tN-1", true, {"Name", "N-1", ""}},
      {"four fields", "K1\tName\tN-1\tNote", true, {"Name", "N-1", "Note"}},
      {"five fields: the remark keeps its tab", "K1\tName\tN-1\tr1\tr2", true,
       {"Name", "N-1", "r1\tr2"}},
      {"blanks around fields", "K1\t  Name  \t N-1 \t  Note  ", true, {"Name", "N-1", "Note"}},
      {"an empty product name stays empty", "K1\t\tN-1", true, {"", "N-1", ""}},
      {"an empty model number stays empty", "K1\tName\t\tNote", true, {"Name", "", "Note"}},
      {"two fields", "K1\tName", false, {}},
      {"two fields and a tab", "K1\tName\t", false, {}},
      {"two fields, blanks after", "K1\tName\t \t ", false, {}},
      {"no tab", "K1 Name N-1", false, {}},
      {"a trailing blank on the key", "K1 \tName\tN-1", false, {}},
      {"a leading blank on the key", " K1\tName\tN-1", false, {}},
      {"another key", "K2\tName\tN-1", false, {}},
      {"a key that starts with the search key", "K12\tName\tN-1", false, {}},
      {"key case", "k1\tName\tN-1", false, {}},
      {"double-byte texts", "K1\t" + kKanji + " \t\x95\x5C", true, {kKanji, "\x95\x5C", ""}},
  };
  for (const Case& c : cases) {
    ModelRecord r;
    EXPECT_EQ(MatchCatalogueLine(c.line, "K1", &r), c.match) << c.what;
    if (!c.match) continue;
    EXPECT_EQ(r.productName, c.record.productName) << c.what;
    EXPECT_EQ(r.modelNumber, c.record.modelNumber) << c.what;
    EXPECT_EQ(r.remark, c.record.remark) << c.what;
  }
}

TEST(ModelTable, RowsHaveTheirFormsAndTheEarlierOfTwoRowsWins) {
  EXPECT_EQ(BuiltInModelCount(), 179);
  ModelRecord r;
  ASSERT_TRUE(FindBuiltInModel("KV7A24", &r));
  EXPECT_EQ(r.productName, "\x83\x50\x83\x58\x83\x67\x83\x8C\x83\x8B KV-7");  // ケストレル
  EXPECT_EQ(r.modelNumber, "KV7-2410JP/KV7-2411JP");
  EXPECT_EQ(r.remark, "");
  // The four keys of two rows each answer their first row.
  const std::map<std::string, std::string> twice = {{"KV3D23", "KV3-23030JP/KV3-23031"},
                                                    {"FN7F24", "FN7-24170JP"},
                                                    {"VN1D20-S", "VN1-20210JP/VN1-20211"},
                                                    {"AB2A20", "AB2-20120JP/AB2-20121"}};
  for (const auto& t : twice) {
    ASSERT_TRUE(FindBuiltInModel(t.first, &r)) << t.first;
    EXPECT_EQ(r.modelNumber, t.second) << t.first;
  }
  EXPECT_FALSE(FindBuiltInModel("EOF", &r));
  EXPECT_FALSE(FindBuiltInModel("kv7a24", &r));
  EXPECT_FALSE(FindBuiltInModel("", &r));
}

TEST(ModelTable, ACatalogueReadThatFailsFallsBackToTheTable) {
  char product[128], number[128], remark[128];
  // The read fails before the key's line: the built-in row answers.
  TextSource failing("OTHER\ta\tb\nKV7A24\tfrom\tfile\n", 5, 10);
  EXPECT_EQ(FindMachineModel(&failing, "KV7A24", product, number, remark), 1);
  EXPECT_STREQ(number, "KV7-2410JP/KV7-2411JP");
  // A catalogue read to its end without the key: not found, the table is not asked.
  TextSource whole("OTHER\ta\tb\n");
  EXPECT_EQ(FindMachineModel(&whole, "KV7A24", product, number, remark), 0);
  // No catalogue at all: the table.
  EXPECT_EQ(FindMachineModel(nullptr, "KV3D23", product, number, remark), 1);
  EXPECT_STREQ(number, "KV3-23030JP/KV3-23031");
}

// The whole lookup through the files on drive C:.
class ModelLookup : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(folder_.ok()) << "c:\\qjuty exists, not made by a test"; }
  struct Answer {
    int found;
    std::string key, product, number, remark;
  };
  Answer Lookup() {
    char key[128], product[128], number[128], remark[128];
    memset(key, 'x', sizeof key);
    memset(product, 'x', sizeof product);
    memset(number, 'x', sizeof number);
    memset(remark, 'x', sizeof remark);
    Answer a;
    a.found = LookupMachineModel(key, product, number, remark);
    a.key = key;
    a.product = product;
    a.number = number;
    a.remark = remark;
    return a;
  }
  DriveCFolder folder_{"qjuty"};
};

TEST_F(ModelLookup, KeyFileThenCatalogueOrTheBuiltInTable) {
  // No key file: nothing, with empty outputs.
  Answer a = Lookup();
  EXPECT_EQ(a.found, 0);
  EXPECT_EQ(a.key + a.product + a.number + a.remark, "");

  // An empty key file: nothing.
  folder_.Write("model.rdx", "");
  EXPECT_EQ(Lookup().found, 0);

  // The key with blanks round it, no catalogue: the built-in table.
  folder_.Write("model.rdx", "  KV7A24 \r\nsecond line\r\n");
  a = Lookup();
  EXPECT_EQ(a.found, 1);
  EXPECT_EQ(a.key, "  KV7A24 ");
  EXPECT_EQ(a.number, "KV7-2410JP/KV7-2411JP");
  EXPECT_EQ(a.remark, "");

  // An empty catalogue: not found, and the table is not asked.
  folder_.Write("hdid.dat", "");
  a = Lookup();
  EXPECT_EQ(a.found, 0);
  EXPECT_EQ(a.key, "  KV7A24 ");
  EXPECT_EQ(a.product + a.number, "");

  // The first line with three fields wins; lines ended by lone CRs.
  folder_.Write("hdid.dat",
                "KV7A24 \tTrailing\tblank\r"
                "KV7A24\tTwo fields\r"
                "KV7A24\t\tK-77\t  first remark\tmore  \r"
                "KV7A24\tLater\tK-78\n");
  a = Lookup();
  EXPECT_EQ(a.found, 1);
  EXPECT_EQ(a.product, "");
  EXPECT_EQ(a.number, "K-77");
  EXPECT_EQ(a.remark, "first remark\tmore");
}

TEST_F(ModelLookup, LongTextsAreCutWhole) {
  // A key line of 1030 bytes: the key output keeps 127 bytes, the key is its first 127.
  std::string line = std::string(126, 'K') + kKanji + std::string(900, 'z');
  folder_.Write("model.rdx", line + "\n");
  std::string product = std::string(125, 'p') + kKanji + "tail";
  folder_.Write("hdid.dat", std::string(126, 'K') + "\t" + product + "\t" + std::string(200, 'n'));
  Answer a = Lookup();
  EXPECT_EQ(a.key, std::string(126, 'K'));
  EXPECT_EQ(a.found, 1) << "the search key is the cut output";
  EXPECT_EQ(a.product, std::string(125, 'p') + kKanji);
  EXPECT_EQ(a.number, std::string(127, 'n'));
}

}  // namespace
