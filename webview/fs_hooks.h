// The engine's file system, replaced by five hooks that serve the page from
// the program's PackStore and hand every other handle to the operating system.
//
// The engine opens "file:\\index.html" (any letter case, anything before or
// after it); fsOpen answers the store handle of the member "index.html" and
// the engine reads it through fsSize, fsSeek, fsRead and fsClose. Nothing
// else can be opened through the engine's file system.
//
// Store handles are 32-bit (store identifier 0xFFFF in the high half, member
// index in the low half). On x86-64 fsOpen hands them out sign-extended and
// the other hooks look only at the low 32 bits, so every handle, the
// operating system's all-ones invalid handle included, is classified exactly
// as in the 32-bit program. Results are 32-bit values, sign-extended.
#pragma once

#include <cstddef>
#include <cstdint>

#include "webview/engine_api.h"
#include "webview/fs_hook_table.h"

class PackStore;

// The program's table of the adapters registered with wkeSetFileSystem is an
// FsHookTable: all null until the hooks are registered; the adapters are
// never released.

using FsRoutine1 = intptr_t(ENGINE_CALLBACK*)(intptr_t);
using FsRoutine3 = intptr_t(ENGINE_CALLBACK*)(intptr_t, intptr_t, intptr_t);

// The store the hooks serve the page from, and the table registration fills.
// Until they are given (or after null is given) fsOpen opens nothing, the
// other hooks treat every handle as the operating system's, and registration
// fails. Neither is owned here.
void connectFileSystemHooks(PackStore* store, FsHookTable* table);

// Makes the five adapters into the connected table (1, 1, 1, 3 and 3 argument
// words) and calls wkeSetFileSystem with them, once per process: while the
// table holds hooks, a further call does nothing. If any adapter cannot be
// made, those already made are released and nothing is registered. True
// when the hooks are registered (now or before).
bool registerFileSystemHooks(FsRoutine1 open, FsRoutine1 close, FsRoutine1 size, FsRoutine3 read, FsRoutine3 seek);

// path: address of a zero-ended byte string. The page's store handle, or 0.
intptr_t ENGINE_CALLBACK fsOpen(intptr_t path);
// Always 0 (the engine ignores it).
intptr_t ENGINE_CALLBACK fsClose(intptr_t handle);
// Size in bytes; for an operating-system handle what GetFileSize reports.
intptr_t ENGINE_CALLBACK fsSize(intptr_t handle);
// Bytes actually copied to `buffer`: never past the member's end, 0 for a
// store handle that names no member.
intptr_t ENGINE_CALLBACK fsRead(intptr_t handle, intptr_t buffer, intptr_t count);
// New position, or -1. origin: 0 start, 1 current, 2 end.
intptr_t ENGINE_CALLBACK fsSeek(intptr_t handle, intptr_t offset, intptr_t origin);
