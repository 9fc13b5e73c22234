// How the program and the engine call each other: exported by name, and on
// 32-bit x86 with the caller-cleans convention in both directions.
#pragma once

#if defined(__i386__)
#define CDP_API __cdecl
#else
#define CDP_API
#endif
#define CDP_EXPORT extern "C" __declspec(dllexport)
