/* display_memory.cpp - the display memory itself, cleared at power-on. */
#include "machine/display_memory.h"

std::uint8_t pc_display_memory[pc_display_memory_size];
