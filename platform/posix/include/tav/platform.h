// The platform seam, POSIX side: our own implementation of exactly the Win32 calls the
// library makes, with their Win32 meaning (error codes, buffer limits, code page 932).
#pragma once
#include "tav/win/types.h"
#include "tav/win/error.h"
#include "tav/win/debug.h"
#include "tav/win/module.h"
#include "tav/win/environment.h"
#include "tav/win/nls.h"
#include "tav/win/registry.h"
#include "tav/win/handle.h"
#include "tav/win/file.h"
#include "tav/win/folders.h"
#include "tav/win/version.h"
#include "tav/win/disk.h"
#include "tav/win/gdi.h"
#include "tav/win/message_queue.h"
#include "tav/win/file_version.h"
#include "tav/win/locale.h"
#include "tav/win/find.h"
#include "tav/win/security.h"
#include "tav/win/metrics.h"
#include "tav/win/message.h"
#include "tav/win/profile.h"
#include "tav/win/timing.h"

#define TAV_CDECL
// The convention of member functions: the ordinary one, the object's address first.
#define TAV_THISCALL
#define TAV_EXPORT __attribute__((visibility("default")))
