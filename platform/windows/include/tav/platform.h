// The platform seam, Windows side: the real Win32 API.
#pragma once
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

// Calling convention of every export and every host entry point.
#define TAV_CDECL __cdecl
// The convention of member functions, for code that calls a slot of a table of virtual
// operations through a plain function pointer (the object's address as first argument).
#define TAV_THISCALL __thiscall
// Exports are named by frame/tavilon.def; the attribute only keeps them visible.
#define TAV_EXPORT __declspec(dllexport)
