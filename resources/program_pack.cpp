#include "resources/program_pack.h"

// LARKSPAN_PROGRAM_PACK_FILE is the absolute path of the pack that
// tools/make_pack.py wrote; the build recompiles this file when it changes.
#ifndef LARKSPAN_PROGRAM_PACK_FILE
#error "LARKSPAN_PROGRAM_PACK_FILE must name the built pack"
#endif

#define LK_STRINGIFY_(x) #x
#define LK_STRINGIFY(x) LK_STRINGIFY_(x)
// C symbols carry a leading underscore on i686 and none on x86_64.
#define LK_ASM_SYMBOL(name) LK_STRINGIFY(__USER_LABEL_PREFIX__) #name

// The pack goes into the read-only data section byte for byte; the two
// labels mark its first byte and the byte after its last.
asm(".section .rdata,\"dr\"\n"
    ".balign 16\n"
    ".globl " LK_ASM_SYMBOL(larkspanProgramPackBegin) "\n" LK_ASM_SYMBOL(larkspanProgramPackBegin) ":\n"
    ".incbin \"" LARKSPAN_PROGRAM_PACK_FILE "\"\n"
    ".globl " LK_ASM_SYMBOL(larkspanProgramPackEnd) "\n" LK_ASM_SYMBOL(larkspanProgramPackEnd) ":\n"
    ".text\n");

extern "C" const uint8_t larkspanProgramPackBegin[];
extern "C" const uint8_t larkspanProgramPackEnd[];

std::span<const uint8_t> programPack() { return {larkspanProgramPackBegin, larkspanProgramPackEnd}; }
