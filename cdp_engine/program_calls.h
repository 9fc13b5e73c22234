// Calls from the engine into the program: its routines (event callbacks and
// file-system hooks) with words as arguments, and the string handles it is
// handed. GUI thread only.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "webview/fs_hook_table.h"

namespace cdp {

struct View;

// The program's file-system hooks, as wkeSetFileSystem gave them.
using FileSystem = FsHookTable;

// Calls `routine` with up to seven words; 0 for a null routine.
intptr_t callRoutine(void* routine, std::initializer_list<intptr_t> words);
// Calls the routine registered on `view` with `registration` as
// (view, parameter, words...); 0 when none is registered.
intptr_t fireEvent(View& view, const std::string& registration, std::initializer_list<intptr_t> words);

// Reads the file `path` (the program's own name for it) the way an engine
// reads through its host's file system: open, size, seek to the start, read
// in pieces, close. False when the open hook finds nothing.
bool readThroughHooks(const FileSystem& hooks, const std::string& path, std::vector<uint8_t>& bytes);

// A string handle for the program (wkeGetStringW resolves it). The last few
// stay good, so a handle lasts the whole callback it is passed to.
intptr_t makeString(const std::wstring& text);
// The text of a handle; "" for one that is unknown or too old.
const wchar_t* stringText(intptr_t handle);

}  // namespace cdp
