// The machine model: its key from c:\qjuty\model.rdx, looked up in the catalogue
// c:\qjuty\hdid.dat or, without a usable catalogue, in the built-in model table.
#pragma once
#include <cstddef>
#include <string>

#include "tav/platform.h"

// Fills the four caller buffers (128 bytes each at least) with the model key as read, the
// product name, the model number and the remark, each cut to 127 bytes without dividing
// a double-byte character. Answers 1 when the key was found, else 0 (the outputs that were
// not found stay empty).
int LookupMachineModel(char* modelKey, char* productName, char* modelNumber, char* remark);

// The file names, as the system takes them.
extern const char kModelKeyFile[];
extern const char kModelCatalogueFile[];

// Bytes read from somewhere, a piece at a time.
class ByteSource {
 public:
  ByteSource() = default;
  virtual ~ByteSource() = default;
  ByteSource(const ByteSource&) = delete;
  ByteSource& operator=(const ByteSource&) = delete;
  // Up to capacity bytes into buffer; *got 0 at the end. false when the read failed.
  virtual bool Read(char* buffer, size_t capacity, size_t* got) = 0;
};

// Lines of a text file in the system code page. A line ends at a line feed, or at a
// carriage return together with a line feed right after it; neither belongs to the line.
// A line holds at most kMaxLine bytes; the rest of a longer one is the next line, and a
// double-byte character that would not fit whole begins the next line.
class LineReader {
 public:
  static constexpr size_t kMaxLine = 1023;
  enum Result { kLine, kEnd, kFailed };

  explicit LineReader(ByteSource& source) : source_(source) {}
  // The next line; kEnd when the text ends before any byte of a line, kFailed when a read
  // failed.
  Result Next(std::string* line);

 private:
  // The byte ahead bytes after the read position (-1 at the end, -2 on a failed read),
  // without taking it; ahead is 0 or 1.
  int Peek(size_t ahead);

  ByteSource& source_;
  char buffer_[4096];
  size_t at_ = 0;
  size_t size_ = 0;
  bool end_ = false;
  bool failed_ = false;
};

// One model's texts.
struct ModelRecord {
  std::string productName;
  std::string modelNumber;
  std::string remark;
};

// A catalogue line: the model key (as written, not trimmed), the product name, the model
// number and the optional remark, separated by tabs; a remark may hold further tabs.
// Every field is trimmed of white space. true with the record when the key equals key and
// the line holds at least three fields; empty fields at the end do not count.
bool MatchCatalogueLine(const std::string& line, const std::string& key, ModelRecord* record);

// The built-in table's row of the key (the first of two with the same key), or false.
bool FindBuiltInModel(const std::string& key, ModelRecord* record);

// Number of rows of the built-in table before its closing row.
int BuiltInModelCount();

// The steps of the lookup over byte sources. ReadModelKey: the first line of the key file
// into modelKey (cut to 127 bytes) and the search key, that output trimmed; false when the
// file is empty or cannot be read. FindMachineModel: the first matching line of the
// catalogue (null: it cannot be opened; a failed read also falls back) or the built-in
// row; answers 1 with the outputs set, else 0.
bool ReadModelKey(ByteSource& keyFile, char* modelKey, std::string* key);
int FindMachineModel(ByteSource* catalogue, const std::string& key, char* productName,
                     char* modelNumber, char* remark);
