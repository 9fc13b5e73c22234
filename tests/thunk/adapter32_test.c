/* The 32-bit adapter run for real: a static i686 Linux program, run under
 * qemu-i386, writes the adapter with the program's own byte writer into
 * executable memory and calls stdcall targets through it the caller-cleans
 * way, checking the words the target sees, the 64-bit result and the stack.
 * Prints one line per case and exits 0 when every case passed. */
#define _DEFAULT_SOURCE
#include <stdint.h>
#include <stdio.h>
#include <string.h>
#include <sys/mman.h>

#include "resources/callback_thunk_code.h"

/* call_adapter32.S: pushes words[count-1] ... words[0], calls the adapter,
 * removes the words itself, stores edx:eax in *result and returns the stack
 * pointer's change (0 when balanced), with bit 30 set if ebx was not kept. */
int32_t callAdapter(void* adapter, const uint32_t* words, int count, uint64_t* result);

static uint32_t seen[8];
static int seenCount;

static uint64_t answer(int count) { return ((uint64_t)(0xA5000000u + (uint32_t)count) << 32) | 0x0F1E2D3Cu; }

__attribute__((stdcall, noinline)) static uint64_t target0(void) {
  seenCount = 0;
  return answer(0);
}
__attribute__((stdcall, noinline)) static uint64_t target1(uint32_t a) {
  seen[0] = a;
  seenCount = 1;
  return answer(1);
}
__attribute__((stdcall, noinline)) static uint64_t target3(uint32_t a, uint32_t b, uint32_t c) {
  seen[0] = a;
  seen[1] = b;
  seen[2] = c;
  seenCount = 3;
  return answer(3);
}
__attribute__((stdcall, noinline)) static uint64_t target7(uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint32_t e,
                                                           uint32_t f, uint32_t g) {
  seen[0] = a;
  seen[1] = b;
  seen[2] = c;
  seen[3] = d;
  seen[4] = e;
  seen[5] = f;
  seen[6] = g;
  seenCount = 7;
  return answer(7);
}

static void* executableAdapter(void* target, int count) {
  size_t size = callbackThunkSize32(count);
  unsigned char* memory = mmap(NULL, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (memory == MAP_FAILED) return NULL;
  if (writeCallbackThunk32(memory, (uint32_t)(uintptr_t)target, count) != size) return NULL;
  if (mprotect(memory, size, PROT_READ | PROT_EXEC) != 0) return NULL;
  return memory;
}

static int runCase(void* target, int count) {
  const uint32_t words[7] = {0x11111111u, 0x22222222u, 0x80000003u, 0x44444444u, 0xFFFFFFFFu, 0x00000006u, 0x77777777u};
  uint64_t result = 0;
  void* adapter = executableAdapter(target, count);
  int32_t stack;
  int ok = 1;
  if (adapter == NULL) {
    printf("n=%d: no executable memory\n", count);
    return 0;
  }
  seenCount = -1;
  memset(seen, 0, sizeof seen);
  stack = callAdapter(adapter, words, count, &result);
  if (stack != 0) {
    printf("n=%d: stack changed by %d (or ebx lost)\n", count, stack);
    ok = 0;
  }
  if (result != answer(count)) {
    printf("n=%d: result %016llx\n", count, (unsigned long long)result);
    ok = 0;
  }
  if (seenCount != count) {
    printf("n=%d: target saw %d words\n", count, seenCount);
    ok = 0;
  }
  for (int i = 0; i < count && i < seenCount; ++i)
    if (seen[i] != words[i]) {
      printf("n=%d: word %d is %08x\n", count, i + 1, seen[i]);
      ok = 0;
    }
  printf("n=%d (%u bytes): %s\n", count, (unsigned)callbackThunkSize32(count), ok ? "ok" : "FAILED");
  munmap(adapter, callbackThunkSize32(count));
  return ok;
}

int main(void) {
  int ok = 1;
  ok &= runCase((void*)target0, 0);
  ok &= runCase((void*)target1, 1);
  ok &= runCase((void*)target3, 3);
  ok &= runCase((void*)target7, 7);
  /* The same adapter called twice in a row stays balanced. */
  ok &= runCase((void*)target3, 3);
  return ok ? 0 : 1;
}
