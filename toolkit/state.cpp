/* state.cpp - the toolkit's global record and the display variables. */
#include "platform/pc.h"
#include "toolkit/toolkit.h"

ToolkitState toolkit_state;

const std::int32_t screen_width = mode13_width;
const std::int32_t screen_height = mode13_height;
const std::int32_t glyph_width = 6;
const std::int32_t glyph_height = 6;
std::uint8_t* const screen = pc_display_memory;
