#include "webview/fs_hooks.h"

#include <windows.h>

#include <algorithm>
#include <cstring>

#include "base/ansi_text.h"
#include "resources/callback_thunk.h"
#include "resources/pack_store.h"

namespace {

// What connectFileSystemHooks was given: the hooks read the store and are
// registered into the table. Both null before and after the program's life.
PackStore* servedStore = nullptr;
FsHookTable* hookTable = nullptr;

constexpr char kPageName[] = "file:\\\\index.html";  // file:\\index.html
constexpr char kPageMember[] = "index.html";

// Whether `path` holds the page's name, letter case ignored. The search steps
// over double-byte characters of code page 936 as units, so a trail byte is
// never taken for the start of the name.
bool holdsPageName(const AnsiText& path) {
  const size_t nameLength = sizeof kPageName - 1;
  const AnsiText lowered = lowerAsciiLetters(path);  // kPageName is lower case
  for (size_t at = 0; at + nameLength <= lowered.size(); at += characterLength(lowered, at)) {
    if (lowered.compare(at, nameLength, kPageName) == 0) return true;
  }
  return false;
}

// The member index a handle carries, judged on its low 32 bits; 0 for a
// handle that is not the store's.
int32_t storeIndex(intptr_t handle) {
  if (servedStore == nullptr) return 0;
  return servedStore->indexOfHandle(static_cast<uint32_t>(handle));
}

intptr_t word32(int32_t value) { return static_cast<intptr_t>(value); }

HANDLE systemHandle(intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

}  // namespace

void connectFileSystemHooks(PackStore* store, FsHookTable* table) {
  servedStore = store;
  hookTable = table;
}

bool registerFileSystemHooks(FsRoutine1 open, FsRoutine1 close, FsRoutine1 size, FsRoutine3 read, FsRoutine3 seek) {
  if (hookTable == nullptr) return false;
  FsHookTable& table = *hookTable;
  if (table.open != nullptr) return true;

  struct Hook {
    void* routine;
    int wordCount;
    EngineRoutine adapter;
  };
  Hook hooks[] = {{reinterpret_cast<void*>(open), 1, nullptr},
                  {reinterpret_cast<void*>(close), 1, nullptr},
                  {reinterpret_cast<void*>(size), 1, nullptr},
                  {reinterpret_cast<void*>(read), 3, nullptr},
                  {reinterpret_cast<void*>(seek), 3, nullptr}};
  for (Hook& hook : hooks) {
    hook.adapter = CallbackThunk(hook.routine, hook.wordCount);
    if (hook.adapter == nullptr) {
      // The engine must never see part of a file system.
      for (Hook& made : hooks)
        releaseCallbackThunk(made.adapter);
      return false;
    }
  }
  table = {.open = hooks[0].adapter,
           .close = hooks[1].adapter,
           .size = hooks[2].adapter,
           .read = hooks[3].adapter,
           .seek = hooks[4].adapter};
  wkeSetFileSystem(table.open, table.close, table.size, table.read, table.seek);
  return true;
}

intptr_t ENGINE_CALLBACK fsOpen(intptr_t path) {
  const char* text = reinterpret_cast<const char*>(path);
  AnsiText copy = text != nullptr ? AnsiText(text) : AnsiText();
  if (!holdsPageName(copy) || servedStore == nullptr) return 0;
  return word32(static_cast<int32_t>(servedStore->openMember(kPageMember)));
}

intptr_t ENGINE_CALLBACK fsClose(intptr_t handle) {
  int32_t index = storeIndex(handle);
  if (index != 0)
    servedStore->closeMember(index);
  else
    CloseHandle(systemHandle(handle));
  return 0;
}

intptr_t ENGINE_CALLBACK fsSize(intptr_t handle) {
  int32_t index = storeIndex(handle);
  if (index != 0) return word32(servedStore->memberSize(index));
  return word32(static_cast<int32_t>(GetFileSize(systemHandle(handle), nullptr)));
}

intptr_t ENGINE_CALLBACK fsRead(intptr_t handle, intptr_t buffer, intptr_t count) {
  int32_t index = storeIndex(handle);
  if (index == 0) {
    DWORD done = 0;
    ReadFile(systemHandle(handle), reinterpret_cast<void*>(buffer), static_cast<DWORD>(count), &done, nullptr);
    return word32(static_cast<int32_t>(done));
  }
  // A store read copies only what lies between the position and the
  // member's end and reports what it copied.
  PackStore& store = *servedStore;
  const int32_t wanted = static_cast<int32_t>(count);
  if (!store.isValidIndex(index) || buffer == 0 || wanted <= 0) return 0;
  const int32_t position = store.seekMember(index, 0, 1);
  const int32_t size = store.memberSize(index);
  if (position < 0 || position >= size) return 0;
  ByteArray bytes = store.readMember(index, std::min(wanted, size - position));
  const size_t copied = std::min(bytes.size(), static_cast<size_t>(wanted));
  if (copied > 0) std::memcpy(reinterpret_cast<void*>(buffer), bytes.data(), copied);
  return word32(static_cast<int32_t>(copied));
}

intptr_t ENGINE_CALLBACK fsSeek(intptr_t handle, intptr_t offset, intptr_t origin) {
  int32_t index = storeIndex(handle);
  if (index != 0)
    return word32(servedStore->seekMember(index, static_cast<int32_t>(offset), static_cast<int32_t>(origin)));
  return word32(_llseek(static_cast<HFILE>(handle), static_cast<LONG>(offset), static_cast<int>(origin)));
}
