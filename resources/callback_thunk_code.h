/* The machine code of the callback adapters, written into memory the caller
 * provides. Plain C so that the 32-bit adapter test (a tiny Linux program run
 * under qemu-i386) writes exactly the bytes the program writes; only the
 * allocation of executable memory differs between the two.
 *
 * 32-bit x86 adapter for a target that takes n argument words and removes
 * them itself (stdcall), called by a caller that removes them afterwards
 * (cdecl). 6n + 12 bytes:
 *
 *   0        55 8B EC              push ebp; mov ebp, esp
 *   3        B8 <target>           mov eax, target
 *   8+6(i-1) FF B5 <4(n-i+1)+4>    push dword [ebp + disp], i = 1 ... n
 *   8+6n     FF D0 5D C3           call eax; pop ebp; ret
 *
 * The words are pushed last first, so the target sees them in the caller's
 * order; the target's result (edx:eax) comes back untouched.
 *
 * x86-64 forwarding stub, 12 bytes: there the engine and the program share
 * one calling convention, so the stub only jumps on with every register and
 * the stack as the caller left them:
 *
 *   0        48 B8 <target, 8 bytes>   movabs rax, target
 *   10       FF E0                     jmp rax
 *
 * rax is neither an argument register nor preserved across calls in the
 * Windows x64 convention, so using it as scratch loses nothing.
 */
#ifndef LARKSPAN_CALLBACK_THUNK_CODE_H
#define LARKSPAN_CALLBACK_THUNK_CODE_H

#include <stddef.h>
#include <stdint.h>

static inline size_t callbackThunkSize32(int wordCount) { return (size_t)(6 * wordCount + 12); }

static inline void putWord32(unsigned char* out, uint32_t value) {
  out[0] = (unsigned char)(value & 0xFF);
  out[1] = (unsigned char)((value >> 8) & 0xFF);
  out[2] = (unsigned char)((value >> 16) & 0xFF);
  out[3] = (unsigned char)((value >> 24) & 0xFF);
}

/* Writes the 32-bit adapter; `out` holds callbackThunkSize32(wordCount)
 * bytes. Returns the number of bytes written, 0 for a negative count. */
static inline size_t writeCallbackThunk32(unsigned char* out, uint32_t target, int wordCount) {
  size_t at = 0;
  int i;
  if (wordCount < 0) return 0;
  out[at++] = 0x55; /* push ebp */
  out[at++] = 0x8B;
  out[at++] = 0xEC; /* mov ebp, esp */
  out[at++] = 0xB8; /* mov eax, target */
  putWord32(out + at, target);
  at += 4;
  for (i = 1; i <= wordCount; ++i) { /* push dword [ebp + disp] */
    out[at++] = 0xFF;
    out[at++] = 0xB5;
    putWord32(out + at, (uint32_t)(4 * (wordCount - i + 1) + 4));
    at += 4;
  }
  out[at++] = 0xFF;
  out[at++] = 0xD0; /* call eax */
  out[at++] = 0x5D; /* pop ebp */
  out[at++] = 0xC3; /* ret */
  return at;
}

#define FORWARDING_STUB_SIZE_64 12

/* Writes the 12-byte x86-64 forwarding stub. Returns the bytes written. */
static inline size_t writeForwardingStub64(unsigned char* out, uint64_t target) {
  size_t at = 0;
  out[at++] = 0x48;
  out[at++] = 0xB8; /* movabs rax, target */
  putWord32(out + at, (uint32_t)(target & 0xFFFFFFFFu));
  at += 4;
  putWord32(out + at, (uint32_t)(target >> 32));
  at += 4;
  out[at++] = 0xFF;
  out[at++] = 0xE0; /* jmp rax */
  return at;
}

#endif
