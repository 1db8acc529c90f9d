// The process environment, looked up as Windows looks up its own.
#pragma once
#include <string>

// Finds an ANSI name without regard to ASCII case; value in the ANSI code page, hostName
// the name as the process's environment spells it. Either may be null.
bool LookupEnvironment(const std::string& name, std::string* value, std::string* hostName);
