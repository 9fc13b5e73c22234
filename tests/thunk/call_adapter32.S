/* int32_t callAdapter(void* adapter, const uint32_t* words, int count, uint64_t* result)
 * Calls `adapter` as the engine does: the words pushed last first, the
 * caller removes them after the call. Returns esp after minus esp before
 * (0 when the adapter and its target left the stack balanced), with bit 30
 * set when ebx, which a called routine must preserve, was changed. */
    .intel_syntax noprefix
    .text
    .globl callAdapter
    .type callAdapter, @function
callAdapter:
    push ebp
    mov ebp, esp
    push ebx
    push esi
    push edi
    mov ecx, [ebp + 16]
    mov edx, [ebp + 12]
    mov esi, esp
    mov eax, ecx
1:  test eax, eax
    jz 2f
    dec eax
    push dword ptr [edx + eax * 4]
    jmp 1b
2:  mov ebx, 0x13572468
    mov edi, ecx
    call dword ptr [ebp + 8]
    lea esp, [esp + edi * 4]
    mov ecx, [ebp + 20]
    mov [ecx], eax
    mov [ecx + 4], edx
    mov eax, esp
    sub eax, esi
    cmp ebx, 0x13572468
    je 3f
    or eax, 0x40000000
3:  mov esp, esi
    pop edi
    pop esi
    pop ebx
    pop ebp
    ret
    .section .note.GNU-stack,"",@progbits
