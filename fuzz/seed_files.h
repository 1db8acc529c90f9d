// Writing the seed files of the fuzz targets. Every write is checked: a seed program that
// cannot write a file says so and fails, so a seed folder never comes out short unnoticed.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

class SeedFolder {
 public:
  // program names the writer in its messages; folder is where the files go.
  SeedFolder(const char* program, std::string folder)
      : program_(program), folder_(std::move(folder)) {}

  // Writes folder/name; a failure is reported on stderr and remembered.
  void Write(const std::string& name, const std::string& bytes) {
    Write(name, bytes.data(), bytes.size());
  }
  void Write(const std::string& name, const std::vector<uint8_t>& bytes) {
    Write(name, bytes.data(), bytes.size());
  }

  // What main answers: 0 when every file was written, 1 otherwise.
  int status() const { return failed_ ? 1 : 0; }

 private:
  void Write(const std::string& name, const void* data, size_t size) {
    const std::string path = folder_ + "/" + name;
    FILE* f = fopen(path.c_str(), "wb");
    bool ok = f != nullptr;
    if (f) {
      ok = fwrite(data, 1, size, f) == size;
      ok = fclose(f) == 0 && ok;
    }
    if (!ok) {
      fprintf(stderr, "%s: cannot write %s\n", program_, path.c_str());
      failed_ = true;
    }
  }

  const char* program_;
  std::string folder_;
  bool failed_ = false;
};
