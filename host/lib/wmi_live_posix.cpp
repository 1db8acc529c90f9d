// There is no WMI service outside Windows: every live query answers nothing.
#include "host/lib/answer_files.h"

CInfoItem* QueryLiveWmi(const std::string&, const std::string&) { return nullptr; }
