/*
 * Works on the real C: drive, where ok_ records ownership: the destructor removes the folder only
 * if this object made it.
 */
#include <filesystem>

#include "tests/support/drive_c.h"
#include "tests/support/test_files.h"

DriveCFolder::DriveCFolder(const std::string& name) : name_(name), root_("C:\\") {
  // The leftover goes first; otherwise the existence check below would refuse the name.
  if (FileExists(HostPath(kDriveCMarker))) RemovePath(root_ + name_);
  ok_ = !FileExists(root_ + name_);
  if (!ok_) return;
  std::filesystem::create_directories(root_ + name_);
  Write(kDriveCMarker, "");
}

DriveCFolder::~DriveCFolder() {
  if (ok_) RemovePath(root_ + name_);
}

std::string DriveCFolder::HostPath(const std::string& file) const {
  return root_ + name_ + "\\" + file;
}

void DriveCFolder::Write(const std::string& file, const std::string& bytes) {
  WriteFileBytes(HostPath(file), bytes);
}

void DriveCFolder::Remove(const std::string& file) { RemovePath(HostPath(file)); }
