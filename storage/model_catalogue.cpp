/*
 * Finds the texts of a machine model by a key that is itself read from a file. LookupMachineModel
 * takes the key from the first line of the key file, and FindMachineModel then pulls lines through
 * a LineReader until MatchCatalogueLine accepts one. The built-in table is asked only when the
 * catalogue cannot be opened or a read fails; a catalogue read to its end without a match settles
 * the answer as 0. Texts reach the caller's buffers through Put, which limits their length.
 */
#include "storage/model_catalogue.h"

#include <cstring>
#include <utility>

#include "fileinfo/file_access.h"
#include "items/text_cut.h"
#include "resources/cp932_text.h"
#include "textutil/ansi_text.h"

extern const Cp932Text kModelTable[];
extern const int kModelTable_count;

const char kModelKeyFile[] = "c:\\qjuty\\model.rdx";
const char kModelCatalogueFile[] = "c:\\qjuty\\hdid.dat";

namespace {

constexpr size_t kOutputCapacity = 128;

bool IsLead(char c) { return IsDBCSLeadByte(static_cast<BYTE>(c)) != 0; }

// Writes up to 127 bytes and the closing zero, so out must have room for 128.
void Put(char* out, const std::string& text) {
  const std::string cut = CutBeforeCharacter(text, kOutputCapacity - 1);
  memcpy(out, cut.data(), cut.size());
  out[cut.size()] = 0;
}

// A file opened for reading through the system's file calls.
class FileSource : public ByteSource {
 public:
  explicit FileSource(const char* path) : file_(OpenForReading(path)) {}
  ~FileSource() override {
    if (opened()) CloseHandle(file_);
  }
  bool opened() const { return file_ != INVALID_HANDLE_VALUE; }
  bool Read(char* buffer, size_t capacity, size_t* got) override {
    DWORD read = 0;
    const DWORD ask = capacity > 0x10000 ? 0x10000 : static_cast<DWORD>(capacity);
    // ReadFile succeeds with zero bytes at the end of the file, which is how the end reaches the
    // caller as *got 0.
    if (!ReadFile(file_, buffer, ask, &read, nullptr)) {
      *got = 0;
      return false;
    }
    *got = read;
    return true;
  }

 private:
  HANDLE file_;
};

// Splits a built-in row "key\tproduct\tnumber" into its columns.
void SplitRow(const Cp932Text& row, std::string* key, std::string* product,
              std::string* number) {
  const std::string text(row.text, static_cast<size_t>(row.length));
  const size_t first = text.find('\t');
  // With a single tab second stays npos, so the product runs to the end of the row and the number
  // is empty.
  const size_t second = first == std::string::npos ? first : text.find('\t', first + 1);
  *key = text.substr(0, first);
  *product = first == std::string::npos ? "" : text.substr(first + 1, second - first - 1);
  *number = second == std::string::npos ? "" : text.substr(second + 1);
}

// White space off both ends, byte by byte: a blank after a lead byte at the end goes too.
std::string TrimWhiteSpace(const std::string& text) {
  size_t from = 0;
  size_t to = text.size();
  while (from < to && textutil::IsBlank(static_cast<unsigned char>(text[from]))) ++from;
  while (to > from && textutil::IsBlank(static_cast<unsigned char>(text[to - 1]))) --to;
  return text.substr(from, to - from);
}

}  // namespace

// Refills only when the wanted byte lies beyond the buffered ones. As ahead is at most 1, no more
// than one untaken byte has to move to the front, which leaves room for the next read.
int LineReader::Peek(size_t ahead) {
  if (at_ + ahead >= size_ && !end_ && !failed_) {
    // Keep what is not taken yet at the front and read more after it.
    memmove(buffer_, buffer_ + at_, size_ - at_);
    size_ -= at_;
    at_ = 0;
    // Loops because a source may deliver a single byte at a time, while two can be needed.
    while (size_ <= ahead && !end_ && !failed_) {
      size_t got = 0;
      if (!source_.Read(buffer_ + size_, sizeof buffer_ - size_, &got)) {
        failed_ = true;
      } else if (got == 0) {
        end_ = true;
      } else {
        // Clamped so that size_ stays within the buffer even if a source reports more than was
        // asked for.
        size_ += got > sizeof buffer_ - size_ ? sizeof buffer_ - size_ : got;
      }
    }
  }
  if (at_ + ahead < size_) return static_cast<unsigned char>(buffer_[at_ + ahead]);
  // Both states last, and they show only for positions past the buffered bytes, so text read
  // before the end is still handed out.
  return failed_ ? -2 : -1;
}

