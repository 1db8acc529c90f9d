// The sources the tree and capture commands serve to the plug-in.
#pragma once
#include <string>

struct InfoOptions {
  // All empty: the live machine.
  std::string smbiosFile;
  std::string wmiFile;
  std::string biosExtFile;
  std::string registryFile;
  std::string machineDir;

  bool AnyFileSource() const {
    return !smbiosFile.empty() || !wmiFile.empty() || !biosExtFile.empty() ||
           !registryFile.empty() || !machineDir.empty();
  }
};
