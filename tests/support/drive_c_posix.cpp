/*
 * Builds the folder inside a fresh temporary directory and maps drive C: to that directory for the
 * object's life.
 */
#include <filesystem>

#include "tests/support/drive_c.h"
#include "tests/support/test_files.h"

DriveCFolder::DriveCFolder(const std::string& name) : name_(name), root_(MakeTempDir("drive-c")) {
  madeRoot_ = true;
  drive_ = std::make_unique<ScopedDriveLetter>('C', root_);
  std::filesystem::create_directories(root_ + "/" + name_);
  ok_ = true;
}

DriveCFolder::~DriveCFolder() {
  // The drive mapping ends before its directory is removed, so C: never names a missing folder.
  drive_.reset();
  if (madeRoot_) RemovePath(root_);
}

std::string DriveCFolder::HostPath(const std::string& file) const {
  return root_ + "/" + name_ + "/" + file;
}

void DriveCFolder::Write(const std::string& file, const std::string& bytes) {
  WriteFileBytes(HostPath(file), bytes);
}

void DriveCFolder::Remove(const std::string& file) { RemovePath(HostPath(file)); }
