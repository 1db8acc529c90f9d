// System metrics: only the remote-session metric is known here.
//
// SM_REMOTESESSION is non-zero when the process runs in a remote login session: one of the
// environment variables SSH_CONNECTION, SSH_CLIENT or SSH_TTY is set (a login over SSH).
// Every other metric answers 0.
#pragma once
#include "tav/win/types.h"

#define SM_REMOTESESSION 0x1000

int GetSystemMetrics(int index);
