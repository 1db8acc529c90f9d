#include "storage/model_catalogue.h"

#include <cstring>

#include "resources/cp932_text.h"

extern const Cp932Text kModelTable[];
extern const int kModelTable_count;

const char kModelKeyFile[] = "c:\\qjuty\\model.rdx";
const char kModelCatalogueFile[] = "c:\\qjuty\\hdid.dat";

namespace {

constexpr size_t kOutputCapacity = 128;

bool IsWhite(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool IsLead(char c) { return IsDBCSLeadByte(static_cast<BYTE>(c)) != 0; }

void Put(char* out, const std::string& text) {
  const std::string cut = CutWhole(text, kOutputCapacity - 1);
  memcpy(out, cut.data(), cut.size());
  out[cut.size()] = 0;
}

// A file opened for reading through the system's file calls.
class FileSource : public ByteSource {
 public:
  explicit FileSource(const char* path)
      : file_(CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                          FILE_ATTRIBUTE_NORMAL, nullptr)) {}
  ~FileSource() override {
    if (opened()) CloseHandle(file_);
  }
  bool opened() const { return file_ != INVALID_HANDLE_VALUE; }
  bool Read(char* buffer, size_t capacity, size_t* got) override {
    DWORD read = 0;
    const DWORD ask = capacity > 0x10000 ? 0x10000 : static_cast<DWORD>(capacity);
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
  const size_t second = first == std::string::npos ? first : text.find('\t', first + 1);
  *key = text.substr(0, first);
  *product = first == std::string::npos ? "" : text.substr(first + 1, second - first - 1);
  *number = second == std::string::npos ? "" : text.substr(second + 1);
}

}  // namespace

std::string TrimWhiteSpace(const std::string& text) {
  // Lead and trail bytes of the code page are never white space, so bytes can be trimmed.
  size_t from = 0;
  size_t to = text.size();
  while (from < to && IsWhite(text[from])) ++from;
  while (to > from && IsWhite(text[to - 1])) --to;
  return text.substr(from, to - from);
}

std::string CutWhole(const std::string& text, size_t limit) {
  size_t at = 0;
  while (at < text.size()) {
    const size_t step = IsLead(text[at]) && at + 1 < text.size() ? 2 : 1;
    if (at + step > limit) break;
    at += step;
  }
  return text.substr(0, at);
}

int LineReader::Peek(size_t ahead) {
  if (at_ + ahead >= size_ && !end_ && !failed_) {
    // Keep what is not taken yet at the front and read more after it.
    memmove(buffer_, buffer_ + at_, size_ - at_);
    size_ -= at_;
    at_ = 0;
    while (size_ <= ahead && !end_ && !failed_) {
      size_t got = 0;
      if (!source_.Read(buffer_ + size_, sizeof buffer_ - size_, &got)) {
        failed_ = true;
      } else if (got == 0) {
        end_ = true;
      } else {
        size_ += got > sizeof buffer_ - size_ ? sizeof buffer_ - size_ : got;
      }
    }
  }
  if (at_ + ahead < size_) return static_cast<unsigned char>(buffer_[at_ + ahead]);
  return failed_ ? -2 : -1;
}

LineReader::Result LineReader::Next(std::string* line) {
  line->clear();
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
    if (c == '\r') {
      const int after = Peek(1);
      if (after == -2) return kFailed;
      at_ += after == '\n' ? 2 : 1;
      return kLine;
    }
    if (line->size() >= kMaxLine) return kLine;
    const char byte = static_cast<char>(c);
    if (IsLead(byte)) {
      const int trail = Peek(1);
      if (trail == -2) return kFailed;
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
  if (first == std::string::npos) return false;
  if (line.compare(0, first, key) != 0 || first != key.size()) return false;
  // Fields after the key: product name, model number, then the remark with any tabs it
  // holds.
  std::string fields[3];
  size_t from = first + 1;
  for (int i = 0; i < 3; ++i) {
    const size_t tab = i < 2 ? line.find('\t', from) : std::string::npos;
    fields[i] = TrimWhiteSpace(line.substr(from, tab == std::string::npos ? tab : tab - from));
    if (tab == std::string::npos) {
      from = line.size() + 1;
      break;
    }
    from = tab + 1;
  }
  // A line needs a model number field; one that is empty at the end of the line does not
  // count (only empty fields further on do).
  const size_t second = line.find('\t', first + 1);
  if (second == std::string::npos) return false;
  if (fields[1].empty() && fields[2].empty()) return false;
  record->productName = fields[0];
  record->modelNumber = fields[1];
  record->remark = fields[2];
  return true;
}

bool FindBuiltInModel(const std::string& key, ModelRecord* record) {
  std::string rowKey, product, number;
  for (int i = 0; i < kModelTable_count; ++i) {
    SplitRow(kModelTable[i], &rowKey, &product, &number);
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
  if (LineReader(keyFile).Next(&line) != LineReader::kLine) return false;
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
  modelKey[0] = productName[0] = modelNumber[0] = remark[0] = 0;
  std::string key;
  {
    FileSource keyFile(kModelKeyFile);
    if (!keyFile.opened() || !ReadModelKey(keyFile, modelKey, &key)) return 0;
  }
  FileSource catalogue(kModelCatalogueFile);
  return FindMachineModel(catalogue.opened() ? &catalogue : nullptr, key, productName,
                          modelNumber, remark);
}