LineReader::Result LineReader::Next(std::string* line) {
  line->clear();
  // Tells an empty line from the end of the text: a last line without a line feed still counts,
  // but nothing follows a final line feed.
  bool any = false;
  for (;;) {
    const int c = Peek(0);
    if (c == -2) return kFailed;
    if (c == -1) return any ? kLine : kEnd;
    any = true;
    if (c == '\n') {
      ++at_;
      return kLine;
    }
    // CR LF is taken as one line end, so it yields no extra empty line; a lone carriage return
    // ends the line as well.
    if (c == '\r') {
      const int after = Peek(1);
      if (after == -2) return kFailed;
      at_ += after == '\n' ? 2 : 1;
      return kLine;
    }
    // The byte is not taken, so it opens the next line. Line ends are tested earlier, so a line of
    // exactly 1023 bytes still swallows its own line end.
    if (line->size() >= kMaxLine) return kLine;
    const char byte = static_cast<char>(c);
    if (IsLead(byte)) {
      const int trail = Peek(1);
      if (trail == -2) return kFailed;
      // A lead byte before a line end or the end of the text is added alone below, so the line end
      // is still seen.
      if (trail >= 0 && trail != '\n' && trail != '\r') {
        // A character that does not fit whole begins the next line.
        if (line->size() + 2 > kMaxLine) return kLine;
        line->push_back(byte);
        line->push_back(static_cast<char>(trail));
        at_ += 2;
        continue;
      }
    }
    line->push_back(byte);
    ++at_;
  }
}

bool MatchCatalogueLine(const std::string& line, const std::string& key, ModelRecord* record) {
  const size_t first = line.find('\t');
  // The whole first field must equal the key: with key "AB", a line starting "ABC" and a tab is
  // refused.
  if (first == std::string::npos || line.compare(0, first, key) != 0) return false;
  // A line needs a model number field after the product name.
  const size_t second = line.find('\t', first + 1);
  if (second == std::string::npos) return false;
  // Then the remark, with any tabs it holds.
  const size_t third = line.find('\t', second + 1);
  // An empty number passes if a remark follows: "K", "Name", "" and "Note" match, while "K",
  // "Name" and "" do not.
  std::string number = TrimWhiteSpace(
      line.substr(second + 1, third == std::string::npos ? third : third - second - 1));
  std::string remark = third == std::string::npos ? std::string()
                                                  : TrimWhiteSpace(line.substr(third + 1));
  // A model number field that is empty at the end of the line does not count (only empty
  // fields further on do).
  if (number.empty() && remark.empty()) return false;
  // The record is written only after every test has passed, so a refused line leaves it as it was.
  record->productName = TrimWhiteSpace(line.substr(first + 1, second - first - 1));
  record->modelNumber = std::move(number);
  record->remark = std::move(remark);
  return true;
}

bool FindBuiltInModel(const std::string& key, ModelRecord* record) {
  std::string rowKey, product, number;
  for (int i = 0; i < kModelTable_count; ++i) {
    SplitRow(kModelTable[i], &rowKey, &product, &number);
    // Tested before the key, so the closing row can never be returned as a model, even for the key
    // "EOF".
    if (rowKey == "EOF") return false;
    if (rowKey == key) {
      record->productName = product;
      record->modelNumber = number;
      record->remark.clear();
      return true;
    }
  }
  return false;
}

int BuiltInModelCount() {
  std::string rowKey, product, number;
  for (int i = 0; i < kModelTable_count; ++i) {
    SplitRow(kModelTable[i], &rowKey, &product, &number);
    if (rowKey == "EOF") return i;
  }
  return kModelTable_count;
}

bool ReadModelKey(ByteSource& keyFile, char* modelKey, std::string* key) {
  std::string line;
  // The reader may buffer more than one line, so keyFile should not be read further afterwards. An
  // empty first line still counts and gives an empty key.
  if (LineReader(keyFile).Next(&line) != LineReader::kLine) return false;
  // The search key is made from this cut copy, so bytes beyond the first 127 take no part in the
  // search; modelKey itself keeps its outer blanks.
  Put(modelKey, line);
  *key = TrimWhiteSpace(modelKey);
  return true;
}

int FindMachineModel(ByteSource* catalogue, const std::string& key, char* productName,
                     char* modelNumber, char* remark) {
  ModelRecord record;
  bool found = false;
  bool useTable = !catalogue;
  if (catalogue) {
    LineReader lines(*catalogue);
    std::string line;
    for (;;) {
      const LineReader::Result r = lines.Next(&line);
      if (r == LineReader::kFailed) {
        // Lines before the failed read were already tried without a match, so the table takes over
        // the search.
        useTable = true;
        break;
      }
      if (r == LineReader::kEnd) break;
      if (MatchCatalogueLine(line, key, &record)) {
        found = true;
        break;
      }
    }
  }
  if (!found && useTable) found = FindBuiltInModel(key, &record);
  if (!found) return 0;
  Put(productName, record.productName);
  Put(modelNumber, record.modelNumber);
  Put(remark, record.remark);
  return 1;
}

int LookupMachineModel(char* modelKey, char* productName, char* modelNumber, char* remark) {
  // FindMachineModel leaves its outputs untouched when nothing matches, so they are emptied here
  // first.
  modelKey[0] = productName[0] = modelNumber[0] = remark[0] = 0;
  std::string key;
  {
    // The inner block closes the key file before the catalogue is opened.
    FileSource keyFile(kModelKeyFile);
    if (!keyFile.opened() || !ReadModelKey(keyFile, modelKey, &key)) return 0;
  }
  FileSource catalogue(kModelCatalogueFile);
  return FindMachineModel(catalogue.opened() ? &catalogue : nullptr, key, productName,
                          modelNumber, remark);
}
