/*
 * Builds callback adapters in memory of their own. The build's code writer fills read-write pages,
 * which are then made execute-read, and the instruction cache is flushed before the address is
 * handed out. releaseCallbackThunk frees the whole allocation.
 */
#include "resources/callback_thunk.h"

#include <windows.h>

#include "resources/callback_thunk_code.h"

size_t callbackThunkSize(int wordCount) {
#if defined(__i386__)
  return callbackThunkSize32(wordCount);
#else
  (void)wordCount;
  return FORWARDING_STUB_SIZE_64;
#endif
}

void* CallbackThunk(void* target, int wordCount) {
  if (wordCount < 0) return nullptr;
  // On 32-bit x86, two words give 6 × 2 + 12 = 24 bytes, and VirtualAlloc rounds this up to a
  // whole page.
  const size_t size = callbackThunkSize(wordCount);
  auto* code = static_cast<unsigned char*>(VirtualAlloc(nullptr, size, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
  if (code == nullptr) return nullptr;
#if defined(__i386__)
  writeCallbackThunk32(code, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(target)), wordCount);
#else
  writeForwardingStub64(code, static_cast<uint64_t>(reinterpret_cast<uintptr_t>(target)));
#endif
  DWORD previous = 0;
  if (!VirtualProtect(code, size, PAGE_EXECUTE_READ, &previous)) {
    VirtualFree(code, 0, MEM_RELEASE);
    return nullptr;
  }
  FlushInstructionCache(GetCurrentProcess(), code, size);
  return code;
}

void releaseCallbackThunk(void* adapter) {
  if (adapter != nullptr) VirtualFree(adapter, 0, MEM_RELEASE);
}
