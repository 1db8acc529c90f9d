// A buffered byte-stream archive with a storing and a loading mode, over a byte sink.
#pragma once
#include <cstddef>
#include <cstdint>
#include <exception>
#include <vector>

// Raised by the archive when its sink refuses bytes.
class CFileException : public std::exception {
 public:
  const char* what() const noexcept override { return "file write failed"; }
};

// Where an archive's bytes go. Write answers false when the bytes could not be written.
class IByteSink {
 public:
  virtual ~IByteSink() = default;
  virtual bool Write(const void* data, size_t size) = 0;
};

// A sink that keeps the bytes in memory.
class CMemorySink : public IByteSink {
 public:
  bool Write(const void* data, size_t size) override;
  const std::vector<uint8_t>& bytes() const { return bytes_; }

 private:
  std::vector<uint8_t> bytes_;
};

class CArchive {
 public:
  enum Mode { store, load };

  // bufferSize 0 writes every piece straight through to the sink.
  CArchive(IByteSink& sink, Mode mode, size_t bufferSize = 4096);
  // Writes what is still buffered; a failure here is dropped, as nobody can catch it.
  ~CArchive();
  CArchive(const CArchive&) = delete;
  CArchive& operator=(const CArchive&) = delete;

  bool IsStoring() const { return mode_ == store; }
  bool IsLoading() const { return mode_ == load; }

  // Both raise CFileException when the sink refuses bytes; the buffered bytes are dropped.
  void Write(const void* data, size_t size);
  void Flush();

  void WriteByte(uint8_t v) { Write(&v, 1); }
  void WriteWord(uint16_t v);
  void WriteDword(uint32_t v);
  // The counted-text length prefix: 1, 3 or 7 bytes.
  void WriteCount(size_t length);

 private:
  IByteSink& sink_;
  Mode mode_;
  std::vector<uint8_t> buffer_;
  size_t used_ = 0;
};
