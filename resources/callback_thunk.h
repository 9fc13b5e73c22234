// CallbackThunk: the adapters through which the engine calls the program.
//
// The engine calls its callbacks with the caller-cleans convention; the
// program's routines (declared ENGINE_CALLBACK) remove their own argument
// words on 32-bit x86. An adapter sits between the two: the engine calls the
// adapter, the adapter calls the routine with the same words in the same
// order and hands its result back unchanged.
//
// - 32-bit x86: 6n + 12 bytes of code for a routine of n argument words
//   (resources/callback_thunk_code.h shows the code).
// - x86-64: engine and program share one convention; the adapter is a
//   12-byte stub that jumps to the routine, whatever n is. Making it a real
//   block of memory (rather than handing the routine's own address to the
//   engine) keeps ownership identical in both builds: every adapter is made
//   here and released by its owner with releaseCallbackThunk.
//
// The code is written into read-write memory which is then switched to
// execute-read, so no adapter is ever writable and executable at once.
#pragma once

#include <cstddef>

// A new adapter for `target`, which takes `wordCount` argument words, or null
// when the memory cannot be had (or the count is negative).
void* CallbackThunk(void* target, int wordCount);

// The adapter's size in bytes for `wordCount` words in this build.
size_t callbackThunkSize(int wordCount);

// Frees an adapter made by CallbackThunk; null is ignored. The engine must
// have let go of it first: a call through a freed adapter crashes.
void releaseCallbackThunk(void* adapter);
