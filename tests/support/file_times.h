// Setting a file's last-write time in tests, the same on both builds.
#pragma once
#include <cstdint>
#include <string>

// Seconds since 1970-01-01 00:00 UTC; false when the system refused.
bool SetLastWriteSeconds(const std::string& path, int64_t seconds);
