// Seeding the system registry through the API, importing files with regedit.
#include "tests/support/registry_seed.h"

bool RegistrySeed::Write(std::string* error) {
  for (const Entry& e : entries_) {
    HKEY h = nullptr;
    std::string path;
    const HKEY root = SeedRoot(e.key, &path);
    // Opens the key when it exists and creates it with its parents otherwise, so several values of
    // one key can follow each other.
    LSTATUS rc = RegCreateKeyExA(root, path.c_str(), 0, nullptr, 0,
                                 KEY_ALL_ACCESS, nullptr, &h, nullptr);
    if (rc != ERROR_SUCCESS) {
      *error = "RegCreateKeyExA " + e.key + ": error " + std::to_string(rc);
      return false;
    }
    if (e.isValue) {
      // A null name addresses the key's default value. For an entry without a value, rc keeps the
      // success of the key's creation.
      rc = RegSetValueExA(h, e.name.empty() ? nullptr : e.name.c_str(), 0, e.type,
                          reinterpret_cast<const BYTE*>(e.bytes.data()),
                          static_cast<DWORD>(e.bytes.size()));
    }
    RegCloseKey(h);
    if (rc != ERROR_SUCCESS) {
      *error = "RegSetValueExA " + e.key + " " + e.name + ": error " + std::to_string(rc);
      return false;
    }
  }
  return true;
}

// Nothing is held here besides the registry keys, which the destructor deletes itself.
void RegistrySeed::Unwrite() {}

bool ImportRegFile(const std::string& path, std::string* error) {
  // The quotes keep a path with blanks together as one argument.
  std::string command = "regedit.exe /s \"" + path + "\"";
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process = {};
  if (!CreateProcessA(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &startup, &process)) {
    *error = "cannot start regedit (error " + std::to_string(GetLastError()) + ")";
    return false;
  }
  // Waits a minute at most. A process still running then answers STILL_ACTIVE (259) as its exit
  // code, which is not zero and so counts as a failure.
  WaitForSingleObject(process.hProcess, 60000);
  DWORD code = 1;
  GetExitCodeProcess(process.hProcess, &code);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  if (code != 0) {
    *error = "regedit /s " + path + " exited with " + std::to_string(code);
    return false;
  }
  return true;
}
