/* registers.h - the register block of a real-mode interrupt, as the DOS
   extender passes it: what a program puts in and what a service (the
   INT 33h mouse driver) gives back. */
#pragma once

#include <cstdint>

struct PcRegisters {
    std::uint32_t eax, ebx, ecx, edx, esi, edi;
    std::uint32_t carry_flag;
};
